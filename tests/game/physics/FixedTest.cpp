/*
 * Pins down the fixed-point library to the last bit: the rounding generator, the lookup tables,
 * 16.16 and 32.32 arithmetic, and the vector and matrix operations built on them. A 16.16 product
 * takes one draw from the global FixedRoundingState to decide whether it goes up or down, so the
 * tests of products set that state first. Division, roots, sines and 32.32 arithmetic draw
 * nothing. The number of draws is checked as strictly as the values, since one draw more or fewer
 * changes the rounding of the products that come after it.
 */
#include "game/physics/fixed.h"
#include "tests/game/physics/DrawCounter.h"
#include "tests/game/physics/FixedPrint.h"
#include "tests/game/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

using g::Fixed;
using g::FixedVector;
using g::WideFixed;
using test::kWideOne;

TEST(FixedRounding, GeneratorFromStateZero)
{
    // A draw steps the state and then returns its bits 16 to 30. In the last row 3539360597 >> 16
    // is 54006, and dropping the top bit leaves 21238.
    g::FixedRoundingState = 0;
    const struct { uint32_t state; int32_t r; } draws[] = {
        {2531011u, 38}, {505908858u, 7719}, {3539360597u, 21238},
    };
    for (const auto& d : draws) {
        EXPECT_EQ(g::FixedDraw(), d.r);
        EXPECT_EQ(g::FixedRoundingState, d.state);
    }
}

TEST(FixedRounding, BatchesOfDrawsAreTheDrawsOneByOne)
{
    // Each length from 1 to 32 starts from another random state, so a batch that works out several
    // draws at once is also checked on its leftovers.
    std::mt19937 rng(17);
    for (int n = 1; n <= 32; ++n) {
        const uint32_t start = static_cast<uint32_t>(rng());
        g::FixedRoundingState = start;
        int32_t expected[32];
        for (int k = 0; k < n; ++k)
            expected[k] = g::FixedDraw();
        const uint32_t after = g::FixedRoundingState;
        // Back to the same start: the batch has to give the same values as the single draws and
        // also leave the same state behind.
        g::FixedRoundingState = start;
        int32_t batch[32] = {};
        g::FixedDraws(batch, n);
        EXPECT_EQ(g::FixedRoundingState, after) << n;
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(batch[k], expected[k]) << n << " draw " << k;
    }
    g::FixedRoundingState = 0;
    int32_t three[3];
    g::FixedDraws(three);
    EXPECT_EQ(three[0], 38);
    EXPECT_EQ(three[1], 7719);
    EXPECT_EQ(three[2], 21238);
    EXPECT_EQ(g::FixedRoundingState, 3539360597u);
}

TEST(FixedRounding, StateBeforeDrawHelperIsExact)
{
    // The product cases choose their draw through this helper, so an error in it would make them
    // test something else. 0 and 32767 are the ends of a draw's range.
    for (int32_t r : {0, 1, 38, 16384, 32766, 32767}) {
        g::FixedRoundingState = test::StateBeforeDraw(r);
        EXPECT_EQ(g::FixedDraw(), r);
    }
}

