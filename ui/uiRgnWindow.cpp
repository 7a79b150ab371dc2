/*
 * Tests the mouse against a turned polygon and builds a button on that test. HitTest places the
 * region's points on the screen and sets mouseOver. A press reaches the button through OnPress,
 * which queues the click and changes its state; UpdateSelf then compares the state before and
 * after the base update to reset radio siblings, move the focus and release a standard button.
 */
#include "ui/uiRgnWindow.h"

#include "base/xPolygon.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "ui/uiClip.h"

#include <cmath>

namespace ui {

void RgnWindow::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RgnWindow", &x::NewObject<RgnWindow>);
    cls.AddChildObject(u"angle", &RgnWindow::angle, u"");
}

RgnWindow::RgnWindow() { angle.SetOffset(0); }

RgnWindow::RgnWindow(const RgnWindow& other)
    : x::ImplementType<RgnWindow, Window>(other), angle(other.angle), region(other.region),
      regionTransform(other.regionTransform)
{
}

x::Matrix3x3 RgnWindow::MakeTransform(float a, const V2& at)
{
    // At a quarter turn c is 0 and s is 1, so the point (10, 0) lands at (at.x, at.y + 10).
    const float c = std::cos(a), s = std::sin(a);
    return {c, s, 0, -s, c, 0, at.x, at.y, 1};
}

void RgnWindow::HitTest()
{
    mouseOver = false;
    const zo::Mouse* mouse = zo::GetMouse();
    if (!mouse)
        return;
    const V2 point{mouse->x, mouse->y};
    // A point outside the active clip rectangle cannot hit, even where the polygon reaches past
    // it. The return also leaves regionTransform as the last full test made it.
    if (ClipRect.active && !ClipRect.rect.Contains(point))
        return;
    regionTransform = MakeTransform(angle.GetValue(), screenPos);
    std::vector<V2> placed;
    placed.reserve(region.size());
    for (const V2& p : region)
        placed.push_back(regionTransform * p);
    mouseOver = x::IsPointInConvexPolygon(placed, point);
}

bool RgnWindow::HandleEvent(const Event& event)
{
    const bool acted = Window::HandleEvent(event);
    if (event.code != kEventPlayAnimation)
        return acted;
    // The angle plays the animation with the same id as the base window, and the event counts as
    // handled whatever the base returned.
    angle.Play(event.id);
    return true;
}

void RgnButton::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RgnButton", &x::NewObject<RgnButton>);
    cls.AddPublicProperty(u"type", &RgnButton::type, u"");
}

RgnButton::RgnButton(const RgnButton& other)
    : x::ImplementType<RgnButton, RgnWindow>(other), type(other.type), pressed(other.pressed)
{
}

bool RgnButton::OnPress(EventList& list, bool)
{
    Append(list, {0, 0, kEventClick, this});
    // Only a check box toggles; pressing a radio button that is already on leaves it on.
    pressed = type == kButtonCheckBox ? !pressed : true;
    return true;
}

void RgnButton::UpdateSelf(EventList& list)
{
    // Taken before the base update, so that a change of state during that update can be recognised
    // below.
    const bool before = pressed;
    Window::UpdateSelf(list);
    if (enabled && IsVisible()) {
        if (!pressed)
            return;
        if (zo::Mouse* mouse = zo::GetMouse(); before && mouse && mouse->GetKey(0).IsDoubleClick(true))
            Append(list, {0, 0, kEventButtonDoubleClick, this});
    }
    if (pressed && !before) {
        if (type == kButtonRadio)
            SendToSiblings({0, 0, kEventRadioReset, nullptr});
        if (type == kButtonRadio || type == kButtonCheckBox)
            FocusFirstChild();
    }
    if (type == kButtonStandard)
        pressed = false;
}

bool RgnButton::OnCancel()
{
    // If the focus cannot be taken, the button stays pressed and its children stay shown.
    if (!SetFocus())
        return false;
    pressed = false;
    return true;
}

bool RgnButton::HandleEvent(const Event& event)
{
    if (event.code == kEventRadioReset && type == kButtonRadio) {
        pressed = false;
        return true;
    }
    return RgnWindow::HandleEvent(event);
}

} // namespace ui
