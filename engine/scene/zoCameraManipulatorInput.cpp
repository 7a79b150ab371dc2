/*
 * Gives the camera manipulators one place to ask for console variables, keys and mouse movement,
 * looking up the environment or device afresh on each call, so callers need no null checks.
 */
#include "engine/scene/zoCameraManipulatorInput.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"

namespace zo::camerainput {

bool Switch(const char16_t* name)
{
    const Environment* environment = GetEnvironment();
    return environment && environment->Bool(name).value_or(false);
}

bool TakeSwitchChange(const char16_t* name)
{
    const Environment* environment = GetEnvironment();
    x::script::BoolVar* value = environment ? environment->FindVar<x::script::BoolVar>(name) : nullptr;
    // Asking uses the change up: a second caller gets false until the variable changes again, so
    // one switch can serve only one reader.
    return value && value->TestAndClearChanged();
}

bool Real(const char16_t* name, double& value)
{
    const Environment* environment = GetEnvironment();
    const x::script::RealVar* var = environment ? environment->FindVar<x::script::RealVar>(name) : nullptr;
    // On failure value is left as it was, so a caller can put its default there first.
    if (!var)
        return false;
    value = var->Get();
    return true;
}

bool KeyDown(int32_t code)
{
    Keyboard* keyboard = GetKeyboard();
    return keyboard && code >= 0 && code < keyboard->GetKeyCount() && keyboard->GetKey(code).IsDown(false);
}

bool MouseButtonDown(int32_t button)
{
    Mouse* mouse = GetMouse();
    // The range is checked before the key is fetched; kMouseMiddle, 2, needs a mouse with at least
    // three buttons.
    return mouse && button >= 0 && button < mouse->GetKeyCount() && mouse->GetKey(button).IsDown(false);
}

x::Vector2_<float> MouseDelta()
{
    const Mouse* mouse = GetMouse();
    return mouse ? x::Vector2_<float>{mouse->dx, mouse->dy} : x::Vector2_<float>{0, 0};
}

float MouseWheel()
{
    const Mouse* mouse = GetMouse();
    return mouse ? mouse->wheelDelta : 0.0f;
}

} // namespace zo::camerainput
