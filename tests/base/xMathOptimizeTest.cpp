/*
 * The tests drive global function pointers such as x::Sqrt and x::MatrixMultiply, which
 * x::SetCpuOptimizations repoints according to the sets requested and the features the processor
 * reports. They check which sets are kept, which body each pointer then holds, and that plain and
 * chosen bodies agree. As the pointers belong to the whole process, a call through one runs
 * whatever the last x::SetCpuOptimizations chose, so the fixture goes back to the plain bodies
 * before and after each test. Random matrices and vectors then check the rules on operand order,
 * overwriting and strides.
 */
#include "base/xCPU.h"
#include "base/xMathOptimize.h"
#include "base/xMathSse.h"
#include "base/xRand.h"
#include "tests/support/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using test::Uniform;
using V4 = x::Vector4_<float>;
using M4 = x::Matrix4x4;

constexpr uint32_t kMMX = x::CPU_Info::kMMX, kSSE = x::CPU_Info::kSSE;
constexpr uint32_t k3DNow = x::CPU_Info::k3DNow;

// A float spread over many orders of magnitude: mantissa and exponent drawn apart.
float Spread(x::Rand& r, int minExponent, int maxExponent)
{
    // The mantissa lies between 1 and 2 and is scaled by a power of two. The + 1 makes maxExponent
    // itself reachable: for -20 to 20 the remainder is taken by 41.
    return std::ldexp(Uniform(r, 1, 2), minExponent + r.Next() % (maxExponent - minExponent + 1));
}

// SetUp chooses the plain bodies and records their addresses, so that a test can tell by comparing
// pointers which body is in use. TearDown chooses them again, or the last choice of one test would
// reach later tests in the process.
class CpuOptimizations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With nothing requested and no processor features given, the choice does not depend on
        // the machine that runs the test.
        x::SetCpuOptimizations(0, 0, 0);
        plainSqrt = x::Sqrt;
        plainMultiply = x::MatrixMultiply;
        plainTransform = x::TransformVector4;
        plainArray = x::TransformVector4Array;
    }
    void TearDown() override { x::SetCpuOptimizations(0, 0, 0); }

    x::SqrtFunc plainSqrt = nullptr;
    x::MatrixMultiplyFunc plainMultiply = nullptr;
    x::TransformVector4Func plainTransform = nullptr;
    x::TransformVector4ArrayFunc plainArray = nullptr;
};

TEST_F(CpuOptimizations, KeepTheRequestedSetsTheProcessorHasAndChooseTheirBodies)
{
    // The value kept is the request without those of its three low bits whose feature is missing.
    // So 255 without 3DNow! is 255 - 2 = 253, and 255 with no feature at all is 255 - 7 = 248. The
    // SSE roots are chosen when SSE is kept and 3DNow! is not, whether 3DNow! was missing or just
    // not requested.
    struct Case { uint32_t requested, standard, extended, kept; bool sseRoots; } cases[] = {
        {255, kMMX | kSSE, 0, 253, true},         // only 3DNow! goes; bits above 4 pass untouched
        {2, kMMX | kSSE, 0, 0, false},
        {255, 0, 0, 248, false},
        {4, kSSE, 0, 4, true},
        {1, kMMX, 0, 1, false},                   // MMX has no bodies of its own
        {6, kSSE, k3DNow, 6, false},              // 3DNow! first: its bodies are the plain ones
        {4, kSSE, k3DNow, 4, true},
        {255, kMMX | kSSE, k3DNow, 255, false},
        {0, kMMX | kSSE, k3DNow, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " on " << c.standard << "/" << c.extended);
        EXPECT_EQ(x::SetCpuOptimizations(c.requested, c.standard, c.extended), c.kept);
        EXPECT_EQ(x::Sqrt, c.sseRoots ? &x::SseSqrt : plainSqrt);
        // Without SSE the fast root is the very same function as the full one, hence plainSqrt on
        // both lines.
        EXPECT_EQ(x::FastSqrt, c.sseRoots ? &x::SseFastSqrt : plainSqrt);
        // The matrix and vector pointers keep their plain bodies in every row, also where SSE is
        // kept.
        EXPECT_EQ(x::MatrixMultiply, plainMultiply);
        EXPECT_EQ(x::TransformVector4, plainTransform);
        EXPECT_EQ(x::TransformVector4Array, plainArray);
    }
}

