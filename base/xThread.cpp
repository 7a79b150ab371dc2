/*
 * Runs a function on a std::thread that pauses only at its own waiting points. Start launches Run,
 * which applies the priority and passes Checkpoint before calling the function. Stop, Suspend and
 * Resume change stop_ or suspendCount_ under mutex_; Stop and Resume then signal wake_, on which
 * Checkpoint and SleepFor wait.
 */
#include "base/xThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace x {

namespace {

// The system's priority of a thread: -2, 0 or +2 steps around the process's own. On
// Linux a step is one nice level the other way; raising needs a right that ordinary
// users lack, and then the thread simply runs at normal priority.
void ApplyPriority(int32_t priority)
{
    const int systemPriority = priority == Thread::Lowest ? -2 : priority == Thread::Highest ? 2 : 0;
    if (systemPriority == 0)
        return;
    const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
    // getpriority may rightly return -1, so only errno tells a failure from a nice value.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, nice - systemPriority);
}

} // namespace

Thread::~Thread()
{
    Stop();
}

bool Thread::Start(int32_t priority, Function function, void* parameter, bool suspended)
{
    Stop();
    stop_.store(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspendCount_ = suspended ? 1 : 0;
    }
    // Written before the thread exists, since Run reads it without a lock.
    priority_ = priority;
    try {
        thread_ = std::thread(&Thread::Run, this, function, parameter);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::Run(Function function, void* parameter)
{
    ApplyPriority(priority_);
    if (Checkpoint())
        function(*this, parameter);
}

void Thread::Stop()
{
    if (!thread_.joinable())
        return;
    {
        // Without the lock the flag could change between a waiter's test and its sleep, and the
        // wake would be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    thread_.join();
}

void Thread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

int32_t Thread::Suspend()
{
    if (!thread_.joinable())
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    return suspendCount_++;
}

int32_t Thread::Resume()
{
    if (!thread_.joinable())
        return -1;
    int32_t previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Suspends nest: two need two Resumes, which answer 2 and then 1.
        previous = suspendCount_;
        if (suspendCount_ > 0)
            --suspendCount_;
    }
    wake_.notify_all();
    return previous;
}

bool Thread::Checkpoint()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // stop_ ends the wait even at a count above 0, so Stop can join a suspended body.
    wake_.wait(lock, [this] { return stop_.load() || suspendCount_ == 0; });
    return !stop_.load();
}

bool Thread::SleepFor(int32_t milliseconds)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0),
                       [this] { return stop_.load() || suspendCount_ > 0; });
    }
    return Checkpoint();
}

} // namespace x
