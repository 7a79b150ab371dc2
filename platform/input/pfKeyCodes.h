#pragma once
#include <cstdint>

namespace pf {

// Keyboard keys are numbered by DirectInput scan codes, whatever backs the keyboard.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyTab = 15;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyLeftCtrl = 29;
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKeyGrave = 41;
constexpr int32_t kKeyRightShift = 54;
constexpr int32_t kKeyLeftAlt = 56;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyF1 = 59;
constexpr int32_t kKeyF6 = 64;
constexpr int32_t kKeyF9 = 67;
constexpr int32_t kKeyF10 = 68;
constexpr int32_t kKeyRightAlt = 184;
constexpr int32_t kKeyHome = 199;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyPageUp = 201;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyEnd = 207;
constexpr int32_t kKeyDown = 208;
constexpr int32_t kKeyPageDown = 209;
constexpr int32_t kKeyInsert = 210;
constexpr int32_t kKeyDelete = 211;

constexpr int32_t kKeyboardKeyCount = 256;
constexpr int32_t kMouseButtonCount = 8;

} // namespace pf
