/*
 * The tests fix the conventions of the matrix classes: points are row vectors, the translation
 * sits in the last row, and in a product the left matrix acts first, even though a point is
 * written to the right of its matrix. They check products, division by w, inverses, rotations,
 * projections and views, partly against numbers worked out by hand and partly against other matrix
 * methods. Where w is near zero the transforms throw, and ThrownText turns that into a string to
 * compare. The inverse and the view do not test for degenerate input, and the tests show the
 * values that are not finite that come out.
 */
#include "base/xException.h"
#include "base/xMatrix.h"
#include "base/xQuaternion.h"
#include "base/xRand.h"
#include "tests/support/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using test::ExpectNear;
using test::Uniform;
using x::kPi;
using V2 = x::Vector2_<float>;
using V3 = x::Vector3_<float>;
using M4 = x::Matrix4x4;

bool AllFinite(const M4& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// A rotation, a scale and a translation: an affine matrix that can be inverted.
M4 RandomAffine(x::Rand& r)
{
    M4 rotation;
    rotation.SetRotationEuler(V3(Uniform(r, -3, 3), Uniform(r, -3, 3), Uniform(r, -3, 3)));
    // A new matrix is the identity, so scaling its rows gives a pure scale. Factors from 0.2 to 5
    // keep the determinant between 0.008 and 125, well away from singular.
    M4 scale;
    scale.ScaleRows(V3(Uniform(r, 0.2f, 5), Uniform(r, 0.2f, 5), Uniform(r, 0.2f, 5)));
    M4 translation;
    translation.m[3][0] = Uniform(r, -100, 100);
    translation.m[3][1] = Uniform(r, -100, 100);
    translation.m[3][2] = Uniform(r, -100, 100);
    // A point is scaled first, then turned, then moved, so the translation stays in the last row
    // as it was drawn.
    return scale * rotation * translation;
}

// What the system-error hook throws: x::WinException with the report, code 0, and the
// system's text of error 0, which is empty.
std::u16string ThrownText(const std::function<void()>& f)
{
    // A wrong exception type or no exception at all also comes back as text, so the caller's
    // comparison fails with a readable message.
    try {
        f();
    } catch (const x::WinException& e) {
        EXPECT_EQ(e.GetCode(), 0);
        return e.GetText();
    } catch (const x::Exception& e) {
        return u"(not a WinException) " + e.GetText();
    }
    return u"(nothing thrown)";
}

TEST(Matrix4x4, ProductsApplyTheLeftMatrixFirst)
{
    M4 turn, move;
    turn.SetRotationZ(kPi / 2);           // +X to +Y
    move.m[3][0] = 10;                    // then 10 along X
    // The point turns to (0, 1, 0) and then moves to (10, 1, 0). In the other order it moves to
    // (11, 0, 0) first and the turn carries it to (0, 11, 0).
    ExpectNear((turn * move) * V3(1, 0, 0), V3(10, 1, 0));
    ExpectNear((move * turn) * V3(1, 0, 0), V3(0, 11, 0));

    M4 a = turn;
    a *= a;                               // the product may land on its own operand
    ExpectNear(a * V3(1, 0, 0), V3(-1, 0, 0));
    EXPECT_EQ(M4::Identity * turn, turn);
}

TEST(Matrix4x4, PointTransformsRefuseAWNearZero)
{
    M4 p;
    // As w equals z here, the z of each case sets the divisor directly. A w closer to zero than
    // 0.0001 is refused, and 0.0001 itself is accepted.
    p.SetPerspectiveFov(kPi / 2, 1, 1, 100);   // w is the point's z
    struct Case { float z; bool refused; } cases[] = {
        {0.00005f, true}, {-0.00005f, true}, {0, true}, {0.0001f, false}, {2, false},
    };
    // The texts are compared whole, spelling included. TransformPoint has its own wording, which
    // shows which entry point refused.
    const std::u16string plain = u"Matrix4x4.operator *::w==0.0 (divizion by zero) ()";
    const std::u16string pointEntry = u"Matrix4x4.operator *::w==0.0 (divizion by zerooo) ()";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const V3 point(1, 1, c.z);
        // The sevens show whether a refused transform touched its output. The in-place form must
        // likewise leave its point unchanged.
        V3 out(7, 7, 7);
        V3 inPlace = point;
        if (c.refused) {
            EXPECT_EQ(ThrownText([&] { (void)(p * point); }), plain);
            EXPECT_EQ(ThrownText([&] { M4::TransformPoint(out, point, p); }), pointEntry);
            EXPECT_EQ(ThrownText([&] { M4::TransformPointInPlace(inPlace, p); }), plain);
            EXPECT_EQ(ThrownText([&] { M4::TransformDirection(out, point, p); }), plain);
            EXPECT_EQ(out, V3(7, 7, 7));   // the output is not written
            EXPECT_EQ(inPlace, point);
        } else {
            const V3 projected = p * point;
            M4::TransformPoint(out, point, p);
            EXPECT_EQ(out, projected);
            M4::TransformPointInPlace(inPlace, p);
            EXPECT_EQ(inPlace, projected);
            // With a field of view of pi / 2 the x scale is 1 / tan(pi / 4) = 1, so x = 1 is only
            // divided by w, which is z.
            EXPECT_FLOAT_EQ(projected.x, 1 / c.z);
        }
    }
}

