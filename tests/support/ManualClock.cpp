/*
 * Sets its ticks and frequency before registering as clock source, then reinstates the previous
 * one.
 */
#include "tests/support/ManualClock.h"

namespace test {

ManualClock::ManualClock(int64_t frequency, int64_t start)
    : ticks_(start), frequency_(frequency), previous_(x::SetClockSource(this))
{
}

ManualClock::~ManualClock()
{
    x::SetClockSource(previous_);
}

} // namespace test
