#pragma once
#include <cstdint>
#include <string>

namespace pf {

// The name of a keyboard key by its scan code ("Esc", "F6", "PageUp"); empty for a code
// without one. Names are what bindings and scripts call the keys.
std::u16string KeyboardKeyName(int32_t code);
// "Mouse1" for button 0 up to "Mouse8" for button 7; empty outside.
std::u16string MouseButtonName(int32_t button);

} // namespace pf