TEST(FixedTables, Rows)
{
    // The root table covers 1.0 to 4.0 in steps of 1/256, and the sine table 0 to 90 degrees in
    // half degrees, so its entry 60 is sin 30° = 32768. Both include their end point, because
    // interpolating in the last interval reads the entry after it.
    const struct { const int32_t* table; int index; int32_t value; } rows[] = {
        {g::kFixedSqrtTable, 0, 65536}, {g::kFixedSqrtTable, 1, 65664}, {g::kFixedSqrtTable, 2, 65792},
        {g::kFixedSqrtTable, 3, 65919}, {g::kFixedSqrtTable, 256, 92682}, {g::kFixedSqrtTable, 512, 113512},
        {g::kFixedSqrtTable, 768, 131072},
        {g::kFixedSinTable, 0, 0}, {g::kFixedSinTable, 1, 572}, {g::kFixedSinTable, 2, 1144},
        {g::kFixedSinTable, 3, 1716}, {g::kFixedSinTable, 4, 2287}, {g::kFixedSinTable, 60, 32768},
        {g::kFixedSinTable, 90, 46341}, {g::kFixedSinTable, 179, 65534}, {g::kFixedSinTable, 180, 65536},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(r.table[r.index], r.value);
    }
    // Every row is the rounded value of its rule.
    for (int i = 0; i <= 768; ++i)
        ASSERT_EQ(g::kFixedSqrtTable[i], std::lround(4096.0 * std::sqrt(256.0 + i))) << i;
    for (int i = 0; i <= 180; ++i)
        ASSERT_EQ(g::kFixedSinTable[i], std::lround(65536.0 * std::sin(i * M_PI / 360.0))) << i;
}

// The product is floored to 16 fraction bits, then raised by one when the draw is below t. For
// 32768 · 1 the part cut off is 32768 and t is half of that, 16384: draw 16383 gives 1 and draw
// 16384 gives 0. The floor holds for negative products too, so going up there means toward zero.
TEST(FixedMul, CasesWithTheirDraw)
{
    // r is the draw the product meets; t is the product's bits 1-15 of the fraction.
    const struct { Fixed a, b; int32_t r; Fixed out; } cases[] = {
        {65536, 65536, 0, 65536},        // t = 0: never rounds up, still draws
        {65536, 65536, 32767, 65536},
        {1, 1, 0, 0},                    // P = 1: t = 0
        {-1, 1, 0, 0},                   // q = -1, t = 32767: up unless the draw is 32767
        {-1, 1, 32766, 0},
        {-1, 1, 32767, -1},
        {32768, 1, 16383, 1},            // half of the last unit: t = 16384
        {32768, 1, 16384, 0},
        {196608, -98304, 5, -294912},    // 3 · -1.5, exact
        {-32768, 3, 0, -1},              // -1.5 raw: floor -2, t = 16384
        {-32768, 3, 20000, -2},
        {2147483647, 65536, 0, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.raw << " * " << c.b.raw << " draw " << c.r);
        g::FixedRoundingState = test::StateBeforeDraw(c.r);
        const uint32_t before = g::FixedRoundingState;
        EXPECT_EQ(g::FixedMul(c.a, c.b), c.out);
        // Exact products must take their draw as well, so that the number of draws never depends
        // on the operands.
        EXPECT_EQ(test::DrawsBetween(before, g::FixedRoundingState), 1);
    }
}

TEST(FixedMul, RoundsUpAsOftenAsTheFractionSays)
{
    g::FixedRoundingState = 12345;
    // For 16384 · 1 t is 8192, so 8192 of the 32768 possible draws round up. The start state is
    // fixed, which makes the count the same on each run; 400 is about five standard deviations.
    int ups = 0;
    for (int i = 0; i < 32768; ++i)
        ups += g::FixedMul(16384, 1).raw;   // a quarter of the last unit
    EXPECT_NEAR(ups, 8192, 400);
}

TEST(FixedDiv, Cases)
{
    // Quotients are cut toward zero, unlike the floor in FixedMul: -1.0 / 3.0 is -21845.33 raw and
    // becomes -21845, and -1 raw / 2.0 becomes 0, not -1.
    const struct { Fixed a, b, out; } cases[] = {
        {65536, 131072, 32768}, {-65536, 196608, -21845}, {65536, -196608, -21845},
        {1, 65536, 1}, {-1, 131072, 0}, {196608, 65536, 196608},
        {65536, 1, 0},            // 2^32 keeps its low 32 bits
        {65536, 0, 0},            // no trap for a zero divisor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.raw << " / " << c.b.raw);
        EXPECT_EQ(g::FixedDiv(c.a, c.b), c.out);
    }
}

