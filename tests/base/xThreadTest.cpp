/*
 * Runs small worker bodies through x::Thread and checks start, stop, suspend, join and priority,
 * then checks that x::CriticalSection is re-entrant and released on unwinding. The counting
 * workers report through a Counter that is passed as the void pointer. Their tests mostly wait
 * with Eventually until the body has got going, act on the thread and then read the counter. After
 * Stop, Join or destruction the body has returned, so those reads need no waiting.
 */
#include "base/xThread.h"
#include "base/xThreadLock.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits until the condition holds, at most about two seconds; answers whether it held.
template <class F>
bool Eventually(F condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

// The worker writes while the test reads, hence the atomics. A Counter has to outlive its thread,
// so the tests declare it before the x::Thread, whose destructor joins.
struct Counter {
    std::atomic<int> runs{0};
    std::atomic<int> steps{0};
    std::atomic<bool> ended{false};
};

// A worker that counts until it is asked to end.
void CountUntilStopped(x::Thread& thread, void* parameter)
{
    Counter& c = *static_cast<Counter*>(parameter);
    ++c.runs;
    // Checkpoint answers false once a stop is asked for, and it is also the place where a
    // suspended body stands still.
    while (thread.Checkpoint())
        ++c.steps;
    c.ended = true;
}

// A worker that waits long between steps; Stop must cut the wait short.
void SleepLong(x::Thread& thread, void* parameter)
{
    Counter& c = *static_cast<Counter*>(parameter);
    ++c.runs;
    // A stop makes SleepFor answer false early, so the step it cut short is not counted.
    while (thread.SleepFor(60'000))
        ++c.steps;
    c.ended = true;
}

TEST(Thread, StopAsksTheBodyToEndAndJoinsIt)
{
    Counter c;
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Normal, &CountUntilStopped, &c, false));
    EXPECT_TRUE(thread.IsStarted());
    ASSERT_TRUE(Eventually([&] { return c.steps > 10; }));
    thread.Stop();
    EXPECT_TRUE(c.ended);           // joined: the body has returned
    EXPECT_FALSE(thread.IsStarted());
    thread.Stop();                  // a second stop has nothing to do
}

TEST(Thread, StopWakesABodyThatSleeps)
{
    Counter c;
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Normal, &SleepLong, &c, false));
    ASSERT_TRUE(Eventually([&] { return c.runs == 1; }));
    thread.Stop();                  // would take a minute if the sleep were not cut short
    EXPECT_TRUE(c.ended);
    EXPECT_EQ(c.steps, 0);
}

TEST(Thread, DestructionStopsAndJoins)
{
    Counter c;
    {
        x::Thread thread;
        ASSERT_TRUE(thread.Start(x::Thread::Normal, &SleepLong, &c, false));
        ASSERT_TRUE(Eventually([&] { return c.runs == 1; }));
    }
    EXPECT_TRUE(c.ended);
}

TEST(Thread, SuspendedStartRunsNothingUntilResumed)
{
    Counter never;
    {
        x::Thread thread;
        ASSERT_TRUE(thread.Start(x::Thread::Normal, &CountUntilStopped, &never, true));
        thread.Stop();              // stopped before it was ever resumed
    }
    EXPECT_EQ(never.runs, 0);

    Counter c;
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Normal, &CountUntilStopped, &c, true));
    // A suspended start counts as one suspension, and Resume answers the count before the call.
    EXPECT_EQ(thread.Resume(), 1);
    ASSERT_TRUE(Eventually([&] { return c.steps > 0; }));
    EXPECT_EQ(c.runs, 1);
}

TEST(Thread, SuspendCountsAsTheSystemDoes)
{
    x::Thread idle;
    EXPECT_EQ(idle.Suspend(), -1);
    EXPECT_EQ(idle.Resume(), -1);

    Counter c;
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Normal, &CountUntilStopped, &c, false));
    // Both calls answer the count as it was before: two suspends go from 0 to 2 and answer 0 and
    // 1, two resumes go back and answer 2 and 1.
    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_EQ(thread.Suspend(), 1);
    EXPECT_EQ(thread.Resume(), 2);
    EXPECT_EQ(thread.Resume(), 1);
    EXPECT_EQ(thread.Resume(), 0);  // never below 0
}