TEST(Matrix4x4, DirectionsSkipTheTranslationButNotW)
{
    M4 m;
    m.m[3][0] = 5;
    m.m[3][3] = 2;
    V3 d;
    M4::TransformDirection(d, V3(2, 4, 6), m);
    // The translation of 5 is left out, but the result is still divided by w = 2. As a point the
    // same input gives x = (2 + 5) / 2 = 3.5.
    EXPECT_EQ(d, V3(1, 2, 3));
    EXPECT_EQ(m * V3(2, 4, 6), V3(3.5f, 2, 3));
}

TEST(Matrix4x4, TransformAxisScalesARowAndDividesByItsW)
{
    // The first argument is the scale, the second the row. Row 0 times 2 is (2, 4, 6) with w = 2,
    // which gives (1, 2, 3). Row 1 has 0 in its fourth column, so w stays 1. A scale of -2 on row
    // 0 gives w = -1 + 1 = 0 and is refused.
    M4 m(1, 2, 3, 0.5f, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1);
    EXPECT_EQ(m.TransformAxis(2, 0), V3(1, 2, 3));          // w = 2 * 0.5 + 1
    EXPECT_EQ(m.TransformAxis(2, 1), V3(8, 10, 12));
    EXPECT_EQ(ThrownText([&] { m.TransformAxis(-2, 0); }), u"Matrix4x4.operator *::w==0.0 (divizion by zero) ()");
}

TEST(Matrix3x3, Transforms2DPointsWithTheTranslationInTheThirdRow)
{
    const x::Matrix3x3 m(2, 0, 0, 0, 3, 0, 10, 20, 1);
    // x is 2 * 1 + 10 = 12 and y is 3 * 1 + 20 = 23.
    EXPECT_EQ(m * V2(1, 1), V2(12, 23));
    const x::Matrix3x3 projective(1, 0, 1, 0, 1, 0, 0, 0, 1);    // w = x + 1
    EXPECT_EQ(projective * V2(1, 4), V2(0.5f, 2));
    EXPECT_EQ(ThrownText([&] { (void)(projective * V2(-1, 4)); }),
              u"Matrix3x3.operator *::w==0.0 (divizion by zero) ()");
    EXPECT_EQ(x::Matrix3x3() * V2(3, 4), V2(3, 4));
}

TEST(Matrix4x4, InverseOfRandomAffineMatricesUndoesThem)
{
    x::Rand rand(11);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const M4 m = RandomAffine(rand);
        M4 inverse;
        m.GetInverse(inverse);
        // Both orders are checked, as a wrong translation row could go unnoticed if only the
        // turning part were right.
        ExpectNear(m * inverse, M4::Identity, 1e-4f);
        ExpectNear(inverse * m, M4::Identity, 1e-4f);
        M4 inPlace = m;
        inPlace.Invert();
        EXPECT_EQ(inPlace, inverse);
        const V3 p(Uniform(rand, -50, 50), Uniform(rand, -50, 50), Uniform(rand, -50, 50));
        ExpectNear(inverse * (m * p), p, 1e-3f);
    }
}

