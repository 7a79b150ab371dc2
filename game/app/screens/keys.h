#pragma once
#include <cstdint>

namespace zo {
class Keyboard;
}

namespace g {

// A key of the keyboard by its DirectInput code; a code beyond the keyboard's keys is
// neither held nor pressed.
bool KeyHeld(zo::Keyboard& keyboard, int32_t code);
bool KeyPressed(zo::Keyboard& keyboard, int32_t code, bool consume);

} // namespace g
