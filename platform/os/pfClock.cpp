/*
 * Reads the system's steady clock and folds its seconds and nanoseconds into one 64-bit count.
 */
#include "platform/os/pfClock.h"

#include <ctime>

namespace pf {

bool ReadMonotonicNanoseconds(int64_t& nanoseconds)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    nanoseconds = int64_t(now.tv_sec) * kMonotonicFrequency + now.tv_nsec;
    return true;
}

} // namespace pf
