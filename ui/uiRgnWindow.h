#pragma once
#include "base/xMatrix.h"
#include "ui/uiButton.h"

#include <vector>

namespace ui {

// A window whose hit area is a convex polygon turned by `angle` about its top-left
// corner. An empty region is never under the mouse.
class RgnWindow : public x::ImplementType<RgnWindow, Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    RgnWindow();
    RgnWindow(const RgnWindow& other);

    Window* Clone() const override { return MakeClone(*this); }
    void HitTest() override;
    bool HandleEvent(const Event& event) override;

    // The rotation by the angle, then the move to the screen position; points are rows.
    static x::Matrix3x3 MakeTransform(float angle, const V2& at);

    zo::AnimControl<float> angle;
    std::vector<V2> region;
    x::Matrix3x3 regionTransform;
};

// A button on a region: it clicks when it is pressed and takes neither the focus nor
// the capture; a standard one is pressed only within the frame of its press.
class RgnButton : public x::ImplementType<RgnButton, RgnWindow> {
public:
    static void DescribeClass(x::StdClass& cls);

    RgnButton() = default;
    RgnButton(const RgnButton& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool OnCancel() override;
    bool OnPress(EventList& list, bool byMouse) override;
    void UpdateSelf(EventList& list) override;
    bool ShowChildren() override { return pressed; }
    bool HandleEvent(const Event& event) override;

    int32_t type = kButtonStandard;
    bool pressed = false;
};

} // namespace ui
