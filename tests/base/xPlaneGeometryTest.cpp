/*
 * Checks the intersections of planes with segments, lines and other planes, first on hand-made
 * cases with exact answers and then on random ones against double precision. A plane is a, b, c,
 * d, and a*x + b*y + c*z + d is the signed distance of a point when the normal has unit length.
 * The tables pin down the edges: ends that touch, near-parallel input, and whether the output is
 * written on failure. The random test compares the segment, line and two-plane functions on shared
 * input, leaving out draws where rounding could change the answer.
 */
#include "base/xPlaneGeometry.h"
#include "tests/support/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using test::ExpectNear;
using V3 = x::Vector3_<float>;

TEST(PlaneGeometry, IsBetweenIncludesBothEndsInEitherOrder)
{
    // There is no tolerance: -0.001 is already outside 0..1. With equal ends only that one value
    // is between.
    struct Case { float value, a, b; bool between; } cases[] = {
        {0.5f, 0, 1, true}, {0.5f, 1, 0, true}, {0, 0, 1, true}, {1, 1, 0, true},
        {-0.001f, 0, 1, false}, {1.001f, 1, 0, false}, {2, 2, 2, true}, {2.5f, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.a << ".." << c.b);
        EXPECT_EQ(x::IsBetween(c.value, c.a, c.b), c.between);
    }
}