TEST(FixedSqrt, TableOfCases)
{
    // Raw 1 stands for 1/65536, whose root 1/256 is raw 256. Negative input gives 0.
    const struct { Fixed in, out; } cases[] = {
        {65536, 65536}, {262144, 131072}, {256, 4096}, {1, 256}, {-5, 0}, {0, 0},
        {16, 1024}, {257, 4104}, {1024, 8192}, {4 * 65536 * 4, 262144}, {1073741824, 8388608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.raw);
        EXPECT_EQ(g::FixedSqrt(c.in), c.out);
    }
}

TEST(FixedSqrt, ShiftChangesAtThePowersOfFour)
{
    // The steps choose the shift by comparing with 1024, 4096, ..., 2^30.
    const int32_t limits[] = {1024, 4096, 16384, 65536, 262144, 1048576, 4194304,
                              16777216, 67108864, 268435456, 1073741824};
    // Shifts a by an even number of bits until it lies between 256 and 1024 with 8 fraction bits,
    // interpolates in the table, and shifts back by half as much. For 262144 s is 1, shifted is
    // 65536, i and f are 0, and 256 · 65536 >> 7 = 131072, which is 2.0. An a below 256 would give
    // a negative index, so the inputs tried here all stay above that.
    auto byTheSteps = [&](int32_t a) {
        // Stays at 7 for inputs of 2^30 and more, which are below none of the limits.
        int s = 7;
        for (int k = 0; k < 11; ++k)
            if (a < limits[k]) {
                s = k - 4;
                break;
            }
        const uint32_t shifted = s >= 0 ? uint32_t(a) >> (2 * s) : uint32_t(a) << (-2 * s);
        const int32_t f = static_cast<int32_t>(shifted & 0xFF), i = static_cast<int32_t>(shifted >> 8) - 256;
        return ((256 - f) * g::kFixedSqrtTable[i] + f * g::kFixedSqrtTable[i + 1]) >> (8 - s);
    };
    // The shift changes exactly at a limit, so trying the 600 inputs on either side catches a
    // comparison that is off by one.
    for (int32_t limit : limits)
        for (int32_t a = limit - 600; a < limit + 600; ++a)
            ASSERT_EQ(g::FixedSqrt(a).raw, byTheSteps(a)) << a;
    for (int32_t a : {257, 258, 1000, INT32_MAX, INT32_MAX - 1})
        EXPECT_EQ(g::FixedSqrt(a).raw, byTheSteps(a)) << a;
}

TEST(FixedSqrt, CloseToTheTrueRootEverywhere)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // The random shift of 1 to 31 bits gives small inputs as good a chance as large ones, and
        // shifting by at least one bit keeps the value from turning negative.
        const int32_t a = static_cast<int32_t>(rng() >> (rng() % 31 + 1));
        const double exact = std::sqrt(a / 65536.0) * 65536.0;
        ASSERT_NEAR(g::FixedSqrt(a).raw, exact, 1.0 + exact * 2e-5) << a;
    }
}

TEST(FixedSin, TableOfCases)
{
    // Angles are radians in raw units: 102943 is a quarter turn, 205887 a half and 411775 a full
    // one. The peak comes out as 65535, one short of 1.0, and at 51471, an eighth of a turn, the
    // result is 46335 where the true sine is about 46340.
    const struct { Fixed in, out; } cases[] = {
        {0, 0}, {102943, 65535}, {205887, 0}, {51471, 46335}, {572, 572}, {571, 572}, {570, 570},
        {-51471, -46335}, {411775, 0}, {411775 + 51471, 46335}, {205887 + 51471, -46335},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.raw);
        EXPECT_EQ(g::FixedSin(c.in), c.out);
    }
}

