/*
 * Gives names to the numbers that identify keys and mouse buttons across the input code. The hub
 * uses these values directly as indexes into its state arrays and as event offsets, so changing
 * one changes which byte a reader must look at.
 */
#pragma once
#include <cstdint>

namespace pf {

// Keyboard keys are numbered by DirectInput scan codes, whatever backs the keyboard.
constexpr int32_t kKeyEscape = 1;
// The digits follow the key row, so 0 comes after 9 with code 11, not before 1.
constexpr int32_t kKey1 = 2, kKey2 = 3, kKey3 = 4, kKey4 = 5, kKey5 = 6;
constexpr int32_t kKey6 = 7, kKey7 = 8, kKey8 = 9, kKey9 = 10, kKey0 = 11;
constexpr int32_t kKeyMinus = 12;
constexpr int32_t kKeyBackspace = 14;
constexpr int32_t kKeyTab = 15;
// Letters run along the keyboard rows, not the alphabet, so a code cannot be computed from a
// letter.
constexpr int32_t kKeyQ = 16, kKeyW = 17, kKeyE = 18, kKeyR = 19, kKeyT = 20;
constexpr int32_t kKeyY = 21, kKeyU = 22, kKeyI = 23, kKeyO = 24, kKeyP = 25;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyLeftCtrl = 29;
constexpr int32_t kKeyA = 30, kKeyS = 31, kKeyD = 32, kKeyF = 33, kKeyG = 34;
constexpr int32_t kKeyH = 35, kKeyJ = 36, kKeyK = 37, kKeyL = 38;
constexpr int32_t kKeyGrave = 41;
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKeyZ = 44, kKeyX = 45, kKeyC = 46, kKeyV = 47, kKeyB = 48, kKeyN = 49, kKeyM = 50;
constexpr int32_t kKeySlash = 53;
constexpr int32_t kKeyRightShift = 54;
constexpr int32_t kKeyLeftAlt = 56;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyCapsLock = 58;
constexpr int32_t kKeyF1 = 59;
constexpr int32_t kKeyF4 = 62;
constexpr int32_t kKeyF6 = 64;
constexpr int32_t kKeyF9 = 67;
constexpr int32_t kKeyF10 = 68;
constexpr int32_t kKeyNumLock = 69;
constexpr int32_t kKeyScrollLock = 70;
// From here on the codes are 128 or more: right Ctrl is left Ctrl's 29 + 128 = 157, and the pad's
// slash is 53 + 128 = 181.
constexpr int32_t kKeyRightCtrl = 157;
constexpr int32_t kKeyNumSlash = 181;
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
constexpr int32_t kKeyApps = 221;

// One past the highest code, 255; it also has to match the 256 bytes of the keyboard state that
// readers copy.
constexpr int32_t kKeyboardKeyCount = 256;

// The mouse's buttons, as the mouse device numbers them.
constexpr int32_t kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2;
constexpr int32_t kMouseButtonCount = 8;

} // namespace pf
