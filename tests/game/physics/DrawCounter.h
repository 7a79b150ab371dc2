#pragma once
#include "game/physics/fixed.h"

#include <cstdint>

namespace test {

// The rounding generator, stepped here on its own so that the tests check the
// library's generator instead of repeating it.
inline uint32_t NextState(uint32_t s) { return s * 214013u + 2531011u; }

// The generator is a bijection with full period, so the number of draws between two
// states is found by stepping; -1 when it exceeds the limit.
inline int64_t DrawsBetween(uint32_t from, uint32_t to, int64_t limit = 1 << 24)
{
    for (int64_t n = 0; n <= limit; ++n, from = NextState(from))
        if (from == to)
            return n;
    return -1;
}

// Counts the draws made since it was made (or reset).
class DrawCounter {
public:
    DrawCounter() : start_(g::FixedRoundingState) {}
    int64_t Count() const { return DrawsBetween(start_, g::FixedRoundingState); }
    void Reset() { start_ = g::FixedRoundingState; }

private:
    uint32_t start_;
};

// A state whose next draw yields r (0 ... 32767).
inline uint32_t StateBeforeDraw(int32_t r)
{
    uint32_t inverse = 214013u;   // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    return ((uint32_t(r) << 16) - 2531011u) * inverse;
}

} // namespace test
