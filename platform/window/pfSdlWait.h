#pragma once
#include <SDL2/SDL.h>

#include <functional>
#include <thread>

namespace pf {

// Waits up to `milliseconds` (for ever when negative) for the next event and takes it
// into `event` (or only waits when it is null); false when none came in time. It polls
// instead of calling SDL's own wait: under X11 that wakes itself through a second
// connection, and a wake-up the server reads after its window was destroyed ends the
// process with BadWindow. The event thread also does the work handed to it meanwhile.
bool WaitSdlEvent(SDL_Event* event, int milliseconds);

// SDL's windows and events belong to one thread. While an EventThread lives, the thread
// that made it is the one that pumps them (the splash's, the main window's): a window
// another thread needs (a message box asked by a worker) is made there, inside its wait.
class EventThread {
public:
    EventThread();
    // Work handed over and not yet begun goes back to the threads that handed it.
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

private:
    bool holds_ = false;
};

// Does `work` on the event thread and returns once it is done: true. False, with nothing
// done, when the caller is that thread, when there is none, or when it went away before
// the work began: the caller then does the work itself.
bool RunOnEventThread(const std::function<void()>& work);

// Whether work handed over waits for the event thread to begin it.
bool HandedWorkWaits();

// Does the work handed to the event thread; nothing on any other thread. Each loop that
// pumps SDL's events on the event thread calls it (WaitSdlEvent does).
void RunHandedWork();

} // namespace pf
