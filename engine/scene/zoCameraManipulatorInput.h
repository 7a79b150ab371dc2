#pragma once
#include "base/xVector.h"

#include <cstdint>

namespace zo {

// What the camera manipulators read of the console and the input devices; each answer
// is neutral (off, up, zero) while its console or device does not exist.
namespace camerainput {

constexpr int32_t kMouseMiddle = 2;

bool Switch(const char16_t* name);
// The switch's changed flag, cleared by asking; false without the variable.
bool TakeSwitchChange(const char16_t* name);
// The real variable's value when it exists.
bool Real(const char16_t* name, double& value);
// The key's code as pfKeyCodes.h names it.
bool KeyDown(int32_t code);
bool MouseButtonDown(int32_t button);
// The mouse's movement of the frame; the device has already turned y round when its
// invert switch is on.
x::Vector2_<float> MouseDelta();
float MouseWheel();

} // namespace camerainput

} // namespace zo