TEST(FixedSin, OddPeriodicAndCloseToSine)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 20000; ++i) {
        const int32_t a = static_cast<int32_t>(rng() % 4000000);
        ASSERT_EQ(g::FixedSin(-a), -g::FixedSin(a)) << a;
        ASSERT_EQ(g::FixedSin(a + 411775), g::FixedSin(a)) << a;
        ASSERT_NEAR(g::FixedSin(a).raw, 65536.0 * std::sin(a / 65536.0), 20.0) << a;
    }
    // INT32_MIN has no positive counterpart in 32 bits, so its magnitude 2^31 is reduced by full
    // turns as an unsigned number.
    EXPECT_EQ(g::FixedSin(INT32_MIN), -g::FixedSin(int32_t(2147483648u % 411775u)));
}

TEST(WideSqrt, Cases)
{
    // Raw input below 256 gives 0. At 256 the result jumps to 2^20, as the root of 2^-24 is 2^-12.
    const struct { int64_t in, out; } cases[] = {
        {255, 0}, {-1, 0}, {INT64_MIN, 0}, {256, 1048576}, {kWideOne, kWideOne},
        {4 * kWideOne, 2 * kWideOne}, {25 * kWideOne, 5 * kWideOne},
        {kWideOne / 4, kWideOne / 2}, {int64_t(1) << 62, int64_t(1) << 47},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(g::WideSqrt(c.in), c.out);
    }
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        const int64_t a = static_cast<int64_t>(rng() >> (rng() % 55 + 1));
        const double exact = std::sqrt(static_cast<double>(a) / 4294967296.0) * 4294967296.0;
        // Skipped because the result there is 0 while the true root can be close to 2^20, far
        // outside the tolerance.
        if (a < 256)
            continue;
        ASSERT_NEAR(static_cast<double>(g::WideSqrt(a).raw), exact, 65536.0 + exact * 2e-5) << a;
    }
}

// The solver's pair test relies on it: a larger square never has a smaller root.
TEST(WideSqrt, NeverFallsAsItsArgumentGrows)
{
    // Powers of four are where a root that normalizes its argument changes its shift, and so where
    // it could step down. For k = 4 the run starts at -44, which takes in negative arguments and
    // the jump at 256.
    for (int k = 4; k < 32; ++k) {
        const int64_t edge = int64_t(1) << (2 * k);
        for (int64_t a = edge - 300; a < edge + 300; ++a)
            ASSERT_LE(g::WideSqrt(a), g::WideSqrt(a + 1)) << a;
    }
    std::mt19937_64 rng(9);
    for (int i = 0; i < 200000; ++i) {
        const int64_t a = static_cast<int64_t>(rng() >> (rng() % 40 + 1));
        const int64_t step = static_cast<int64_t>(rng() % 5000);
        ASSERT_LE(g::WideSqrt(a), g::WideSqrt(a + step)) << a << " + " << step;
    }
}

TEST(WideMulDiv, Cases)
{
    // Products are cut toward zero, so -1 raw times 1 raw is 0 and not -1.
    const struct { int64_t a, b, mul; } products[] = {
        {kWideOne, kWideOne, kWideOne}, {-kWideOne, 3 * kWideOne, -3 * kWideOne},
        {-1, 1, 0}, {-kWideOne / 2, -kWideOne / 2, kWideOne / 4}, {3, kWideOne + 1, 3},
        {(int64_t(5) << 32) + 7, -(int64_t(3) << 32), -((int64_t(15) << 32) + 21)},
    };
    for (const auto& c : products) {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
        EXPECT_EQ(g::WideMul(c.a, c.b), c.mul);
    }
    // The whole part and the remainder are worked out apart. For 5 / 3 the whole part is 1 and the
    // remainder 2.0, or 2^33 raw; times 2^32 that is 2^65, which leaves 0 in 64 bits, so the
    // result is 1.0. Wider arithmetic would come closer to 1.67 and break the agreement between
    // clients.
    const struct { int64_t a, b, div; } quotients[] = {
        {3 * kWideOne / 4, kWideOne / 2, kWideOne + kWideOne / 2},
        {-kWideOne / 4, 3 * kWideOne / 4, -1431655765},
        {kWideOne, kWideOne / 2, 2 * kWideOne},          // a divisor of exactly 2^31
        {kWideOne, 0, 0},                               // no trap
        // Divisor beyond 2^32: the remainder times 2^32 wraps, and so every client's result.
        {5 * kWideOne, 3 * kWideOne, kWideOne},
        {3 * kWideOne, 2 * kWideOne, kWideOne},
        {-kWideOne, 3 * kWideOne, 0},
        {kWideOne + 1, kWideOne, kWideOne + 1},
    };
    for (const auto& c : quotients) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(g::WideDiv(c.a, c.b), c.div);
    }
}