TEST(PlaneGeometry, SegmentAndPlaneCases)
{
    // A value that none of the real answers has, so a case can tell an output left alone from one
    // that was written.
    const V3 untouched(-7, -7, -7);
    // The first row is the plane z = 1: the ends lie at distances -1 and 1, so t is 0.5 and the
    // point is (1, 2, 1). A false answer can still write the point: for y = 5 and a segment from y
    // = 0 to 2, t is 2.5 and (0, 5, 0) comes out. Only a near-parallel segment leaves it alone; a
    // change in distance of 0.00009 counts as parallel, 0.0002 does not.
    struct Case {
        const char* name;
        x::Plane plane;
        V3 p0, p1;
        bool hit;
        V3 out;
    } cases[] = {
        {"crosses in the middle", {0, 0, 1, -1}, {0, 0, 0}, {2, 4, 2}, true, {1, 2, 1}},
        {"crosses the other way", {0, 0, 1, -1}, {2, 4, 2}, {0, 0, 0}, true, {1, 2, 1}},
        {"ends exactly on the plane", {1, 0, 0, -3}, {0, 1, 1}, {3, 1, 1}, true, {3, 1, 1}},
        {"starts exactly on the plane", {1, 0, 0, -3}, {3, 5, 1}, {0, 5, 1}, true, {3, 5, 1}},
        {"hit beyond the end is written but refused", {0, 1, 0, -5}, {0, 0, 0}, {0, 2, 0}, false, {0, 5, 0}},
        {"hit before the start", {0, 1, 0, 5}, {0, 0, 0}, {0, 2, 0}, false, {0, -5, 0}},
        {"parallel leaves the point alone", {0, 0, 1, 0}, {0, 0, 1}, {5, 5, 1}, false, untouched},
        {"almost parallel counts as parallel", {0, 0, 1, 0}, {0, 0, 1}, {1, 0, 1.00009f}, false, untouched},
        {"just steep enough", {0, 0, 1, 0}, {0, 0, 1}, {1, 0, 1.0002f}, false, {-5000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V3 out = untouched;
        EXPECT_EQ(x::IntersectSegmentPlane(out, c.plane, c.p0, c.p1), c.hit);
        // The steep row divides by a tiny difference: as a float, 1.0002 - 1 is about 0.00020003,
        // which moves x from -5000 to about -4999.2. The small tolerance would reject that.
        ExpectNear(out, c.out, std::fabs(c.out.x) > 100 ? 1.0f : 1e-5f);
        // The overload that takes a Segment must give the same answer and the same point as the
        // one with two ends, also when it refuses.
        V3 fromRecord = untouched;
        EXPECT_EQ(x::IntersectSegmentPlane(fromRecord, c.plane, x::Segment{c.p0, c.p1}), c.hit);
        EXPECT_EQ(fromRecord, out);
    }
}

TEST(PlaneGeometry, LineOfTwoPlanesCases)
{
    // The direction is the cross product of the normals, p first, and is not normalised: (1, 1, 0)
    // x (0, 1, 1) is (1, -1, 1). Swapping the planes would turn it round.
    struct Case {
        const char* name;
        x::Plane p, q;
        bool found;
        V3 direction;
    } cases[] = {
        {"x = 1 and y = 2", {1, 0, 0, -1}, {0, 1, 0, -2}, true, {0, 0, 1}},
        {"tilted planes", {1, 1, 0, -2}, {0, 1, 1, -3}, true, {1, -1, 1}},
        {"parallel planes", {0, 0, 1, -1}, {0, 0, 2, 5}, false, {}},
        {"the same plane", {1, 2, 3, 4}, {1, 2, 3, 4}, false, {}},
        // The line runs parallel to z = 0, so it has no point there.
        {"z = 3 and x = 1", {0, 0, 1, -3}, {1, 0, 0, -1}, true, {0, 1, 0}},
        {"z = 3 and y = -2", {0, 0, 1, -3}, {0, 1, 0, 2}, true, {-1, 0, 0}},
        {"a line in z = 0 itself", {0, 0, 1, 0}, {1, 1, 0, -4}, true, {-1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::Line line;
        ASSERT_EQ(x::IntersectPlanes(line, c.p, c.q), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(line.direction, c.direction);
        // A point sought at z = 0 needs a division by direction.z, which is 0 in the last three
        // rows; infinity or NaN would show here.
        EXPECT_TRUE(std::isfinite(line.point.x) && std::isfinite(line.point.y) && std::isfinite(line.point.z));
        // Many points are right for one line, so the test asks only for distance 0 to both planes.
        EXPECT_NEAR(c.p.Distance(line.point), 0, 1e-5f);
        EXPECT_NEAR(c.q.Distance(line.point), 0, 1e-5f);
    }

    x::Line line;
    ASSERT_TRUE(x::IntersectPlanes(line, {1, 0, 0, -1}, {0, 1, 0, -2}));
    EXPECT_EQ(line.point, V3(1, 2, 0));
    // Without a point at z = 0 the point lies where the direction's largest component is 0.
    ASSERT_TRUE(x::IntersectPlanes(line, {0, 0, 1, -3}, {1, 0, 0, -1}));
    // The direction is (0, 1, 0), so y is set to 0 and the planes give x = 1 and z = 3.
    EXPECT_EQ(line.point, V3(1, 0, 3));
}

TEST(PlaneGeometry, LineAndPlaneCases)
{
    const V3 untouched(-7, -7, -7);
    // A line has no ends, so a hit behind its point counts: from z = 5 with direction z = 2, t is
    // -1.5 and z becomes 2. A point already within the tolerance is returned as it is, at 2.00005
    // and not moved to 2, even with a zero or parallel direction; that check therefore has to come
    // before the parallel one.
    struct Case {
        const char* name;
        x::Plane plane;
        x::Line line;
        bool hit;
        V3 out;
    } cases[] = {
        {"ahead of the point", {0, 0, 1, -2}, {{1, 1, 0}, {0, 0, 1}}, true, {1, 1, 2}},
        {"behind the point", {0, 0, 1, -2}, {{1, 1, 5}, {0, 0, 2}}, true, {1, 1, 2}},
        {"slanted", {1, 0, 0, 0}, {{2, 0, 0}, {-1, 1, 0}}, true, {0, 2, 0}},
        {"point within the tolerance, any direction", {0, 0, 1, -2}, {{3, 4, 2.00005f}, {0, 0, 0}}, true, {3, 4, 2.00005f}},
        {"point on the plane, parallel direction", {0, 0, 1, -2}, {{3, 4, 2}, {1, 0, 0}}, true, {3, 4, 2}},
        {"parallel and off the plane", {0, 0, 1, -2}, {{0, 0, 0}, {1, 1, 0}}, false, untouched},
        {"almost parallel", {0, 0, 1, -2}, {{0, 0, 0}, {1, 0, 0.0001f}}, false, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V3 out = untouched;
        EXPECT_EQ(x::IntersectLinePlane(out, c.plane, c.line), c.hit);
        ExpectNear(out, c.out);
    }
}

// Random planes and segments against the same formulas in double precision; cases that
// come close to a decision's threshold are left out, since there the two may differ.
TEST(PlaneGeometry, RandomCasesAgreeWithDoublePrecision)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    // The three calls may run in any order, so another compiler may build other vectors from the
    // same seed.
    auto vector = [&] { return V3(coordinate(random), coordinate(random), coordinate(random)); };
    // With a unit normal, d and the limits on den below are true distances.
    auto plane = [&] {
        V3 n = vector();
        n.Normalize();
        return x::Plane(n.x, n.y, n.z, coordinate(random));
    };
    int segmentsCompared = 0, planesCompared = 0, linesCompared = 0;
    for (int i = 0; i < 2000; ++i) {
        const x::Plane pl = plane();
        const V3 p0 = vector(), p1 = vector();
        // Widened before the subtraction, so the reference carries no rounding from float.
        const double d[3] = {double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z};
        const double den = pl.a * d[0] + pl.b * d[1] + pl.c * d[2];
        // The distance of p0 divided by its change along the segment. den may be close to 0 here;
        // t is used only after den has passed its limit below.
        const double t = -(pl.a * double(p0.x) + pl.b * double(p0.y) + pl.c * double(p0.z) + pl.d) / den;
        const bool clearOfEnds = std::fabs(t) > 0.001 && std::fabs(t - 1) > 0.001;
        const bool noFlatAxis = std::fabs(d[0]) > 0.05 && std::fabs(d[1]) > 0.05 && std::fabs(d[2]) > 0.05;
        // The limits on den and t keep the point from lying far off, where small float errors
        // would grow past the tolerance of 1e-2.
        if (std::fabs(den) > 0.1 && std::fabs(t) < 10 && clearOfEnds && noFlatAxis) {
            ++segmentsCompared;
            V3 out;
            const bool hit = x::IntersectSegmentPlane(out, pl, p0, p1);
            EXPECT_EQ(hit, t >= 0 && t <= 1) << "case " << i;
            ExpectNear(out, V3(float(p0.x + t * d[0]), float(p0.y + t * d[1]), float(p0.z + t * d[2])), 1e-2f);

            // The direction keeps the length of the segment, so both functions should reach the
            // same point. The line has to hit even where the segment was refused, and out is
            // written in that case too.
            const x::Line line{p0, p1 - p0};
            V3 onLine;
            ASSERT_TRUE(x::IntersectLinePlane(onLine, pl, line));
            ++linesCompared;
            ExpectNear(onLine, out, 1e-2f);
        }

        const x::Plane q = plane();
        x::Line common;
        const bool found = x::IntersectPlanes(common, pl, q);
        const double cross[3] = {double(pl.b) * q.c - double(pl.c) * q.b, double(pl.c) * q.a - double(pl.a) * q.c,
                                 double(pl.a) * q.b - double(pl.b) * q.a};
        // Nothing filters out near-parallel pairs, so each of the 2000 draws has to give a line.
        ASSERT_TRUE(found);
        EXPECT_NEAR(common.direction.x, cross[0], 1e-5);
        EXPECT_NEAR(common.direction.y, cross[1], 1e-5);
        EXPECT_NEAR(common.direction.z, cross[2], 1e-5);
        if (std::fabs(cross[2]) > 0.05) {
            ++planesCompared;
            // The two plane equations with z = 0, solved by determinants. For x = 1 and y = 2, D
            // is 1, px is (0 * -2 - 1 * -1) / 1 = 1 and py is 2. A small D would magnify the float
            // errors, hence the limit above.
            const double D = cross[2];
            const double px = (double(pl.b) * q.d - double(q.b) * pl.d) / D;
            const double py = (double(pl.d) * q.a - double(q.d) * pl.a) / D;
            ExpectNear(common.point, V3(float(px), float(py), 0), 1e-2f);
        }
    }
    // The filters could drop nearly everything and the test would still pass; these counts prevent
    // that.
    EXPECT_GT(segmentsCompared, 1000);
    EXPECT_GT(linesCompared, 1000);
    EXPECT_GT(planesCompared, 1000);
}

} // namespace
