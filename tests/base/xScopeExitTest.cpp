#include "base/xScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// State borrowed for a call must come back on every way out, the thrown one included:
// that is what the interpreter and the compiler rely on when a script fails.
TEST(ScopeExit, RunsOnceOnReturnAndOnThrow)
{
    int runs = 0;
    {
        const x::ScopeExit count([&runs] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);

    int depth = 5;
    try {
        const int saved = depth;
        const x::ScopeExit restore([&depth, saved] { depth = saved; });
        depth = 99;
        throw std::runtime_error("script failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(depth, 5);
}

} // namespace
