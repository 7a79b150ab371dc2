/*
 * Loads the closing screen's menu and, on update, turns a press of mouse button 0 or 1 or of any
 * key into OnCommand4.
 */
#include "game/app/screens/state_exit.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"

namespace g {

namespace {

bool MousePressed(int32_t button)
{
    // The count is checked first, so a mouse with fewer buttons is never asked for one it lacks.
    zo::Mouse* mouse = zo::GetMouse();
    return mouse && button < mouse->GetKeyCount() && mouse->GetKey(button).WasPressed(true);
}

bool AnyKeyPressed()
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    return keyboard && keyboard->GetAnyKey().WasPressed(true);
}

} // namespace

ExitState::ExitState(Game* game) : StateObject(game, kStateExit)
{
    SetDrawCursor(false);
    x::H<x::ManipulatedObject> loaded = x::LoadObject(kLayout);
    x::H<ui::Window> menu(x::DynamicCast<ui::Window>(loaded.GetPtr()));
    if (!menu)
        throw x::Exception(std::u16string(kLayout) + u": its root is no window");
    SetMenu(menu);
}

void ExitState::OnUpdate()
{
    // The tests stop at the first press found: one update gives at most one command.
    if (MousePressed(0) || MousePressed(1) || AnyKeyPressed())
        OnCommand4();
    StateObject::OnUpdate();
}

} // namespace g
