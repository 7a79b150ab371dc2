#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace x {

// Owner of one worker thread. A thread is never killed from outside: Stop asks the body
// to end and waits until it has, so the body must look at StopRequested, Checkpoint or
// SleepFor often enough. Suspending is cooperative too: the body pauses at its next
// Checkpoint, never in the middle of its work, so it is never stopped holding a lock.
class Thread {
public:
    // Lowest and Highest are the system's priorities -2 and +2; anything else is normal.
    enum Priority : int32_t { Lowest = 0, Normal = 1, Highest = 2 };
    using Function = void (*)(Thread& thread, void* parameter);

    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Stops a thread this object still holds, then runs the function with the parameter
    // on a new thread. A thread started suspended waits before its function until
    // Resume. False when the system cannot make a thread; then none is held.
    bool Start(int32_t priority, Function function, void* parameter, bool suspended);

    // Asks the body to end, wakes it wherever it waits here, and joins it.
    void Stop();
    // Waits until the body returns by itself.
    void Join();

    // The suspend count before the call, as the system's suspend and resume answer it;
    // -1 without a thread. The body runs while the count is 0.
    int32_t Suspend();
    int32_t Resume();

    bool IsStarted() const { return thread_.joinable(); }
    int32_t GetPriority() const { return priority_; }

    // For the body.
    bool StopRequested() const { return stop_.load(); }
    // Waits while suspended; answers false once the body is asked to end.
    bool Checkpoint();
    // Waits the time, or less when asked to end or suspended; answers Checkpoint.
    bool SleepFor(int32_t milliseconds);

private:
    void Run(Function function, void* parameter);

    std::thread thread_;
    int32_t priority_ = Normal;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;                 // guards suspendCount_ and the waits
    std::condition_variable wake_;
    int32_t suspendCount_ = 0;
};

} // namespace x
