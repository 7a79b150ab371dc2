#pragma once
#include "platform/input/pfInput.h"

#include <cstdint>
#include <string>

union SDL_Event;

namespace pf {

// The DirectInput code of an SDL scan code; 0 for a key the keyboard table does not know.
int32_t ScancodeToKeyCode(int32_t scancode);
// The SDL scan code of a DirectInput code; 0 when none maps to it.
int32_t KeyCodeToScancode(int32_t code);

// The DirectInput button of an SDL mouse button (left 0, right 1, middle 2, the side
// buttons 3 and 4); -1 for any other.
int32_t SdlButtonToMouseButton(int32_t sdlButton);

// Hands one SDL event to the hub: keys, mouse motion, buttons, the wheel (120 units a
// notch) and the window's focus; the lock keys follow SDL's modifier state. Answers
// whether the event was one of these.
bool FeedSdlEvent(InputHub& hub, const SDL_Event& event);

// The typed text of an SDL_TEXTINPUT event as UTF-16 units, one character message each;
// empty for any other event.
std::u16string TypedTextUnits(const SDL_Event& event);

// Reads the lock keys from SDL's modifier state into the hub.
void UpdateSdlLockKeys(InputHub& hub);

// A program whose virtual cursor follows the pointer's motion asks for the system's
// relative mouse mode: then the motion goes on past the screen's edge. The mode is on
// while the program's window has the keyboard focus and off while it lacks it; a
// system message box turns it off while it shows. Nothing happens without SDL's video.
void SetRelativeMouseWanted(bool wanted);
bool IsRelativeMouseWanted();

} // namespace pf