TEST(FixedLength, ExactWithoutDraws)
{
    g::FixedRoundingState = 99;
    EXPECT_EQ(g::FixedLength({0, 0, 0}), 0);
    EXPECT_EQ(g::FixedLength({196608, 262144, 0}), 327680);
    EXPECT_EQ(g::FixedLength({0, -65536, 0}), 65536);
    // 15² = 225 is under 256, where the wide root is 0. Along a single axis, 16 raw units is the
    // shortest vector with a length.
    EXPECT_EQ(g::FixedLength({15, 0, 0}), 0);   // below the root's smallest input
    EXPECT_EQ(g::FixedRoundingState, 99u);
}

TEST(FixedOperations, DrawCounts)
{
    const FixedVector u{70000, -3000, 12345}, v{-65536, 500, 40000};
    g::FixedMatrix m, out;
    m.row[0] = {60000, 2000, 100};
    // Each product costs one draw: 3 for a dot product, 6 for a cross product and 9 · 3 = 27 for a
    // matrix product. FixedOrthonormalize changes m for the entries after it, which does not
    // matter because the counts do not depend on values.
    const struct { const char* name; std::function<void()> run; int64_t draws; } ops[] = {
        {"FixedDiv", [&] { g::FixedDiv(u.x, v.x); }, 0},
        {"FixedMul", [&] { g::FixedMul(u.x, v.x); }, 1},
        {"FixedSqrt", [&] { g::FixedSqrt(u.x); }, 0},
        {"FixedSin", [&] { g::FixedSin(u.x); }, 0},
        {"FixedDot", [&] { g::FixedDot(u, v); }, 3},
        {"FixedCross", [&] { FixedVector o; g::FixedCross(o, u, v); }, 6},
        {"FixedMatrixMul", [&] { g::FixedMatrixMul(out, m, m); }, 27},
        {"FixedLength", [&] { g::FixedLength(u); }, 0},
        {"FixedLengthRounded", [&] { g::FixedLengthRounded(u); }, 3},
        {"FixedScaleToLength", [&] { FixedVector w = u; g::FixedScaleToLength(w, 65536); }, 3},
        {"FixedAxisAngleMatrix", [&] { g::FixedAxisAngleMatrix(out, {0, 65536, 0}, 1000); }, 24},
        {"FixedOrthonormalize", [&] { g::FixedOrthonormalize(m); }, 21},
        {"WideMul", [&] { g::WideMul(kWideOne, 3); }, 0},
        {"WideDiv", [&] { g::WideDiv(kWideOne, 3); }, 0},
        {"WideSqrt", [&] { g::WideSqrt(kWideOne); }, 0},
        // Zero operands draw as many as any others.
        {"FixedDot of zeros", [&] { g::FixedDot({}, {}); }, 3},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.name);
        g::FixedRoundingState = 4242;
        // Made after the state is set, since it takes the state it finds as its starting point.
        test::DrawCounter counter;
        op.run();
        EXPECT_EQ(counter.Count(), op.draws);
    }
}

