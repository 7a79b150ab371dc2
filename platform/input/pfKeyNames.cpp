/*
 * Turns key codes and mouse button numbers into display and binding names. Keys are looked up in a
 * table of runs of consecutive codes, scanned in order, while button names are built from the
 * number. Both answer an empty string for input without a name.
 */
#include "platform/input/pfKeyNames.h"

#include "platform/input/pfKeyCodes.h"

namespace pf {

namespace {

// Unused slots are null, which marks where a shorter run ends. A run of more than 13 names has to
// be split or the array enlarged, along with the bound in KeyboardKeyName.
struct KeyRange {
    int32_t first;
    const char16_t* names[13];
};

// Consecutive codes from the first one on.
const KeyRange kKeyNames[] = {
    {1, {u"Esc"}},
    {2, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0"}},
    {12, {u"Minus", u"Equals", u"Backspace", u"Tab"}},
    {16, {u"Q", u"W", u"E", u"R", u"T", u"Y", u"U", u"I", u"O", u"P"}},
    {26, {u"LBracket", u"RBracket", u"Enter", u"LCtrl"}},
    {30, {u"A", u"S", u"D", u"F", u"G", u"H", u"J", u"K", u"L"}},
    {39, {u"Semicolon", u"Apostrophe", u"Grave", u"LShift", u"BackSlash"}},
    {44, {u"Z", u"X", u"C", u"V", u"B", u"N", u"M"}},
    {51, {u"Comma", u"Period", u"Slash", u"RShift", u"NumMult", u"LAlt", u"Space", u"CapsLock"}},
    {59, {u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10"}},
    {69, {u"NumLock", u"ScrollLock"}},
    {71, {u"Num7", u"Num8", u"Num9", u"NumMinus", u"Num4", u"Num5", u"Num6", u"NumPlus", u"Num1", u"Num2", u"Num3",
          u"Num0", u"NumDel"}},
    {87, {u"F11", u"F12"}},
    {100, {u"F13", u"F14", u"F15"}},
    {156, {u"NumEnter", u"RCtrl"}},
    {181, {u"Slash"}},   // the numeric pad's divide key shares the name of code 53
    {184, {u"RAlt"}},
    {197, {u"Pause"}},
    {199, {u"Home", u"Up", u"PageUp"}},
    {203, {u"Left"}},
    {205, {u"Right"}},
    {207, {u"End", u"Down", u"PageDown", u"Insert", u"Delete"}},
    {219, {u"LWin", u"RWin", u"Apps"}},
};

} // namespace

std::u16string KeyboardKeyName(int32_t code)
{
    for (const KeyRange& range : kKeyNames) {
        const int32_t offset = code - range.first;
        // Code 14 is offset 12 in the run from 2, a null slot, so the search goes on to the run
        // from 12, where offset 2 is Backspace. The run from 71 fills all 13 slots and has no
        // null, so the bound is what ends it.
        if (offset >= 0 && offset < 13 && range.names[offset])
            return range.names[offset];
    }
    return {};
}

std::u16string MouseButtonName(int32_t button)
{
    if (button < 0 || button >= kMouseButtonCount)
        return {};
    // One character is enough because the button is at most 7: button 2 gives '3', hence Mouse3.
    return u"Mouse" + std::u16string(1, static_cast<char16_t>(u'1' + button));
}

} // namespace pf
