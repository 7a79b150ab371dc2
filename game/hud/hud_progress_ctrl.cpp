#include "game/hud/hud_progress_ctrl.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "ui/uiKeep.h"

namespace g {

namespace {

constexpr int32_t kBarMouseButton = 0;   // the left button

} // namespace

void GProgressCtrl::DescribeClass(x::StdClass& cls) { cls.Register(u"GProgressCtrl", &x::NewObject<GProgressCtrl>); }

void GProgressCtrl::HandleInput(ui::EventList& list)
{
    ui::Keep keep(this);   // a receiver may take the bar out of its tree
    // A press seen this frame counts even when its release came before the frame.
    zo::Mouse* mouse = zo::GetMouse();
    zo::Key* button = mouse ? &mouse->GetKey(kBarMouseButton) : nullptr;
    if (button && (button->IsDown(false) || button->WasPressed(false))) {
        const V2 at = screenPos, extent = size.GetValue();
        const float mx = mouse->x, my = mouse->y;
        // Strict on every side, which also keeps an empty bar from dividing by zero.
        if (at.x < mx && mx < at.x + extent.x && at.y < my && my < at.y + extent.y) {
            SetValue(IsVertical() ? 1 - (my - at.y) / extent.y : (mx - at.x) / extent.x);
            valueChanged.Fire(this);
        }
    }
    ui::Window::HandleInput(list);
}

} // namespace g
