#include "platform/window/pfSdlWait.h"

#include <algorithm>

namespace pf {

namespace {

// Short enough that a key or a posted message is taken within a frame.
constexpr Uint32 kPollMilliseconds = 5;

} // namespace

bool WaitSdlEvent(SDL_Event* event, int milliseconds)
{
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(event, 1, event ? SDL_GETEVENT : SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            return true;
        Uint32 pause = kPollMilliseconds;
        if (milliseconds >= 0) {
            const Uint64 spent = SDL_GetTicks64() - start;
            if (spent >= Uint64(milliseconds))
                return false;
            pause = std::min(pause, Uint32(Uint64(milliseconds) - spent));
        }
        SDL_Delay(pause);
    }
}

} // namespace pf