TEST(Thread, SuspendedBodyPausesAtItsCheckpointAndGoesOnWhenResumed)
{
    Counter c;
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Normal, &CountUntilStopped, &c, false));
    ASSERT_TRUE(Eventually([&] { return c.steps > 0; }));
    thread.Suspend();
    // The body may finish the step it is in, then stands still.
    std::this_thread::sleep_for(50ms);
    const int paused = c.steps;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(c.steps, paused);
    thread.Resume();
    EXPECT_TRUE(Eventually([&] { return c.steps > paused; }));
    thread.Suspend();
    thread.Stop();                  // a suspended body still ends when asked
    EXPECT_TRUE(c.ended);
}

TEST(Thread, StartingAgainEndsTheThreadItHolds)
{
    Counter first, second;
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Normal, &SleepLong, &first, false));
    ASSERT_TRUE(Eventually([&] { return first.runs == 1; }));
    ASSERT_TRUE(thread.Start(x::Thread::Normal, &CountUntilStopped, &second, false));
    // No waiting here: Start has stopped and joined the first body before it returned.
    EXPECT_TRUE(first.ended);
    EXPECT_TRUE(Eventually([&] { return second.steps > 0; }));
    // The stop meant for the first thread must not carry over, or the second body would leave at
    // its first Checkpoint.
    EXPECT_FALSE(thread.StopRequested());
}

TEST(Thread, JoinWaitsForABodyThatEndsByItself)
{
    std::atomic<int> value{0};
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Normal, [](x::Thread&, void* p) {
        // The delay makes a Join that returns too early visible, as value would still be 0.
        std::this_thread::sleep_for(20ms);
        *static_cast<std::atomic<int>*>(p) = 7;
    }, &value, false));
    thread.Join();
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(thread.IsStarted());
}

// Linux keeps a nice value for each thread, so asking with the thread's own id gives the value of
// the calling thread, not of the main one.
int OwnNice()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

TEST(Thread, LowestPriorityRunsTwoStepsNicer)
{
    // -100 lies outside the nice range of -20 to 19, so a body that never ran cannot pass.
    struct Seen { std::atomic<int> nice{-100}; } seen;
    const int processNice = getpriority(PRIO_PROCESS, 0);
    x::Thread thread;
    ASSERT_TRUE(thread.Start(x::Thread::Lowest, [](x::Thread&, void* p) {
        static_cast<Seen*>(p)->nice = OwnNice();
    }, &seen, false));
    thread.Join();
    EXPECT_EQ(thread.GetPriority(), x::Thread::Lowest);
    // A process at 0 expects 2; one at 18 expects 19, the top of the range.
    EXPECT_EQ(seen.nice, std::min(processNice + 2, 19));
}

// --- critical sections ---

TEST(CriticalSection, TheOwnerMayEnterAgainAndOthersWaitForTheLastLeave)
{
    x::CriticalSection section;
    section.Enter();
    section.Enter();                // re-entrant: no deadlock

    std::atomic<bool> entered{false};
    std::thread other([&] {
        section.Enter();
        entered = true;
        section.Leave();
    });
    section.Leave();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered);          // still held once
    // This leave balances the second Enter and has to come before the join, as the other thread
    // waits for it.
    section.Leave();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(CriticalSection, ScopedLockLeavesWhenAnExceptionUnwinds)
{
    x::CriticalSection section;
    try {
        x::CriticalSectionLock outer(section);
        x::CriticalSectionLock inner(section);
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    // The section is re-entrant, so only another thread can show that both locks were left; this
    // one could enter in either case.
    auto taken = std::async(std::launch::async, [&] {
        x::CriticalSectionLock lock(section);
        return true;
    });
    ASSERT_EQ(taken.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(taken.get());
}

} // namespace
