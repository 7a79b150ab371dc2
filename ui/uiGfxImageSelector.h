#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "script/xScriptVar.h"
#include "ui/2d/zoImage.h"
#include "ui/uiGfxImage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// A picture chooser stepped forward and backward by the arrow keys, a press (forward)
// and a context press (backward). Every step is reported as a click with id 1 or -1,
// whether or not it changed anything.
class GfxImageSelector : public x::ImplementType<GfxImageSelector, GfxImage> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxImageSelector();
    GfxImageSelector(const GfxImageSelector& other);

    Window* Clone() const override { return MakeClone(*this); }
    void HandleKeys(EventList& list) override;
    bool OnPress(EventList& list, bool byMouse) override;
    bool OnContextPress(EventList& list, bool byMouse) override;
    bool HandleEvent(const Event& event) override;

    virtual void StepNext() {}
    virtual void StepPrev() {}
    virtual void Step(bool forward);

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    x::H<zo::SoundBuffer> sound;
    zo::AnimControl<Colour> imageColor;
    std::u16string soundName;

protected:
    void Report(EventList& list, bool forward);
};

// A carousel: the chosen picture large in the middle, the others small beside it. A step
// slides the row one place with an eased motion and cross-fades the two pictures that
// change size; there is no wrap, and steps asked for during a slide are dropped.
class GfxScrollImageSelector : public x::ImplementType<GfxScrollImageSelector, GfxImageSelector> {
public:
    using Item = std::pair<x::H<zo::Image>, x::H<zo::Image>>;   // active, inactive

    static void DescribeClass(x::StdClass& cls);

    // The eased progress of a slide after `elapsed` of `total` seconds.
    static float SlideFraction(float elapsed, float total);

    GfxScrollImageSelector();
    GfxScrollImageSelector(const GfxScrollImageSelector& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderChildren(int32_t pass) override;
    void StepNext() override;
    void StepPrev() override;
    void Step(bool forward) override;

    uint32_t GetCurItem() const { return shownItem; }
    void SetCurItem(uint32_t index);

    uint32_t targetItem = 0;
    float slideFraction = 1;
    float slideElapsed = 0;
    float slideOffset = 0;
    float rowStart = 0;
    V2 centre{0, 0};
    x::H<x::script::Var> variable;   // a string enumeration, assigned by the owner
    std::vector<Item> items;         // filled by the owner
    uint32_t shownItem = 0;
    V2 sizeActive{200, 100};
    V2 sizeInactive{100, 50};
    float slideTime = 1.0f;
    float interval = 20;

private:
    void FollowTarget();
    void DrawRow();
};

// One picture of a list: the one whose index a string enumeration or a ranged integer
// variable holds. A step moves the variable, wrapping round the list.
class GfxCustomImageSelector : public x::ImplementType<GfxCustomImageSelector, GfxImageSelector> {
public:
    static void DescribeClass(x::StdClass& cls);

    GfxCustomImageSelector() = default;
    GfxCustomImageSelector(const GfxCustomImageSelector& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void RenderSelf(int32_t pass) override;
    void StepNext() override { Move(1); }
    void StepPrev() override { Move(-1); }

    void AddImage(zo::Image* picture) { images.emplace_back(picture); }

    x::H<x::script::Var> variable;   // assigned by the owner after loading
    std::vector<x::H<zo::Image>> images;
    V2 offset{0, 0};
    float scale = 1.0f;

private:
    void Move(int32_t step);
};

} // namespace ui
