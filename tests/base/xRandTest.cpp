/*
 * Checks the random generator against known sequences, its state arithmetic, its value range and
 * its behaviour when several threads draw from it.
 */
#include "base/xRand.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Rand, DrawsTheSequenceOfTheWindowsRuntime)
{
    struct Case { uint32_t seed; std::vector<int32_t> values; } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141}},   // the state wraps modulo 2^32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        x::Rand rand(c.seed);
        for (int32_t expected : c.values)
            EXPECT_EQ(rand.Next(), expected);
    }
}

TEST(Rand, SeedingStartsTheSequenceAgain)
{
    // Without a seed the generator starts as if seeded with 1, which the comparison with first
    // relies on.
    x::Rand rand;
    const int32_t first = rand.Next();
    rand.Next();
    rand.Seed(1);
    EXPECT_EQ(rand.GetState(), 1u);
    EXPECT_EQ(rand.Next(), first);
    // One step from 1 gives 2745024; divided by 65536 and rounded down that is 41, the first value
    // listed for seed 1.
    EXPECT_EQ(rand.GetState(), 1u * 214013u + 2531011u);
}

TEST(Rand, EveryValueHasFifteenBits)
{
    x::Rand rand(12345);
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = rand.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, x::Rand::kMax);
    }
}

TEST(Rand, DrawsFromSeveralThreadsEachTakeOneStep)
{
    x::Rand shared(7), alone(7);
    constexpr int kThreads = 4, kDraws = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] { for (int i = 0; i < kDraws; ++i) shared.Next(); });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads * kDraws; ++i)
        alone.Next();
    // Each state follows from the one before, so equal states mean that no step was lost,
    // whichever thread drew when.
    EXPECT_EQ(shared.GetState(), alone.GetState());
}

TEST(Rand, TheSharedGeneratorIsOne)
{
    // Compares addresses, since two generators in the same state would still be two.
    EXPECT_EQ(&x::Rand::Shared(), &x::Rand::Shared());
}

} // namespace
