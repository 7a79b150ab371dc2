/*
 * Keeps a two-axis value inside dataRect and maps it linearly to a thumb position in moveRect. Key
 * and mouse handling each save the old value, change and clamp the new one, update the thumb and
 * announce a difference. They then pass the old value to ScrollTarget, which moves the target's
 * children by the difference. The setters for the value and the data rectangle follow the same
 * path without firing the event.
 */
#include "ui/uiSlider.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/input/pfKeyCodes.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Guards the divisions by a side's length. It takes the absolute difference, so a reversed side
// still counts as a span.
bool Spans(float from, float to) { return std::fabs(to - from) >= x::kNearZero; }

} // namespace

void Slider::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Slider", &x::NewObject<Slider>);
    cls.AddPublicProperty(u"keySpeed", &Slider::keySpeed, u"-");
    cls.AddProtectedProperty(u"dataRect", &Slider::GetDataRect, &Slider::SetDataRect,
                             u"область изменения данных слайдера");
    cls.AddProtectedProperty(u"moveRect", &Slider::GetMoveRect, &Slider::SetMoveRect,
                             u"область движения ползунка слайдера");
}

Slider::Slider(const Slider& other)
    : x::ImplementType<Slider, Window>(other), scrollTarget(other.scrollTarget), keySpeed(other.keySpeed),
      dataRect(other.dataRect), moveRect(other.moveRect), moveRectSet(other.moveRectSet), value(other.value),
      thumbPos(other.thumbPos)
{
}

bool Slider::CanTakeFocus() { return !scrollTarget && Window::CanTakeFocus(); }

void Slider::SetValue(const V2& point)
{
    const V2 old = value;
    value = dataRect.Clamp(point);
    UpdateThumb();
    ScrollTarget(old);
}

void Slider::SetDataRect(const V4& rect)
{
    const V2 old = value;
    dataRect = Rect::FromVector(rect);
    // A smaller rectangle can move the value, and the target follows: a value of 80 clamped to a
    // new right edge of 50 shifts the children by 30.
    value = dataRect.Clamp(value);
    UpdateThumb();
    ScrollTarget(old);
}

void Slider::SetMoveRect(const V4& rect)
{
    moveRect = Rect::FromVector(rect);
    thumbPos = moveRect.Clamp(thumbPos);
    // From now on a drag is measured against this rectangle instead of the whole window.
    moveRectSet = true;
}

void Slider::UpdateThumb()
{
    const Rect& d = dataRect;
    const Rect& m = moveRect;
    // With data from 0 to 100, a move range from 10 to 210 and a value of 25, the thumb goes to 10
    // + 0.25 * 200 = 60. An axis without a span keeps its thumb coordinate.
    if (Spans(d.left, d.right))
        thumbPos.x = m.left + (value.x - d.left) / (d.right - d.left) * (m.right - m.left);
    if (Spans(d.top, d.bottom))
        thumbPos.y = m.top + (value.y - d.top) / (d.bottom - d.top) * (m.bottom - m.top);
}

void Slider::SetKeySteps(int32_t n)
{
    if (n <= 0)
        return;
    // A larger side of 100 with n at 5 gives 20 units a second. A count of zero or less keeps the
    // old speed.
    keySpeed = std::max(dataRect.right - dataRect.left, dataRect.bottom - dataRect.top) / float(n);
}

void Slider::ScrollTarget(const V2& oldValue)
{
    Window* target = scrollTarget.Get();
    if (!target)
        return;
    if (std::fabs(oldValue.x - value.x) < x::kNearZero && std::fabs(oldValue.y - value.y) < x::kNearZero)
        return;
    // The content moves against the value: going from 10 to 30 moves the children by -20.
    target->MoveChildrenBy(oldValue - value);
}

void Slider::HandleKeys(EventList& list)
{
    // Saved first, because the key handler below writes straight into the value's coordinates.
    const V2 old = value;
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        const Rect& d = dataRect;
        bool moved = false;
        // One key: a fresh press starts a change, holding moves, a release ends it.
        auto key = [&](int32_t code, bool active, float& coordinate, float direction) {
            if (!active)
                return;
            zo::Key& k = keyboard->GetKey(code);
            // Each state is asked with false first, and with true only in the branch that acts on
            // it. The frame of the press does not move the value; movement begins with the next
            // held frame, at a speed of 20 and a frame of 0.05 seconds by 1 unit.
            if (k.WasPressed(false)) {
                k.WasPressed(true);
                OnChangeStart();
            } else if (k.IsDown(false)) {
                k.IsDown(true);
                coordinate += zo::FrameTime * keySpeed * direction;
                moved = true;
            } else if (k.WasReleased(false)) {
                k.WasReleased(true);
                OnChangeEnd();
            }
        };
        // The keys stop at the data rectangle's edges, not at 0.
        if (Spans(d.left, d.right)) {
            // A key pointing at an edge already reached is not asked at all, so the base handler
            // called last finds it as it was.
            key(pf::kKeyLeft, value.x > d.left, value.x, -1);
            key(pf::kKeyRight, value.x < d.right, value.x, 1);
        }
        if (Spans(d.top, d.bottom)) {
            key(pf::kKeyUp, value.y > d.top, value.y, -1);
            key(pf::kKeyDown, value.y < d.bottom, value.y, 1);
        }
        if (moved) {
            // One frame's step can overshoot the edge; the clamp brings it back before the thumb
            // and the listeners see it.
            value = d.Clamp(value);
            UpdateThumb();
            if (!(value == old))
                FireValueChanged();
        }
    }
    ScrollTarget(old);
    Window::HandleKeys(list);
}

void Slider::HandleMouse(EventList& list)
{
    const V2 old = value;
    if (zo::Mouse* mouse = zo::GetMouse()) {
        zo::Key& left = mouse->GetKey(pf::kMouseLeft);
        // The branches are the stages of a drag: a press takes the capture, later frames with the
        // button down map the mouse, and the first frame without it ends the change and gives the
        // capture back.
        if (CaptureWindow == this && left.IsDown(false)) {
            // moveRect is relative to the window, so the screen position is added before it is
            // compared with the mouse.
            const Rect drag = moveRectSet ? Rect{moveRect.left + screenPos.x, moveRect.top + screenPos.y,
                                                 moveRect.right + screenPos.x, moveRect.bottom + screenPos.y}
                                          : GetRect();
            const Rect& d = dataRect;
            // The inverse of UpdateThumb: over a drag range from 100 to 300, a mouse at 150 and
            // data from 0 to 10 give 2.5. A mouse beyond the range is dealt with by the clamp
            // below.
            if (drag.right - drag.left > x::kNearZero)
                value.x = d.left + (mouse->x - drag.left) / (drag.right - drag.left) * (d.right - d.left);
            if (drag.bottom - drag.top > x::kNearZero)
                value.y = d.top + (mouse->y - drag.top) / (drag.bottom - drag.top) * (d.bottom - d.top);
            value = d.Clamp(value);
            if (!(value == old))
                FireValueChanged();
            UpdateThumb();
            // UpdateThumb skips an axis without a data span, so that coordinate is brought inside
            // the move rectangle here.
            thumbPos = moveRect.Clamp(thumbPos);
        } else if (CaptureWindow == this) {
            OnChangeEnd();
            ReleaseCapture();
        } else if (left.WasPressed(false)) {
            left.WasPressed(true);
            SetFocus();
            SetCapture();
            OnChangeStart();
        }
    }
    ScrollTarget(old);
    Window::HandleMouse(list);
}

} // namespace ui
