// A signal always ends velkin: the program is asked to end as when its window closes,
// and one whose main thread is held up ends all the same after the grace.
#include "game/main/end_on_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

class EndOnSignal : public ::testing::Test {
protected:
    // The children start afresh from the program, not forked beside the suite's threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EndOnSignal, AProgramAskedToEndEndsAsItChooses)
{
    EXPECT_EXIT(
        {
            static std::atomic<bool> asked{false};
            vk::EndOnSignal(20s, [] { return asked = true; });
            raise(SIGTERM);
            while (!asked)
                std::this_thread::sleep_for(1ms);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(EndOnSignal, AHeldUpProgramEndsAfterTheGraceOrASecondSignal)
{
    struct Case {
        const char* what;
        int signals;
        std::chrono::milliseconds grace;
    };
    // The first case's grace is what ends it, the second's the second signal.
    for (const Case c : {Case{"held up", 1, 300ms}, Case{"signalled twice", 2, 600s}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                vk::EndOnSignal(c.grace, [] { return true; });
                for (int i = 0; i < c.signals; ++i) {
                    raise(SIGTERM);
                    std::this_thread::sleep_for(50ms);
                }
                // A main thread that never comes back (bounded, should the ending fail).
                std::this_thread::sleep_for(60s);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(128 + SIGTERM), "");
    }
    EXPECT_EXIT(
        {
            vk::EndOnSignal(600s, [] { return false; });
            raise(SIGINT);
            std::this_thread::sleep_for(60s);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "")
        << "nobody to ask yet: at once";
}

} // namespace
