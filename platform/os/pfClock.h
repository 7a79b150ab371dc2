#pragma once
#include <cstdint>

namespace pf {

// The machine's steady clock (CLOCK_MONOTONIC) in nanoseconds; it never goes back and
// does not jump with the wall clock. False when the clock cannot be read.
bool ReadMonotonicNanoseconds(int64_t& nanoseconds);

// Counts a second of ReadMonotonicNanoseconds.
constexpr int64_t kMonotonicFrequency = 1'000'000'000;

} // namespace pf
