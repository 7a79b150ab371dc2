/*
 * Checks turning quaternions into matrices, reading them back, and Slerp, against rotations whose
 * axis and angle are known. AboutAxis builds those rotations, and the matrix setters or a plain
 * sum of angles give the expected result. ExpectSameRotation ignores the overall sign, so a test
 * that cares about the sign looks at components or the dot product itself.
 */
#include "base/xMatrix.h"
#include "base/xQuaternion.h"
#include "base/xRand.h"
#include "tests/support/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using test::ExpectNear;
using test::Uniform;
using x::kPi;
using V3 = x::Vector3_<float>;
using M4 = x::Matrix4x4;
using Q = x::Quat;

float Length(const Q& q) { return std::sqrt(x::Dot(q, q)); }

// The length must not be zero, or the division yields values that are not finite.
Q Normalized(Q q) { return q * (1 / Length(q)); }

// The axis is a copy, so normalizing it leaves the caller's vector alone; it may have any length
// but zero. Half a turn about (5, 0, 0) gives x = 1 and w almost 0.
Q AboutAxis(V3 axis, float angle)
{
    axis.Normalize();
    const float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// Equal up to the sign: q and -q are the same rotation.
void ExpectSameRotation(const Q& a, const Q& b, float eps = 1e-5f)
{
    // One sign serves all four components, so a result with a single flipped component still
    // fails.
    const float sign = x::Dot(a, b) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, eps);
    EXPECT_NEAR(a.y, sign * b.y, eps);
    EXPECT_NEAR(a.z, sign * b.z, eps);
    EXPECT_NEAR(a.w, sign * b.w, eps);
}

TEST(Quat, MatrixOfATurnAboutAnAxisIsTheAxisRotation)
{
    struct Case { V3 axis; void (M4::*set)(float); } cases[] = {
        {V3(1, 0, 0), &M4::SetRotationX}, {V3(0, 1, 0), &M4::SetRotationY}, {V3(0, 0, 1), &M4::SetRotationZ},
    };
    for (float angle : {0.3f, -2.0f, kPi}) {
        for (const Case& c : cases) {
            M4 fromQuat, expected;
            AboutAxis(c.axis, angle).GetMatrix(fromQuat);
            (expected.*c.set)(angle);
            ExpectNear(fromQuat, expected, 1e-6f);
        }
    }
    M4 identity;
    // GetMatrix has to overwrite the translation row too, or this 5 would survive into the exact
    // comparison.
    identity.m[3][1] = 5;
    Q().GetMatrix(identity);
    EXPECT_EQ(identity, M4::Identity);
}

