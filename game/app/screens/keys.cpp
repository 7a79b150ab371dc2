/*
 * Checks a key code against the keyboard's key count before fetching the key, so negative and too
 * large codes give false.
 */
#include "game/app/screens/keys.h"

#include "engine/devices/zoKeyboard.h"

namespace g {

bool KeyHeld(zo::Keyboard& keyboard, int32_t code)
{
    return code >= 0 && code < keyboard.GetKeyCount() && keyboard.GetKey(code).IsDown(false);
}

bool KeyPressed(zo::Keyboard& keyboard, int32_t code, bool consume)
{
    return code >= 0 && code < keyboard.GetKeyCount() && keyboard.GetKey(code).WasPressed(consume);
}

} // namespace g
