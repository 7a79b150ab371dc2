/*
 * Reads time from one replaceable source and turns its ticks into seconds or milliseconds. The
 * current source and its kept frequency are shared atomics; a frequency of 0 means that the source
 * has not been asked yet.
 */
#include "base/xClock.h"

#include "platform/os/pfClock.h"

#include <atomic>

namespace x {

namespace {

class SteadyClock : public ClockSource {
public:
    int64_t ReadTicks() override
    {
        // CLOCK_MONOTONIC cannot fail on Linux; should it, time stands still rather
        // than jumping between two clocks of different rates.
        int64_t nanoseconds = 0;
        pf::ReadMonotonicNanoseconds(nanoseconds);
        return nanoseconds;
    }
    int64_t ReadFrequency() override { return pf::kMonotonicFrequency; }
};

SteadyClock gSteadyClock;
std::atomic<ClockSource*> gSource{&gSteadyClock};
std::atomic<int64_t> gFrequency{0};

} // namespace

ClockSource* SetClockSource(ClockSource* source)
{
    ClockSource* previous = gSource.exchange(source ? source : &gSteadyClock);
    gFrequency.store(0);
    // The built-in clock is answered as null, so handing the result back to SetClockSource
    // restores whichever source was in place.
    return previous == &gSteadyClock ? nullptr : previous;
}

int64_t GetTicks()
{
    return gSource.load()->ReadTicks();
}

int64_t GetTickFrequency()
{
    int64_t frequency = gFrequency.load(std::memory_order_relaxed);
    if (frequency != 0)
        return frequency;
    frequency = gSource.load()->ReadFrequency();
    if (frequency <= 0)
        frequency = 1000;
    gFrequency.store(frequency, std::memory_order_relaxed);
    return frequency;
}

double GetSeconds(int64_t startTicks, int64_t endTicks)
{
    // Subtracting as integers first keeps short intervals exact even when the tick values are too
    // large for a double.
    return double(endTicks - startTicks) / double(GetTickFrequency());
}

uint32_t TickCountMs()
{
    const int64_t frequency = GetTickFrequency();
    const int64_t ticks = GetTicks();
    // Whole seconds and the rest are scaled apart: 2,500,000,000 ticks at 1,000,000,000 a second
    // give 2000 + 500. Multiplying all ticks by 1000 at once would overflow after some 106 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks / frequency * 1000 + ticks % frequency * 1000 / frequency));
}

} // namespace x
