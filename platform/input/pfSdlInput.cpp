/*
 * Turns SDL events into calls on an InputHub, with keys renumbered to DirectInput's codes, buttons
 * to its order and wheel notches to its units. The caller's event loop passes each event to
 * FeedSdlEvent, which looks keys up in one static table and reports whether it handled the event.
 * Typed text takes a separate path through TypedTextUnits, because FeedSdlEvent answers false for
 * it. The only state kept here is the wish for relative mouse mode, which focus events switch on
 * and off in SDL without forgetting it.
 */
#include "platform/input/pfSdlInput.h"

#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfUtf8.h"

#include <SDL.h>

#include <atomic>

namespace pf {

namespace {

struct ScancodeRow {
    SDL_Scancode scancode;
    int32_t code;
};

// The one table between SDL's scan codes (USB usage numbers) and DirectInput's (set 1).
const ScancodeRow kScancodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5}, {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9}, {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19}, {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23}, {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33}, {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53}, {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56}, {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_F14, 101}, {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200}, {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207}, {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210}, {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220}, {SDL_SCANCODE_APPLICATION, 221},
};

// The wish, not the mode itself: it outlasts a loss of focus, so that regaining the focus can turn
// the mode on again.
std::atomic<bool> relativeMouseWanted{false};

// Brings SDL's mode in line with the wish and the given focus. Without SDL's video it does
// nothing; the wish stays stored and takes effect at a later focus event or call.
void ApplyRelativeMouse(bool focused)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    const SDL_bool on = relativeMouseWanted && focused ? SDL_TRUE : SDL_FALSE;
    // SDL is told only of a change, so repeated focus events cost no mode switch.
    if (SDL_GetRelativeMouseMode() != on)
        SDL_SetRelativeMouseMode(on);
}

} // namespace

void SetRelativeMouseWanted(bool wanted)
{
    // Stored first, since ApplyRelativeMouse reads it. The video test below also keeps
    // SDL_GetKeyboardFocus from being called before video is up.
    relativeMouseWanted = wanted;
    ApplyRelativeMouse(SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() != nullptr);
}

bool IsRelativeMouseWanted() { return relativeMouseWanted; }

int32_t ScancodeToKeyCode(int32_t scancode)
{
    // A linear search; no row has code 0, so 0 can stand for "not found".
    for (const ScancodeRow& row : kScancodes) {
        if (row.scancode == scancode)
            return row.code;
    }
    return 0;
}

// The reverse search over the same table. Its 0 equals SDL_SCANCODE_UNKNOWN. Main and keypad Enter
// stay apart: 28 gives RETURN, 156 gives KP_ENTER.
int32_t KeyCodeToScancode(int32_t code)
{
    for (const ScancodeRow& row : kScancodes) {
        if (row.code == code)
            return row.scancode;
    }
    return 0;
}

int32_t SdlButtonToMouseButton(int32_t sdlButton)
{
    // SDL counts left 1, middle 2, right 3, so subtracting one would swap right and middle: SDL's
    // 3 must become 1, and its 2 stays 2.
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// Needed when the focus returns: a lock key toggled in another program sent no key event here.
void UpdateSdlLockKeys(InputHub& hub)
{
    const SDL_Keymod mod = SDL_GetModState();
    hub.SetLockKeys({(mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0, (mod & KMOD_SCROLL) != 0});
}

bool FeedSdlEvent(InputHub& hub, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Taken from the event's own modifiers and before the repeat test, so even a repeat
        // refreshes the lock keys.
        const uint16_t mod = event.key.keysym.mod;
        hub.SetLockKeys({(mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0, (mod & KMOD_SCROLL) != 0});
        // The system's own repeats are no new presses: keys repeat by their held time.
        if (event.key.repeat)
            return true;
        // A key missing from the table yields 0 and never reaches the hub, yet the event still
        // counts as handled.
        if (const int32_t code = ScancodeToKeyCode(event.key.keysym.scancode))
            hub.Key(code, event.type == SDL_KEYDOWN);
        return true;
    }
    case SDL_MOUSEMOTION:
        // The relative motion is used because it keeps coming in relative mode, where the pointer
        // itself does not travel.
        hub.MouseMove(event.motion.xrel, event.motion.yrel);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        hub.MouseButton(SdlButtonToMouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    case SDL_MOUSEWHEEL: {
        // SDL marks reversed scrolling as FLIPPED; negating restores the usual sign. A flipped y
        // of -1 becomes 1 notch, so 120 units.
        const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        hub.MouseWheel(notches * kWheelDelta);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            hub.SetFocus(true);
            UpdateSdlLockKeys(hub);
            ApplyRelativeMouse(true);
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            hub.SetFocus(false);
            ApplyRelativeMouse(false);
            return true;
        }
        // Resizing, closing and other window events are left to the caller.
        return false;
    default:
        return false;
    }
}

// SDL delivers UTF-8; a character beyond U+FFFF becomes two units, a surrogate pair.
std::u16string TypedTextUnits(const SDL_Event& event)
{
    if (event.type != SDL_TEXTINPUT)
        return {};
    return Utf8ToUtf16(event.text.text);
}

} // namespace pf
