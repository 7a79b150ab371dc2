/*
 * Checks the spline as a line of points looked up by distance from its start: values inside, at
 * and beyond the ends, lists too short for a segment, transformation, and the binary record. The
 * fixture gives its tests one bent line, and the free tests build their own. The record tests go
 * through a memory stream in both directions, so they pin the field order and the rebuilding of
 * the parameters together.
 */
#include "engine/spline/zoSpline.h"

#include "base/xMatrix.h"
#include "base/xMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SplinePoint = zo::Spline::Point;

void ExpectPoint(const SplinePoint& p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

struct BentSpline : testing::Test {
    // Segments of length 1 and 2 with the corner at distance 1, hence the parameters 0, 1 and 3:
    // running sums, not indices.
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
    const float k = 1.0f / std::sqrt(1.25f);
    // Distance 2 is halfway along the second segment. Mixing the differences (1, 0, 0) and (0, 2,
    // 0) equally gives (0.5, 1, 0), of length sqrt(1.25); unit vectors mixed instead would give
    // equal x and y.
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
    // A single point makes no segment, so the answers are those of an empty line, not (3, 4, 5).
    ExpectPoint(s.GetPoint(0), 0, 0, 0);
    ExpectPoint(s.GetDirection(0), 1, 0, 0);
    // The nines show that the output point is overwritten even when there is no segment.
    SplinePoint at{9, 9, 9};
    ExpectPoint(s.GetPointAndDirection(0, at), 1, 0, 0);
    ExpectPoint(at, 0, 0, 0);

    // Two equal neighbours: their segment gives its first point.
    s.SetPoints({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    ExpectPoint(s.GetPoint(2.0f), 2, 0, 0);
    // The parameters are 0, 2, 2, 3; dividing by the zero-length segment would give a NaN here.
    EXPECT_TRUE(std::isfinite(s.GetDirection(2.0f).x));

    s.SetPoints({});
    EXPECT_TRUE(s.GetPoints().empty());
    EXPECT_TRUE(s.GetParameters().empty());
}

TEST(Spline, TransformMovesThePointsOnly)
{
    zo::Spline s;
    s.SetPoints({{0, 0, 0}, {1, 0, 0}});
    s.m_fLength = 1.0f;
    x::Matrix4x4 m;
    // Only two cells are set, so (1, 0, 0) becoming (3, 0, 3) relies on a new matrix being the
    // identity.
    m.m[3][0] = 2.0f;   // translation by (2, 0, 3) in the last row
    m.m[3][2] = 3.0f;
    s.Transform(m);
    ExpectPoint(s.GetPoints()[1], 3, 0, 3);
    EXPECT_EQ(s.GetParameters(), (std::vector<float>{0, 1}));
    EXPECT_FLOAT_EQ(s.m_fLength, 1.0f);
}

TEST(Spline, BinaryFormRoundTripAndLayout)
{
    zo::Spline s;
    // The points differ by (3, 4, 0), so the second parameter is 5 and distance 2.5 lies at their
    // midpoint.
    s.SetPoints({{1, 2, 3}, {4, 6, 3}});
    s.m_fEpsilon = 0.002f;
    s.m_fLength = 5.0f;
    x::mStream out;
    s.Write(out);
    ASSERT_EQ(out.size, 4u + 4u + 4u + 2u * 12u);
    const uint8_t count[4] = {out.buffer[8], out.buffer[9], out.buffer[10], out.buffer[11]};
    EXPECT_EQ(count[0], 2);
    EXPECT_EQ(count[1] | count[2] | count[3], 0);

    x::mStream in(out.buffer, out.size, true);
    zo::Spline t;
    t.Read(in);
    EXPECT_FLOAT_EQ(t.m_fEpsilon, 0.002f);
    EXPECT_FLOAT_EQ(t.m_fLength, 5.0f);
    EXPECT_EQ(t.GetPoints(), s.GetPoints());
    // The parameters are rebuilt from the points read, so the lookups work at once.
    EXPECT_EQ(t.GetParameters(), (std::vector<float>{0, 5}));
    ExpectPoint(t.GetPoint(2.5f), 2.5f, 4, 3);
}

TEST(Spline, ReadBoundsTheCountByTheBytesLeft)
{
    const struct { int32_t count; size_t points; size_t expected; } cases[] = {
        {1000000000, 2, 2},   // a claim far beyond the data: only what is there
        {3, 2, 2},            // a short body ends the list at the end of the data
        {-5, 2, 0},
        {0, 1, 0},
        {1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        x::mStream body;
        body << 0.0001f << 1.0f << c.count;
        for (size_t i = 0; i < c.points; ++i)
            body << 1.0f << 2.0f << 3.0f;
        // Writing left the position at the end; the read must start at the header.
        body.position = 0;
        zo::Spline s;
        s.Read(body);
        EXPECT_EQ(s.GetPoints().size(), c.expected);
        EXPECT_EQ(s.GetParameters().size(), c.expected);
    }
}

} // namespace
