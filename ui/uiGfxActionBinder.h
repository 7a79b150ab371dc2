#pragma once
#include "ui/2d/zoImage.h"
#include "ui/uiGfxActionButton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// Several actions in one picture: each has a hit rectangle, a highlight and a place for
// its key names, and the action under the mouse is the one bound or cleared. The
// highlight is drawn in pass 0, the action texts in pass 1.
class GfxActionBinder : public x::ImplementType<GfxActionBinder, GfxActionButton> {
public:
    using Colour = x::Color4_<float>;

    class ActionInfo : public x::ImplementType<ActionInfo> {
    public:
        static void DescribeClass(x::StdClass& cls);

        x::H<zo::Image> image;
        x::Vector4_<float> region{0, 0, 0, 0};   // left, top, right, bottom from the binder's corner
        x::Vector2_<float> textOffest{0, 0};
        std::u16string script;
        std::u16string str;
        uint32_t textAlign = 0;
        int32_t bindedKeysCount = 0;
        bool multiLineText = false;
        uint32_t condition = 0;
    };

    static void DescribeClass(x::StdClass& cls);

    GfxActionBinder();
    GfxActionBinder(const GfxActionBinder& other);

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    void ClearBindings() override;
    bool CaptureKey() override;
    void RefreshCaption() override;

    x::H<zo::Image> image;
    std::vector<ActionInfo> actions;   // filled by the owner
    zo::AnimControl<Colour> color;
    int32_t selected = -1;

private:
    ActionInfo* Selected();
    void TakeSelected(const ActionInfo& action);
};

} // namespace ui
