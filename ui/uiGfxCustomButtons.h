#pragma once
#include "engine/devices/zoSoundBuffer.h"
#include "ui/2d/zoPolygonImage.h"
#include "ui/uiButton.h"
#include "ui/uiGfxText.h"
#include "ui/uiRgnWindow.h"

#include <string>
#include <vector>

namespace ui {

// A region button drawn as four polygon pictures tinted by its state plus an animated
// colour. Locked, input never changes its pressed state and it sends no radio reset,
// while its click and its sound still come.
class GfxCustomRgnButton : public x::ImplementType<GfxCustomRgnButton, RgnButton> {
public:
    using Colour = x::Color4_<float>;
    static constexpr size_t kImageCount = 4;

    static void DescribeClass(x::StdClass& cls);

    GfxCustomRgnButton();
    GfxCustomRgnButton(const GfxCustomRgnButton& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    void SendToSiblings(const Event& event) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    std::vector<x::H<zo::PolygonImage>> regionImages;
    zo::AnimControl<Colour> focusColor;
    zo::AnimControl<Colour> colorAdd;
    Colour normalColor{1, 1, 1, 1};
    Colour onColor{1, 1, 1, 1};
    x::H<zo::SoundBuffer> sound;
    bool lockedOnState = false;
    std::u16string soundName;
};

// A text-only menu entry: the caption ends 140 units right of the button, and while the
// button holds the focus a ">" blinks beside it, a third of a second on, a third off.
class GfxCustomTextButton : public x::ImplementType<GfxCustomTextButton, Button> {
public:
    using Colour = x::Color4_<float>;
    static constexpr float kCaptionEnd = 140;

    static void DescribeClass(x::StdClass& cls);

    GfxCustomTextButton() = default;
    GfxCustomTextButton(const GfxCustomTextButton& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    const std::u16string& GetSoundName() const { return soundName; }
    void SetSoundName(const std::u16string& value);

    GfxText text;
    bool drawBlink = true;
    V2 blinkOffset{5, 0};
    x::H<zo::SoundBuffer> sound;
    float blinkTime = 0;
    int32_t blinkPhase = 0;
    std::u16string soundName;
};

} // namespace ui
