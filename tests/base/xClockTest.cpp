/*
 * Checks ticks, their frequency and the seconds derived from them. A ManualClock serves as the
 * clock source while it lives, and a nested one gives way to the outer again.
 */
#include "base/xClock.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, TicksFollowTheInjectedSource)
{
    test::ManualClock clock(1000, 500);
    EXPECT_EQ(x::GetTicks(), 500);
    clock.Advance(250);
    EXPECT_EQ(x::GetTicks(), 750);
    EXPECT_EQ(x::GetTickFrequency(), 1000);
    EXPECT_DOUBLE_EQ(x::GetSeconds(500, x::GetTicks()), 0.25);
    // The order of the arguments sets the sign: (500 - 750) / 1000 is -0.25.
    EXPECT_DOUBLE_EQ(x::GetSeconds(750, 500), -0.25);
    EXPECT_EQ(x::GetSeconds(123, 123), 0.0);
}

TEST(Clock, TheFrequencyIsAskedOnceAndKeptUntilTheSourceChanges)
{
    test::ManualClock clock(3'579'545);
    EXPECT_EQ(x::GetTickFrequency(), 3'579'545);
    clock.SetFrequency(10);
    EXPECT_EQ(x::GetTickFrequency(), 3'579'545);
    {
        test::ManualClock inner(2000);
        EXPECT_EQ(x::GetTickFrequency(), 2000);
    }
    EXPECT_EQ(x::GetTickFrequency(), 10);   // the outer clock is asked anew
}

TEST(Clock, ASourceWithoutAFrequencyCountsMilliseconds)
{
    test::ManualClock clock(0);
    EXPECT_EQ(x::GetTickFrequency(), 1000);
    EXPECT_DOUBLE_EQ(x::GetSeconds(0, 1500), 1.5);
}

TEST(Clock, TheMachineClockIsMonotonicNanoseconds)
{
    // The answer is the source that was in place before, so null shows that no earlier test left
    // its clock behind.
    ASSERT_EQ(x::SetClockSource(nullptr), nullptr);   // nothing else is in place
    EXPECT_EQ(x::GetTickFrequency(), 1'000'000'000);
    const int64_t a = x::GetTicks();
    const int64_t b = x::GetTicks();
    EXPECT_GT(a, 0);
    // Two quick reads may fall on the same tick.
    EXPECT_GE(b, a);
}

} // namespace