TEST_F(CpuOptimizations, TheNamesOfTheSets)
{
    struct Case { x::CpuOptimization bit; std::u16string name; } cases[] = {
        {x::kCpuMMX, u"MMX"}, {x::kCpu3DNow, u"3DNow"}, {x::kCpuSSE, u"SSE"}, {x::kCpuAll, u"All"},
    };
    // This has to stop the test on a mismatch, because the loop indexes both arrays by the size of
    // the table here.
    ASSERT_EQ(std::size(x::kCpuOptimizationNames), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(x::kCpuOptimizationNames[i].bit, cases[i].bit);
        EXPECT_EQ(x::kCpuOptimizationNames[i].name, cases[i].name);
    }
}

TEST_F(CpuOptimizations, ThisMachineKeepsSSE)
{
#if defined(__x86_64__)
    // SSE belongs to the x86-64 base instruction set, so a request for everything must keep its
    // bit on such a machine.
    EXPECT_EQ(x::SetCpuOptimizations(x::kCpuAll) & x::kCpuSSE, uint32_t(x::kCpuSSE));
    EXPECT_EQ(x::Sqrt, &x::SseSqrt);
#else
    GTEST_SKIP() << "no SSE here";
#endif
}

TEST_F(CpuOptimizations, SseAndPlainSquareRootsAgreeOnRandomInputs)
{
    // The exponents stay within 120 of zero, inside the normal range of a float (-126 to 127), so
    // no input is denormal or infinite.
    struct Range { int minExponent, maxExponent; } ranges[] = {{-120, -60}, {-20, 20}, {60, 120}};
    x::Rand rand(99);
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.minExponent);
        for (int i = 0; i < 5000; ++i) {
            const float v = Spread(rand, r.minExponent, r.maxExponent);
            // The choice is switched twice for each value, so that both bodies get exactly the
            // same input.
            x::SetCpuOptimizations(0, 0, 0);
            const float plain = x::Sqrt(v), plainFast = x::FastSqrt(v);
            x::SetCpuOptimizations(x::kCpuSSE, kSSE, 0);
            const float sse = x::Sqrt(v), sseFast = x::FastSqrt(v);
            ASSERT_EQ(plain, sse) << v;                  // both correctly rounded: the same bits
            ASSERT_EQ(plainFast, plain) << v;            // the plain fast root is the full one
            ASSERT_NEAR(sseFast, plain, plain * 1e-3f) << v;   // the estimate: about 12 bits
        }
    }
    struct Special { float v; float root; } specials[] = {{0, 0}, {1, 1}, {4, 2}, {0.25f, 0.5f}};
    for (const Special& s : specials) {
        x::SetCpuOptimizations(x::kCpuSSE, kSSE, 0);
        EXPECT_EQ(x::Sqrt(s.v), s.root);
        // The tolerance is relative, so for 0 it is 0 as well: the fast root of 0 must be exactly
        // 0. An estimate made as v times the reciprocal root would give NaN there.
        EXPECT_NEAR(x::FastSqrt(s.v), s.root, s.root * 1e-3f);
        x::SetCpuOptimizations(0, 0, 0);
        EXPECT_EQ(x::Sqrt(s.v), s.root);
    }
    // Both bodies are called directly here, so the choice in force does not matter.
    EXPECT_TRUE(std::isnan(x::SseSqrt(-1)));
    EXPECT_TRUE(std::isnan(plainSqrt(-1)));
}

M4 RandomMatrix(x::Rand& r)
{
    M4 m;
    for (auto& row : m.m)
        for (float& v : row)
            v = Uniform(r, -10, 10);
    return m;
}

V4 RandomVector(x::Rand& r)
{
    // Braces make C++ evaluate the four draws from left to right, so one seed gives the same
    // vector everywhere.
    return {Uniform(r, -100, 100), Uniform(r, -100, 100), Uniform(r, -100, 100), Uniform(r, -2, 2)};
}

