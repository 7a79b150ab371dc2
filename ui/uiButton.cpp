#include "ui/uiButton.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"

namespace ui {

void Button::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Button", &x::NewObject<Button>);
    cls.AddPublicProperty(u"type", &Button::type, u"тип кнопки: 0 - стандартная, 1 - радио, 2 - чекбокс");
}

Button::Button(const Button& other) : x::ImplementType<Button, Window>(other), type(other.type), pressed(other.pressed)
{
}

bool Button::OnPress(EventList&, bool byMouse)
{
    SetFocus();
    pressed = type == kButtonCheckBox ? !pressed : true;
    if (byMouse)
        SetCapture();
    return true;
}

void Button::OnRelease(EventList& list, bool byMouse)
{
    if (byMouse && CaptureWindow == this)
        ReleaseCapture();
    // Handed on by a child, the release comes before the button's own hit test of the
    // frame: whether it is over the button is asked anew.
    if (byMouse)
        HitTest();
    // A check box clicks on every release, even one outside it: data rely on it.
    if ((pressed && (!byMouse || mouseOver)) || type == kButtonCheckBox) {
        onClick.Fire(this);
        Append(list, {0, 0, kEventClick, this});
        if (type == kButtonRadio || type == kButtonCheckBox)
            FocusFirstChild();
    }
    if (type == kButtonRadio && pressed)
        SendToSiblings({0, 0, kEventRadioReset, nullptr});
    if (type == kButtonStandard)
        pressed = false;
}

bool Button::OnLoseFocus()
{
    if (type == kButtonStandard)
        pressed = false;
    if (CaptureWindow == this)
        ReleaseCapture();
    return true;
}

bool Button::OnCancel()
{
    if (!SetFocus())
        return false;
    pressed = false;
    return true;
}

void Button::UpdateSelf(EventList& list)
{
    const bool before = pressed;
    Window::UpdateSelf(list);
    if (!enabled || !IsVisible() || !before || !pressed)
        return;
    if (zo::Mouse* mouse = zo::GetMouse(); mouse && mouse->GetKey(0).IsDoubleClick(true))
        Append(list, {0, 0, kEventButtonDoubleClick, this});
}

bool Button::HandleEvent(const Event& event)
{
    if (event.code == kEventRadioReset && type == kButtonRadio) {
        pressed = false;
        return true;
    }
    return Window::HandleEvent(event);
}

} // namespace ui