// At 3 radians w is cos 1.5, about 0.07, so an axis component is the largest; at 0.5 radians w is
// about 0.97.
TEST(Quat, FromMatrixGivesBackTheQuaternionOnEveryBranch)
{
    // Each case makes a different one of w, x, y and z the largest.
    const Q cases[] = {
        AboutAxis(V3(1, 2, 3), 0.5f),         // w
        AboutAxis(V3(1, 0.1f, 0.2f), 3.0f),   // x
        AboutAxis(V3(0.1f, 1, -0.2f), 3.0f),  // y
        AboutAxis(V3(0.3f, -0.1f, 1), 3.1f),  // z
        Q(0, 0, 0, 1),
        Q(1, 0, 0, 0),
    };
    for (const Q& q : cases) {
        SCOPED_TRACE(testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
        M4 m;
        q.GetMatrix(m);
        Q back;
        back.FromMatrix(m);
        ExpectSameRotation(back, q);
    }
}

TEST(Quat, FromMatrixOfRandomRotationsAndScaledOnes)
{
    x::Rand rand(21);
    for (int i = 0; i < 200; ++i) {
        const Q q = Normalized(Q(Uniform(rand, -1, 1), Uniform(rand, -1, 1), Uniform(rand, -1, 1), Uniform(rand, -1, 1)));
        M4 m;
        q.GetMatrix(m);
        m.m[3][0] = 40;                        // a translation changes nothing
        Q back;
        back.FromMatrix(m);
        ExpectSameRotation(back, q);

        m.ScaleRows(V3(2, 2, 2));
        Q scaled;
        scaled.FromMatrix(m);
        ExpectSameRotation(scaled, q);
        // The factors multiply those already applied, so the rows are now scaled by 1, 6 and 14.
        m.ScaleRows(V3(0.5f, 3, 7));            // not even uniform
        scaled.FromMatrix(m);
        ExpectSameRotation(scaled, q, 1e-4f);
    }
}

TEST(Quat, FromMatrixPrefersTheEarlierComponentOnATie)
{
    // Half a turn about (1, 1, 0): x and y tie, x is taken.
    const Q q(std::sqrt(0.5f), std::sqrt(0.5f), 0, 0);
    M4 m;
    q.GetMatrix(m);
    Q back;
    back.FromMatrix(m);
    // Compared without ExpectSameRotation, so the positive sign of the result is required as well.
    EXPECT_NEAR(back.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(back.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(back.w, 0);
}

TEST(Quat, SlerpTakesTheShorterArc)
{
    const Q a = AboutAxis(V3(0, 1, 0), 0.8f);
    Q out;
    Q::Slerp(out, a, -a, 0.5f);               // -a is the same rotation: stay at a
    ExpectSameRotation(out, a, 1e-6f);
    // The comparison above would accept -a, so the sign is checked on its own.
    EXPECT_GT(x::Dot(out, a), 0);

    const Q b = AboutAxis(V3(0, 1, 0), 2.0f);
    // The dot product of a and -b is negative; taken as it stands, the path would run the long way
    // round. The expected angle is 0.8 + 0.3 = 1.1.
    Q::Slerp(out, a, -b, 0.25f);              // the way round through b's nearer sign
    ExpectSameRotation(out, AboutAxis(V3(0, 1, 0), 0.8f + 0.25f * 1.2f), 1e-5f);
}

TEST(Quat, SlerpFollowsTheArcAndEndsAtBothEnds)
{
    const Q a = AboutAxis(V3(1, 2, 0), 0.2f), b = AboutAxis(V3(1, 2, 0), 1.7f);
    for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        Q out;
        Q::Slerp(out, a, b, t);
        ExpectSameRotation(out, AboutAxis(V3(1, 2, 0), 0.2f + t * 1.5f));
        EXPECT_NEAR(Length(out), 1, 1e-6f);
    }
}

// The dot product of two unit quaternions is the cosine of half the angle between their rotations,
// hence 2 * acos(c).
TEST(Quat, SlerpIsLinearWithinOneThousandthOfTheCosine)
{
    // Linear weights leave the result short of unit length; spherical ones do not.
    struct Case { float angleBetween; bool linear; } cases[] = {
        {2 * std::acos(0.9995f), true},     // 1 - c = 0.0005
        {2 * std::acos(0.9992f), true},     // 1 - c = 0.0008
        {2 * std::acos(0.9985f), false},    // 1 - c = 0.0015
        {2 * std::acos(0.99f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angleBetween);
        const Q a = AboutAxis(V3(0, 0, 1), 0.1f), b = AboutAxis(V3(0, 0, 1), 0.1f + c.angleBetween);
        Q out;
        Q::Slerp(out, a, b, 0.5f);
        const float cosine = x::Dot(a, b);
        if (c.linear) {
            EXPECT_EQ(out, 0.5f * a + 0.5f * b);
            // The squared length of the mean of two unit quaternions is (1 + c) / 2. For c =
            // 0.9995 the length is about 0.999875, which still clears the limit below.
            EXPECT_NEAR(Length(out), std::sqrt((1 + cosine) / 2), 1e-6f);
            EXPECT_LT(Length(out), 1 - 1e-4f);
        } else {
            // Linear weights would give about 0.99962 at c = 0.9985, far outside this tolerance.
            EXPECT_NEAR(Length(out), 1, 1e-6f);
        }
    }
}

} // namespace
