#pragma once
#include <SDL2/SDL.h>

namespace pf {

// Waits up to `milliseconds` (for ever when negative) for the next event and takes it
// into `event` (or only waits when it is null); false when none came in time. It polls
// instead of calling SDL's own wait: under X11 that wakes itself through a second
// connection, and a wake-up the server reads after its window was destroyed ends the
// process with BadWindow.
bool WaitSdlEvent(SDL_Event* event, int milliseconds);

} // namespace pf