TEST(Matrix4x4, InverseReadsNoFourthColumnAndDoesNotTestTheDeterminant)
{
    x::Rand rand(3);
    M4 m = RandomAffine(rand);
    M4 expected;
    m.GetInverse(expected);
    // Values in the fourth column change nothing in the result: the inverse takes the column as 0,
    // 0, 0, 1. It therefore does not undo a projection.
    m.m[0][3] = 5;
    m.m[1][3] = -2;
    m.m[2][3] = 9;
    m.m[3][3] = 4;
    M4 inverse;
    m.GetInverse(inverse);
    EXPECT_EQ(inverse, expected);
    EXPECT_EQ(inverse.m[3][3], 1);

    M4 flat;
    // The determinant is 0 and is divided by all the same, so a caller that may hold a singular
    // matrix must test it beforehand.
    flat.m[2][2] = 0;                    // singular
    flat.GetInverse(inverse);
    EXPECT_FALSE(AllFinite(inverse));
}

TEST(Matrix4x4, Transpose)
{
    const M4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    M4 t;
    m.GetTranspose(t);
    EXPECT_EQ(t, M4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    // Source and destination are the same matrix here, so no element may be overwritten before its
    // mirror element has been read.
    t.GetTranspose(t);
    EXPECT_EQ(t, m);
}

TEST(Matrix4x4, RotationsAboutTheAxes)
{
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    M4 r;
    r.SetRotationX(0.3f);
    // Each row is the image of an axis: here Y goes to (0, c, s), so a positive angle turns Y
    // towards Z.
    EXPECT_EQ(r, M4(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
    r.SetRotationY(0.3f);
    EXPECT_EQ(r, M4(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1));
    r.SetRotationZ(0.3f);
    EXPECT_EQ(r, M4(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));

    // About X by a, then about Y by b.
    M4 rx, ry, xy;
    rx.SetRotationX(0.7f);
    ry.SetRotationY(-1.2f);
    xy.SetRotationXY(0.7f, -1.2f);
    ExpectNear(xy, rx * ry, 1e-6f);
}

TEST(Matrix4x4, RotationAboutAnAxisTurnsTheOtherWayThanTheAxisRotations)
{
    // The axes have lengths 2, 1 and 0.5, so the method must normalise them itself. The expected
    // matrix uses the opposite angle.
    struct Case { V3 axis; void (M4::*set)(float); } cases[] = {
        {V3(2, 0, 0), &M4::SetRotationX}, {V3(0, 1, 0), &M4::SetRotationY}, {V3(0, 0, 0.5f), &M4::SetRotationZ},
    };
    for (const Case& c : cases) {
        M4 about, expected;
        about.SetRotationAxis(c.axis, 0.4f);
        (expected.*c.set)(-0.4f);
        ExpectNear(about, expected, 1e-6f);
    }
    M4 r;
    // The leftover translation shows that the method sets the whole matrix and not just its
    // turning part.
    r.m[3][0] = 9;
    r.SetRotationAxis(V3(1, 1, 1), 2 * kPi / 3);   // a third of a turn cycles the axes
    // A third of a turn the usual way would take X to Y. With the opposite sense it goes to Z.
    ExpectNear(r * V3(1, 0, 0), V3(0, 0, 1), 1e-6f);
    EXPECT_EQ(r.m[3][0], 0);
}

TEST(Matrix4x4, EulerRollsAboutTheZAxisOfTheFirstTwoTurns)
{
    M4 e, xy, z;
    e.SetRotationEuler(V3(0.5f, -0.8f, 0));
    xy.SetRotationXY(0.5f, -0.8f);
    ExpectNear(e, xy, 1e-6f);

    e.SetRotationEuler(V3(0, 0, 1.1f));
    z.SetRotationZ(1.1f);
    ExpectNear(e, z, 1e-6f);

    // The roll keeps the turned Z axis where it is.
    e.SetRotationEuler(V3(0.5f, -0.8f, 2.0f));
    // For a row vector the roll acts first, and a roll about Z leaves +Z alone, so the two other
    // turns alone decide where it ends.
    ExpectNear(e * V3(0, 0, 1), xy * V3(0, 0, 1), 1e-6f);
}

TEST(Matrix4x4, MultiplyRotationAndScaleRowsLeaveTheRestAsTheyShould)
{
    M4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    M4 scaled = m;
    scaled.ScaleRows(V3(2, 3, 4));
    // Only the first three elements of the first three rows are scaled. The fourth column and the
    // translation row stay.
    EXPECT_EQ(scaled, M4(2, 4, 6, 4, 15, 18, 21, 8, 36, 40, 44, 12, 13, 14, 15, 16));

    M4 turn;
    turn.SetRotationZ(kPi);
    // This translation must not reach the result. MultiplyRotation multiplies the 3x3 parts and
    // resets the last row and column to those of the identity, so m loses its own 13, 14, 15 as
    // well.
    turn.m[3][1] = 7;
    m.MultiplyRotation(turn);
    EXPECT_EQ(m.m[3][0], 0);
    EXPECT_EQ(m.m[3][1], 0);
    EXPECT_EQ(m.m[0][3], 0);
    EXPECT_EQ(m.m[3][3], 1);
    EXPECT_NEAR(m.m[0][0], -1, 1e-6f);
    EXPECT_NEAR(m.m[0][1], -2, 1e-6f);
    EXPECT_NEAR(m.m[0][2], 3, 1e-6f);
}

TEST(Matrix4x4, ProjectionsBuiltFromTheZeroMatrix)
{
    M4 p;
    // The second argument is height over width: it multiplies the x scale, giving 0.75 * 1. Depth
    // uses far / (far - near) = 101 / 100 = 1.01, so z = 1 gives 1.01 - 1.01 = 0 and z = 101 gives
    // (102.01 - 1.01) / 101 = 1.
    p.SetPerspectiveFov(kPi / 2, 0.75f, 1, 101);
    EXPECT_NEAR(p.m[0][0], 0.75f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1, 1e-6f);
    EXPECT_FLOAT_EQ(p.m[2][2], 1.01f);
    EXPECT_EQ(p.m[2][3], 1);
    EXPECT_FLOAT_EQ(p.m[3][2], -1.01f);
    EXPECT_EQ(p.m[3][3], 0);
    EXPECT_EQ(p.m[0][1], 0);
    EXPECT_NEAR((p * V3(0, 0, 1)).z, 0, 1e-6f);      // near plane to depth 0
    EXPECT_NEAR((p * V3(0, 0, 101)).z, 1, 1e-6f);    // far plane to depth 1

    M4 o;
    // The first two arguments are half extents: x = 4 lands on 1 and y = -2 on -1. Depth 1 to 5 is
    // mapped to 0 to 1 by 1 / (5 - 1) = 0.25.
    o.SetOrthographic(4, 2, 1, 5);
    EXPECT_EQ(o, M4(0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.25f, 1));
    EXPECT_EQ(o * V3(4, -2, 5), V3(1, -1, 1));
}

TEST(Matrix4x4, LookAtIsLeftHandedAndFindsASubstituteUp)
{
    M4 v;
    v.SetLookAt(V3(0, 0, -5), V3(0, 0, 0), V3(0, 1, 0));
    ExpectNear(v, M4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1), 1e-6f);

    v.SetLookAt(V3(1, 2, 3), V3(4, 6, 3), V3(0, 0, 1));
    // The target is (3, 4, 0) away from the eye, a distance of 5, so it appears at depth 5 on the
    // view axis.
    ExpectNear(v * V3(4, 6, 3), V3(0, 0, 5));                 // the target lies ahead
    ExpectNear(v * V3(1, 2, 4), V3(0, 1, 0));                 // up is up

    struct Case { V3 eye, up; } parallel[] = {
        {V3(0, 10, 0), V3(0, 1, 0)},      // up along the view: (0, 1, 0) is no help, (0, 0, 1) is
        {V3(0, 0, 10), V3(0, 0, 3)},      // up along the view: (0, 1, 0) serves
    };
    for (const Case& c : parallel) {
        v.SetLookAt(c.eye, V3(0, 0, 0), c.up);
        ASSERT_TRUE(AllFinite(v));
        // The view axes stand in the columns, not the rows: right, up and forward are the first,
        // second and third.
        const V3 r(v.m[0][0], v.m[1][0], v.m[2][0]), u(v.m[0][1], v.m[1][1], v.m[2][1]),
            f(v.m[0][2], v.m[1][2], v.m[2][2]);
        EXPECT_NEAR(u.Length(), 1, 1e-6f);
        EXPECT_NEAR(x::Dot(u, f), 0, 1e-6f);
        EXPECT_NEAR(x::Dot(r, u), 0, 1e-6f);
        ExpectNear(v * V3(0, 0, 0), V3(0, 0, 10));
    }

    // Eye and target coincide, so the view direction is zero and normalising it spoils the matrix.
    // The caller has to keep the two apart.
    v.SetLookAt(V3(1, 1, 1), V3(1, 1, 1), V3(0, 1, 0));   // no direction: not tested for
    EXPECT_FALSE(AllFinite(v));
}

} // namespace
