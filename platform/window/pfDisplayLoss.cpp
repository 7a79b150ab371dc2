#include "platform/window/pfDisplayLoss.h"

#include <unistd.h>

#include <atomic>

// Last: Xlib's macros (None, Bool) would clash with headers above.
#include <X11/Xlib.h>

namespace pf {

namespace {

std::atomic<DisplayLostFunc> gHandler{nullptr};
std::atomic<bool> gLost{false};

// Xlib calls this with the connection broken; it must not return into Xlib, which would
// exit() after it.
int OnDisplayIOError(Display*)
{
    if (gLost.exchange(true)) {
        // Another thread is ending the run already.
        for (;;)
            pause();
    }
    if (const DisplayLostFunc handler = gHandler.load())
        handler();
    _exit(kDisplayLostExitCode);
}

} // namespace

void SetDisplayLostHandler(DisplayLostFunc func)
{
    gHandler.store(func);
    // Process-wide, for every connection: SDL's, its message boxes' and the dialogs'.
    // Nothing replaces it afterwards: SDL keeps the handler it finds.
    if (func)
        XSetIOErrorHandler(&OnDisplayIOError);
}

DisplayLostFunc GetDisplayLostHandler() { return gHandler.load(); }

} // namespace pf
