/*
 * The tests pin down the numeric edges of the scalar helpers, vectors, colours, boxes and
 * intervals: where a value counts as zero, which range an angle falls in, whether a bound belongs
 * to its range. Most are tables of inputs with expected answers, while the pitch and yaw test
 * draws random directions and checks them through a rotation matrix. Two limits recur: 0.0001 for
 * a single value near zero and 1e-12 for a squared length. The tests share no state.
 */
#include "base/xBox.h"
#include "base/xColor.h"
#include "base/xInterval.h"
#include "base/xMath.h"
#include "base/xMatrix.h"
#include "base/xRand.h"
#include "base/xVector.h"
#include "tests/support/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using test::ExpectNear;
using test::Uniform;
using x::kPi;
using V2 = x::Vector2_<float>;
using V3 = x::Vector3_<float>;
using Box = x::Box_<float>;
using Interval = x::Interval_<float>;

TEST(MathScalars, IsZeroBelowOneTenThousandth)
{
    // The bound itself is outside: 0.0001 is not zero, 0.00009 is.
    struct Case { float v; bool zero; } cases[] = {
        {0, true}, {0.00009f, true}, {-0.00009f, true}, {0.0001f, false}, {-0.0001f, false}, {1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x::IsZero(c.v), c.zero) << c.v;
}

TEST(MathScalars, AnglesFromSineAndCosine)
{
    // The plain angle runs from -pi to pi, the positive one from 0 up to 2 pi. For sine -0.6 and
    // cosine 0.8 they are -0.6435 and 5.6397. The pair 0.5, 0.5 has squares adding up to 0.5
    // instead of 1, so it is reported invalid. A cosine just past 1 would make a bare acos return
    // NaN.
    struct Case { float s, c, angle, positive; bool valid; } cases[] = {
        {0, 1, 0, 0, true},
        {1, 0, kPi / 2, kPi / 2, true},
        {-1, 0, -kPi / 2, 3 * kPi / 2, true},
        {0, -1, kPi, kPi, true},
        {-0.6f, 0.8f, -std::acos(0.8f), 2 * kPi - std::acos(0.8f), true},
        {0.5f, 0.5f, kPi / 3, kPi / 3, false},    // not a pair: the angle of c, answered invalid
        {0, 1.0000001f, 0, 0, true},              // rounding past 1 still gives an angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << ", " << c.c);
        // 99 lies outside both ranges, so an output left unwritten fails below. The angle is
        // written for an invalid pair too.
        float a = 99, p = 99;
        EXPECT_EQ(x::AngleFromSinCos(a, c.s, c.c), c.valid);
        EXPECT_EQ(x::AngleFromSinCosPositive(p, c.s, c.c), c.valid);
        EXPECT_NEAR(a, c.angle, 1e-6f);
        EXPECT_NEAR(p, c.positive, 1e-6f);
    }
}

TEST(MathScalars, AngleOfA2DDirection)
{
    // The answers run from 0 up to 2 pi, so (-2, -2) gives 5 pi / 4 and not a negative angle. The
    // direction (0.001, 0.005) is about 0.0051 long and still too short: the answer is 0, not the
    // 1.37 of its true angle.
    struct Case { float x, y, angle; } cases[] = {
        {1, 0, 0}, {0, 1, kPi / 2}, {-1, 0, kPi}, {0, -1, 3 * kPi / 2}, {3, 4, std::atan2(4.0f, 3.0f)},
        {-2, -2, 5 * kPi / 4},
        {0.001f, 0, 0},    // too short to be normalised, and no sine-cosine pair: 0
        {0.001f, 0.005f, 0},
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(x::GetAngle2D(c.x, c.y), c.angle, 1e-6f) << c.x << ", " << c.y;
}

TEST(MathScalars, LowestBitIndex)
{
    // 12 is 1100 in binary, so its lowest set bit is number 2. Zero gives the same answer as 1, so
    // a caller that must tell them apart has to test for zero first.
    struct Case { uint32_t bits; int32_t index; } cases[] = {
        {0, 0}, {1, 0}, {8, 3}, {12, 2}, {0x80000000u, 31}, {0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x::LowestBitIndex(c.bits), c.index) << c.bits;
}

TEST(Vector3, LengthAndNormalizeIgnoreSquaredLengthsUpToOneTrillionth)
{
    V3 tiny(1e-7f, 0, 0);          // squared length 1e-14
    // Below the limit Normalize leaves the vector as it is, and Length answers 0 although x is not
    // 0.
    tiny.Normalize();
    EXPECT_EQ(tiny, V3(1e-7f, 0, 0));
    EXPECT_EQ(tiny.Length(), 0.0f);

    // The squared length is 1e-6, well above the limit, so this vector does get length 1.
    V3 small(0.001f, 0, 0);
    small.Normalize();
    EXPECT_EQ(small, V3(1, 0, 0));

    V3 v(3, 4, 12);
    EXPECT_FLOAT_EQ(v.Length(), 13);
    v.Normalize();
    ExpectNear(v, V3(3 / 13.0f, 4 / 13.0f, 12 / 13.0f), 1e-7f);

    V3 zero;
    zero.Normalize();
    EXPECT_EQ(zero, V3::Zero);
    // The unchecked form has no test of the length, so a zero vector ends with components that are
    // not finite. Its caller must know that the length is not zero.
    zero.NormalizeUnchecked();
    EXPECT_FALSE(std::isfinite(zero.x));
}

TEST(Vector3, ArithmeticCrossAndLerp)
{
    const V3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, V3(5, 7, 9));
    EXPECT_EQ(b - a, V3(3, 3, 3));
    EXPECT_EQ(a * 2, V3(2, 4, 6));
    EXPECT_EQ(2 * a, V3(2, 4, 6));
    EXPECT_EQ(-a, V3(-1, -2, -3));
    EXPECT_EQ(V3(2, 4, 8) / 4, V3(0.5f, 1, 2));
    EXPECT_EQ(x::Dot(a, b), 32);
    EXPECT_EQ(x::Cross(V3(1, 0, 0), V3(0, 1, 0)), V3(0, 0, 1));
    // By components: 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3.
    EXPECT_EQ(x::Cross(a, b), V3(-3, 6, -3));
    // No clamping: beyond 1 the line goes on.
    EXPECT_EQ(x::Lerp(V3(0, 0, 0), V3(2, 4, 6), 0.5f), V3(1, 2, 3));
    EXPECT_EQ(x::Lerp(V3(0, 0, 0), V3(2, 4, 6), 2.0f), V3(4, 8, 12));
    EXPECT_EQ(x::Lerp(a, b, 0.0f), a);
    // The components are tested, not the length: this vector is 0.000127 long and still counts as
    // zero, while a single component of 0.0001 does not.
    EXPECT_TRUE(V3(0.00009f, -0.00009f, 0).IsNearZero());
    EXPECT_FALSE(V3(0, 0, 0.0001f).IsNearZero());
}

TEST(Vector3, SphericalAnglesGoBothWays)
{
    // The polar angle is measured from +Z, so pi / 2 lies in the XY plane. The azimuths 4 and 6
    // are past pi and must come back as they are, not as negative angles.
    struct Case { float azimuth, polar; } cases[] = {
        {0, kPi / 2}, {kPi / 2, kPi / 2}, {1, 0.5f}, {4, 2.5f}, {6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth << ", " << c.polar);
        V3 d;
        d.SetSpherical(c.azimuth, c.polar);
        EXPECT_NEAR(d.Length(), 1, 1e-6f);
        const V2 back = (d * 7).GetSpherical();   // the length does not matter
        EXPECT_NEAR(back.x, c.azimuth, 1e-4f);
        EXPECT_NEAR(back.y, c.polar, 1e-4f);
    }
    // Along the polar axis the azimuth is 0.
    EXPECT_EQ(V3(0, 0, 1).GetSpherical(), V2(0, 0));
    EXPECT_NEAR(V3(0, 0, -2).GetSpherical().y, kPi, 1e-6f);
    EXPECT_EQ(V3(0, 0, -2).GetSpherical().x, 0);
}

TEST(Vector3, PitchAndYawTurnPlusZIntoTheDirection)
{
    x::Rand rand(5);
    for (int i = 0; i < 200; ++i) {
        const V3 d(Uniform(rand, -1, 1), Uniform(rand, -1, 1), Uniform(rand, -1, 1));
        if (d.Length() < 0.01f)
            continue;
        const V3 angles = x::GetPitchYaw(d);
        EXPECT_EQ(angles.z, 0);
        x::Matrix4x4 m;
        // The pitch turns about X first, then the yaw about Y. A positive pitch tips +Z towards
        // -Y, which is why straight down gives pi / 2 below.
        m.SetRotationXY(angles.x, angles.y);
        V3 unit = d;
        unit.Normalize();
        ExpectNear(m * V3(0, 0, 1), unit, 1e-4f);
    }
    // Straight up or down the yaw is 0.
    ExpectNear(x::GetPitchYaw(V3(0, -3, 0)), V3(kPi / 2, 0, 0), 1e-6f);
    ExpectNear(x::GetPitchYaw(V3(0, 0, -1)), V3(0, kPi, 0), 1e-6f);
}

TEST(Vector3, CopyThreeVector3CopiesNineFloats)
{
    // The fourth vector is there to show that the copy stops after three.
    const V3 source[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    V3 destination[4];
    x::CopyThreeVector3(destination, source);
    EXPECT_EQ(destination[2], source[2]);
    EXPECT_EQ(destination[3], V3());
}

TEST(Color4, ComponentsInOrderAndArithmetic)
{
    const x::Color4_<float> c(0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ(c * 2, x::Color4_<float>(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(c + c - c, c);
}

TEST(Box, GrowsByPointsBoxesAndSweeps)
{
    // The corners are sorted axis by axis, so the two points may come in any order.
    Box b = Box::FromPoints(V3(1, -2, 3), V3(-1, 2, 0));
    EXPECT_EQ(b, Box(V3(-1, -2, 0), V3(1, 2, 3)));
    b.Include(V3(5, 0, -1));
    EXPECT_EQ(b, Box(V3(-1, -2, -1), V3(5, 2, 3)));
    b.Extend(Box(V3(0, -10, 0), V3(0, 0, 10)));
    EXPECT_EQ(b, Box(V3(-1, -10, -1), V3(5, 2, 10)));

    Box s(V3(0, 0, 0), V3(1, 1, 1));
    // The box grows to cover its whole path: a negative move lowers the minimum (x: 0 - 2 = -2),
    // any other raises the maximum (y: 1 + 3 = 4).
    s.Sweep(V3(-2, 3, 0));           // zero counts with the maximum
    EXPECT_EQ(s, Box(V3(-2, 0, 0), V3(1, 4, 1)));
    s += V3(1, 1, 1);
    EXPECT_EQ(s, Box(V3(-1, 1, 1), V3(2, 5, 2)));
    s -= V3(1, 1, 1);
    EXPECT_EQ(s, Box(V3(-2, 0, 0), V3(1, 4, 1)));
}

TEST(Box, TouchingBoxesIntersect)
{
    const Box a(V3(0, 0, 0), V3(1, 1, 1));
    struct Case { Box b; bool meets; } cases[] = {
        {Box(V3(0.5f, 0.5f, 0.5f), V3(2, 2, 2)), true},
        {Box(V3(1, 0, 0), V3(2, 1, 1)), true},             // a face in common
        {Box(V3(1.001f, 0, 0), V3(2, 1, 1)), false},
        {Box(V3(0, 0, -3), V3(1, 1, -0.5f)), false},
        {Box(V3(-1, -1, -1), V3(3, 3, 3)), true},          // inside out
    };
    for (const Case& c : cases) {
        // Both orders are tried, since the answer must not depend on which box comes first.
        EXPECT_EQ(x::Intersects(a, c.b), c.meets);
        EXPECT_EQ(x::Intersects(c.b, a), c.meets);
    }
}

TEST(Interval, ClampIntersectAndOrder)
{
    const Interval range(-1, 2);
    struct Case { float in, out; bool changed; } cases[] = {
        {-3, -1, true}, {-1, -1, false}, {0.5f, 0.5f, false}, {2, 2, false}, {7, 2, true},
    };
    for (const Case& c : cases) {
        float v = c.in;
        // The result tells whether the value had to be moved, so the two ends, being inside,
        // answer false.
        EXPECT_EQ(range.Clamp(v), c.changed) << c.in;
        EXPECT_EQ(v, c.out);
    }

    Interval i(0, 10);
    // The result tells whether the interval shrank, not whether the two overlap: -5 to 20 covers
    // all of 0 to 10, so nothing changes and the answer is false.
    EXPECT_FALSE(i.Intersect(-5, 20));
    EXPECT_EQ(i, Interval(0, 10));
    EXPECT_TRUE(i.Intersect(2, 20));
    EXPECT_EQ(i, Interval(2, 10));
    EXPECT_TRUE(i.Intersect(-5, 4));
    EXPECT_EQ(i, Interval(2, 4));

    Interval w(5, -5);
    w.Order();
    EXPECT_EQ(w, Interval(-5, 5));
    // An interval already in order is left alone, so a second call does not swap the ends back.
    w.Order();
    EXPECT_EQ(w, Interval(-5, 5));
}

} // namespace
