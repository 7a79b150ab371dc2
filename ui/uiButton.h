#pragma once
#include "ui/uiWindow.h"

#include <cstdint>

namespace ui {

enum ButtonType : int32_t { kButtonStandard = 0, kButtonRadio = 1, kButtonCheckBox = 2 };

// A push button, radio button or check box: the behaviour the skinned buttons draw. A
// press takes the focus (and from the mouse the capture); the click comes at the release.
// Its children are shown only while it is pressed.
class Button : public x::ImplementType<Button, Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    Button() = default;
    // The connections of onClick stay with the source.
    Button(const Button& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool OnCancel() override;
    bool OnPress(EventList& list, bool byMouse) override;
    void OnRelease(EventList& list, bool byMouse) override;
    bool OnLoseFocus() override;
    void UpdateSelf(EventList& list) override;
    bool ShowChildren() override { return pressed; }
    bool HandleEvent(const Event& event) override;

    x::Event<Button*> onClick;
    int32_t type = kButtonStandard;
    bool pressed = false;
};

} // namespace ui
