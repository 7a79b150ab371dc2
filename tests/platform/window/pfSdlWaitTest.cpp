// Work handed to the thread that pumps SDL's events: done there, inside its wait, and
// never left waiting when that thread lets the events go.
#include "platform/window/pfSdlWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace pf;

TEST(EventThread, WorkFromAnotherThreadIsDoneInTheEventThreadsWait)
{
    std::function<void()> nothing = [] {};
    EXPECT_FALSE(RunOnEventThread(nothing)) << "no event thread: the caller does its own work";

    std::thread::id doneOn;
    std::atomic<int> handed{-1};
    {
        EventThread events;
        EXPECT_FALSE(RunOnEventThread(nothing)) << "the event thread itself does its own work";
        std::thread worker([&] {
            std::function<void()> work = [&] { doneOn = std::this_thread::get_id(); };
            handed = RunOnEventThread(work) ? 1 : 0;
        });
        // The event thread's loop, as WaitSdlEvent runs it.
        while (handed < 0)
            RunHandedWork();
        worker.join();
    }
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(doneOn, std::this_thread::get_id());
}

TEST(EventThread, WorkNotBegunGoesBackWhenTheEventThreadEnds)
{
    std::atomic<bool> ran{false};
    std::atomic<int> handed{-1};
    auto events = std::make_unique<EventThread>();
    std::thread worker([&] {
        std::function<void()> work = [&] { ran = true; };
        handed = RunOnEventThread(work) ? 1 : 0;
    });
    // The work is waiting once the worker no longer answers at once; then the event thread
    // goes without ever pumping.
    while (!HandedWorkWaits())
        std::this_thread::yield();
    events.reset();
    worker.join();
    EXPECT_EQ(handed, 0);
    EXPECT_FALSE(ran);
}

} // namespace