TEST_F(CpuOptimizations, MatrixBodiesGiveTheSameResultsWhateverIsChosen)
{
    x::Rand rand(4);
    for (int i = 0; i < 200; ++i) {
        const M4 a = RandomMatrix(rand), b = RandomMatrix(rand);
        const V4 v = RandomVector(rand);
        x::SetCpuOptimizations(0, 0, 0);
        M4 plain;
        x::MatrixMultiply(plain, a, b);
        V4 plainV;
        x::TransformVector4(plainV, v, a);
        x::SetCpuOptimizations(x::kCpuAll, kMMX | kSSE, 0);
        M4 chosen;
        x::MatrixMultiply(chosen, a, b);
        V4 chosenV;
        x::TransformVector4(chosenV, v, a);
        // Equality is exact, as both choices lead to the same body.
        ASSERT_EQ(plain, chosen);
        ASSERT_EQ(plainV, chosenV);

        // The product of row vectors: v x (a x b) = (v x a) x b.
        V4 viaProduct, stepwise;
        x::TransformVector4(viaProduct, v, chosen);
        x::TransformVector4(stepwise, v, a);
        x::TransformVector4(stepwise, stepwise, b);   // in place
        // The elements of a x b reach 4 * 10 * 10 = 400, so a component can come near 120800.
        // Floats are about 0.008 apart there, and 0.05 allows for a few such steps of rounding.
        EXPECT_NEAR(viaProduct.x, stepwise.x, 0.05f);
        EXPECT_NEAR(viaProduct.w, stepwise.w, 0.05f);
    }
}

TEST_F(CpuOptimizations, ProductMayWriteOverEitherOperand)
{
    x::Rand rand(8);
    const M4 a = RandomMatrix(rand), b = RandomMatrix(rand);
    M4 expected;
    x::MatrixMultiply(expected, a, b);
    M4 left = a, right = b;
    // A body that wrote its elements straight into the result would read already changed values
    // for the later ones. Both operands are tried, since the left one is read by rows and the
    // right one by columns.
    x::MatrixMultiply(left, left, b);
    x::MatrixMultiply(right, a, right);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(right, expected);
}

TEST_F(CpuOptimizations, ArrayTransformWalksBothStridesAndStopsAtTheCount)
{
    x::Rand rand(6);
    const M4 m = RandomMatrix(rand);
    // Vertices of 28 bytes with the vector 3 bytes in: nothing aligned.
    constexpr uint32_t kInStride = 28, kOutStride = 20, kCount = 9;
    // The last input vector starts at 3 + 8 * 28 = 227 and ends at 243, within the 260 bytes. The
    // output is filled with 0xAB so that a stray write shows.
    std::vector<unsigned char> in(kInStride * kCount + 8), out(kOutStride * (kCount + 1), 0xAB);
    std::vector<V4> inputs;
    for (uint32_t i = 0; i < kCount; ++i) {
        inputs.push_back(RandomVector(rand));
        // The address is not aligned for a V4, so the bytes are copied instead of assigned through
        // a pointer.
        std::memcpy(in.data() + 3 + i * kInStride, &inputs.back(), sizeof(V4));
    }
    for (uint32_t choice : {0u, uint32_t(x::kCpuAll)}) {
        x::SetCpuOptimizations(choice, kMMX | kSSE, 0);
        std::fill(out.begin(), out.end(), 0xAB);
        // Eight of the nine vectors are asked for. The ninth slot starts at byte 1 + 8 * 20 = 161
        // and must keep its filling, as must byte 0 before the first slot.
        x::TransformVector4Array(out.data() + 1, kOutStride, in.data() + 3, kInStride, m, int32_t(kCount) - 1);
        for (uint32_t i = 0; i + 1 < kCount; ++i) {
            V4 got, expected;
            std::memcpy(&got, out.data() + 1 + i * kOutStride, sizeof got);
            x::TransformVector4(expected, inputs[i], m);
            ASSERT_EQ(got, expected) << i;
        }
        EXPECT_EQ(out[1 + (kCount - 1) * kOutStride], 0xAB);   // the last one was not asked for
        EXPECT_EQ(out[0], 0xAB);
    }

    std::vector<unsigned char> untouched(out);
    x::TransformVector4Array(out.data(), kOutStride, in.data(), kInStride, m, 0);
    // The count is signed, and a negative one means no vectors, not a huge unsigned number.
    x::TransformVector4Array(out.data(), kOutStride, in.data(), kInStride, m, -5);
    EXPECT_EQ(out, untouched);
}

} // namespace
