#include "platform/window/pfSdlWait.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace pf {

namespace {

// Short enough that a key or a posted message is taken within a frame.
constexpr Uint32 kPollMilliseconds = 5;

struct HandedWork {
    const std::function<void()>* work = nullptr;
    bool begun = false;
    bool done = false;
};

std::mutex handLock;
std::condition_variable handChanged;
std::thread::id eventThread;   // none while no EventThread lives
int eventThreadHolds = 0;
std::deque<HandedWork*> handed;
// Read on every turn of every wait: the lock is taken only when there is work.
std::atomic<bool> anyHanded{false};

} // namespace

bool WaitSdlEvent(SDL_Event* event, int milliseconds)
{
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        RunHandedWork();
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

EventThread::EventThread()
{
    std::lock_guard<std::mutex> hold(handLock);
    const std::thread::id self = std::this_thread::get_id();
    if (eventThreadHolds > 0 && eventThread != self)
        return;   // another thread has the events already; it keeps them
    eventThread = self;
    ++eventThreadHolds;
    holds_ = true;
}

EventThread::~EventThread()
{
    if (!holds_)
        return;
    std::lock_guard<std::mutex> hold(handLock);
    if (--eventThreadHolds == 0) {
        eventThread = std::thread::id();
        handChanged.notify_all();
    }
}

bool RunOnEventThread(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> hold(handLock);
    const std::thread::id target = eventThread;
    if (target == std::thread::id() || target == std::this_thread::get_id())
        return false;
    HandedWork item;
    item.work = &work;
    handed.push_back(&item);
    anyHanded = true;
    handChanged.wait(hold, [&] { return item.done || (!item.begun && eventThread != target); });
    if (item.done)
        return true;
    handed.erase(std::find(handed.begin(), handed.end(), &item));
    anyHanded = !handed.empty();
    return false;
}

bool HandedWorkWaits() { return anyHanded; }

void RunHandedWork()
{
    if (!anyHanded)
        return;
    std::unique_lock<std::mutex> hold(handLock);
    if (eventThread != std::this_thread::get_id())
        return;
    while (!handed.empty()) {
        HandedWork* item = handed.front();
        handed.pop_front();
        anyHanded = !handed.empty();
        item->begun = true;
        hold.unlock();
        // The waiting thread is told in every case: a throw here must not leave it waiting.
        struct Done {
            HandedWork* item;
            std::unique_lock<std::mutex>& hold;
            ~Done()
            {
                if (!hold.owns_lock())
                    hold.lock();
                item->done = true;
                handChanged.notify_all();
            }
        } done{item, hold};
        (*item->work)();
    }
}

} // namespace pf