TEST(FixedCross, ComponentOrderAndValue)
{
    // The products here have no fraction, so the draws cannot change them. x × y = z and y × z = x
    // together fix the order of the components and their signs.
    g::FixedRoundingState = 1;
    FixedVector out;
    g::FixedCross(out, {65536, 0, 0}, {0, 65536, 0});
    EXPECT_EQ(out, (FixedVector{0, 0, 65536}));
    g::FixedCross(out, {0, 65536, 0}, {0, 0, 65536});
    EXPECT_EQ(out, (FixedVector{65536, 0, 0}));
}

TEST(FixedMatrixMul, InPlaceEqualsSeparate)
{
    g::FixedMatrix a, b;
    a.row[0] = {60000, 2000, -3000};
    a.row[1] = {1000, 64000, 500};
    b.row[2] = {7000, -8000, 63000};
    g::FixedRoundingState = 77;
    g::FixedMatrix separate;
    g::FixedMatrixMul(separate, a, b);
    // The same state before each call gives the same draws, so the results must match bit for bit.
    // The output may be either operand, which means that no element may be overwritten while it is
    // still needed.
    g::FixedRoundingState = 77;
    g::FixedMatrix inPlace = a;
    g::FixedMatrixMul(inPlace, inPlace, b);
    EXPECT_EQ(inPlace, separate);
    g::FixedRoundingState = 77;
    g::FixedMatrix right = b;
    g::FixedMatrixMul(right, a, right);
    EXPECT_EQ(right, separate);
}

TEST(FixedAxisAngleMatrix, QuarterTurnAboutTheVerticalAxis)
{
    g::FixedRoundingState = 5;
    g::FixedMatrix r;
    g::FixedAxisAngleMatrix(r, {0, 65536, 0}, g::kFixedHalfPi);
    // The signs of the two outer entries fix the sense of the turn. Two raw units are allowed
    // because the table's sine can fall just short of 1.0 and the products are rounded.
    const int32_t expected[3][3] = {{0, 0, 65536}, {0, 65536, 0}, {-65536, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.row[i].x.raw, expected[i][0], 2) << i;
        EXPECT_NEAR(r.row[i].y.raw, expected[i][1], 2) << i;
        EXPECT_NEAR(r.row[i].z.raw, expected[i][2], 2) << i;
    }
}

TEST(FixedOrthonormalize, IdentityStaysAndSkewIsRepaired)
{
    g::FixedRoundingState = 11;
    g::FixedMatrix m;
    g::FixedOrthonormalize(m);
    // Products of 0 and 1.0 have no fraction, so the identity has to come back unchanged whatever
    // the state.
    EXPECT_EQ(m, g::FixedMatrix{});

    m.row[0] = {66000, 1500, -800};
    m.row[1] = {-1200, 65000, 900};
    m.row[2] = {700, -1000, 65900};
    g::FixedOrthonormalize(m);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Fixed d = g::FixedDot(m.row[i], m.row[j]);
            // Each row must have length 1 and stand at right angles to the others. The 8 raw units
            // allow for the rounding in the matrix and in the three products of this check.
            EXPECT_NEAR(d.raw, i == j ? 65536 : 0, 8) << i << j;
        }
    }
}

TEST(FloatToFixed, TruncatesAndSaturates)
{
    EXPECT_EQ(g::FloatToFixed(1.0f), 65536);
    // The fraction is cut toward zero: 0.03 · 65536 is 1966.08, so the negative value gives -1966
    // where a floor would give -1967.
    EXPECT_EQ(g::FloatToFixed(0.03f), 1966);
    EXPECT_EQ(g::FloatToFixed(-0.03f), -1966);
    // Values out of range stop at the nearest limit and NAN becomes 0. A plain cast to int32_t
    // would be undefined for all three.
    EXPECT_EQ(g::FloatToFixed(1e20f), INT32_MAX);
    EXPECT_EQ(g::FloatToFixed(-1e20f), INT32_MIN);
    EXPECT_EQ(g::FloatToFixed(NAN), 0);
    EXPECT_FLOAT_EQ(g::FixedToFloat(62259), 0.94999695f);
}

} // namespace
