/*
 * Checks a spline that behaves as a polyline: straight segments join the points, and the parameter
 * is the distance travelled from the first one. SetPoints builds the list of parameters, and the
 * point and direction queries blend between neighbouring entries. With fewer than two points they
 * fall back to the origin and to the direction +x.
 */
#include "game/physics/zoSpline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zo::SplinePoint;

void ExpectPoint(const SplinePoint& p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

struct BentSpline : testing::Test {
    BentSpline() { spline.SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}); }
    zo::Spline spline;
};

TEST_F(BentSpline, ParametersAreDistancesAlongTheLine)
{
    EXPECT_EQ(spline.GetParameters(), (std::vector<float>{0, 1, 3}));
    EXPECT_FLOAT_EQ(spline.m_fLength, 0.0f);   // the setter leaves the length alone
    EXPECT_FLOAT_EQ(spline.m_fEpsilon, 0.0001f);
}

TEST_F(BentSpline, PointsBlendAndExtendBeyondTheEnds)
{
    ExpectPoint(spline.GetPoint(2), 1, 1, 0);
    ExpectPoint(spline.GetPoint(-1), -1, 0, 0);
    ExpectPoint(spline.GetPoint(4), 1, 3, 0);
    ExpectPoint(spline.GetPoint(0.25f), 0.25f, 0, 0);
}

TEST_F(BentSpline, DirectionsTurnFromThePreviousSegment)
{
    ExpectPoint(spline.GetDirection(1), 1, 0, 0);
    // Parameter 2 is halfway along the second segment, so the direction takes half of each
    // segment's vector: 0.5 · (1, 0, 0) + 0.5 · (0, 2, 0) = (0.5, 1, 0), of length √1.25.
    const float k = 1.0f / std::sqrt(1.25f);
    ExpectPoint(spline.GetDirection(2), 0.5f * k, k, 0);
    ExpectPoint(spline.GetDirection(3), 0, 1, 0);
    SplinePoint at;
    ExpectPoint(spline.GetPointAndDirection(2, at), 0.5f * k, k, 0);
    ExpectPoint(at, 1, 1, 0);
}

TEST(Spline, DegenerateLines)
{
    zo::Spline s;
    ExpectPoint(s.GetPoint(1), 0, 0, 0);
    ExpectPoint(s.GetDirection(1), 1, 0, 0);
    s.SetPoints({{3, 4, 5}});
    ExpectPoint(s.GetPoint(0), 0, 0, 0);
    ExpectPoint(s.GetDirection(0), 1, 0, 0);
    SplinePoint at{9, 9, 9};
    ExpectPoint(s.GetPointAndDirection(0, at), 1, 0, 0);
    ExpectPoint(at, 0, 0, 0);

    // Two equal neighbours: their segment gives its first point.
    s.SetPoints({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    // The parameters are 0, 2, 2, 3, so the middle segment has no length to divide by.
    ExpectPoint(s.GetPoint(2.0f), 2, 0, 0);
    EXPECT_TRUE(std::isfinite(s.GetDirection(2.0f).x));

    s.SetPoints({});
    EXPECT_TRUE(s.GetPoints().empty());
    EXPECT_TRUE(s.GetParameters().empty());
}

} // namespace
