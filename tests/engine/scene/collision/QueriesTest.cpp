/*
 * Checks the queries that return a distance or a contact: casting a segment against a box,
 * sweeping a sphere, ray tests and closest points. Several of them take a limit or a segment that
 * they shorten on a hit and leave alone on a miss, so the tests check that value as well as the
 * result. Segments need their derived fields updated after their ends are set, which MakeSegment
 * does. Closest points on triangles are checked first on worked cases and then against a
 * double-precision reference.
 */
#include "engine/scene/collision/ceQueries.h"
#include "tests/engine/scene/collision/CollisionFixtures.h"

#include <gtest/gtest.h>

namespace {

using coltest::MakeBox;
using coltest::MakeTriangle;
using coltest::V3;

// Update must come last, because length, direction and bounds are derived from the ends and the
// radius.
ce::Segment MakeSegment(V3 start, V3 end, float radius = 0)
{
    ce::Segment s;
    s.start = start, s.end = end, s.radius = radius;
    s.Update();
    return s;
}

TEST(Segment, UpdateAndDominantAxis)
{
    // The ends are only about 0.007 apart, which counts as length 0. The direction then stays
    // equal to the raw delta instead of being divided by a tiny length. The bounds still include
    // the radius: 1 - 0.5 = 0.5 and 1.005 + 0.5 = 1.505.
    ce::Segment s = MakeSegment({1, 1, 1}, {1.005f, 1, 1.005f}, 0.5f);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.direction, s.delta);
    EXPECT_FLOAT_EQ(s.bounds.min.x, 0.5f);
    EXPECT_FLOAT_EQ(s.bounds.max.z, 1.505f);
    // The delta becomes (3, 4, 0) with length 5, so direction.y is 4 / 5 and y dominates.
    // UpdateAxis has to renew length and direction too, not just the axis.
    s.end = {4, 5, 1};
    s.UpdateAxis();
    EXPECT_FLOAT_EQ(s.length, 5);
    EXPECT_FLOAT_EQ(s.direction.y, 0.8f);
    EXPECT_EQ(s.dominantAxis, 1);
    s.end = {3, 3, 1};   // a tie keeps the lower axis
    s.UpdateAxis();
    EXPECT_EQ(s.dominantAxis, 0);
    // The delta is (2, 2, -3): the axis is chosen by magnitude, so a negative component can win.
    s.end = {3, 3, -2};
    s.UpdateAxis();
    EXPECT_EQ(s.dominantAxis, 2);
}

TEST(CastSegmentBox, ClipsAtTheFirstContact)
{
    struct Case {
        const char* name;
        V3 start, end;
        float radius;
        bool hit;
        V3 clippedEnd;
    } cases[] = {
        {"through the box", {-5, 0, 0}, {5, 0, 0}, 0, true, {-1, 0, 0}},
        {"thick, enters earlier", {-5, 0, 0}, {5, 0, 0}, 0.5f, true, {-1.5f, 0, 0}},
        {"start inside, crossing every slab", {0, 0, 0}, {5, 4, 3}, 0, false, {}},
        {"start inside, along one axis", {0, 0, 0}, {5, 0, 0}, 0, true, {0, 0, 0}},
        {"reaches the box only after its end", {-5, 0, 0}, {-2, 0, 0}, 0, false, {}},
        {"thick, beside within the radius", {-5, 1.4f, 0}, {5, 1.4f, 0}, 0.5f, true, {-1.5f, 1.4f, 0}},
        {"thick, beside beyond the radius", {-5, 1.6f, 0}, {5, 1.6f, 0}, 0.5f, false, {}},
    };
    // A radius acts as if the box were grown by it: with 0.5 the face at x = -1 is met at -1.5,
    // and a segment at y = 1.4 passes within 1 + 0.5 while one at 1.6 does not.
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    for (const Case& c : cases) {
        ce::Segment s = MakeSegment(c.start, c.end, c.radius);
        x::H<ce::Object> hit;
        EXPECT_EQ(ce::CastSegmentBox(s, *box, &hit, 0), c.hit) << c.name;
        // A hit pulls the end back to the contact, renews the length to match and stores the box
        // in the handle. A miss must leave both end and handle as they were, so that a caller can
        // try one box after another with the same segment.
        if (c.hit) {
            EXPECT_NEAR(s.end.x, c.clippedEnd.x, 1e-5) << c.name;
            EXPECT_NEAR(s.end.y, c.clippedEnd.y, 1e-5) << c.name;
            EXPECT_EQ(hit.GetPtr(), box.GetPtr()) << c.name;
            EXPECT_NEAR(s.length, (s.end - s.start).Length(), 1e-5) << c.name;
        } else {
            EXPECT_EQ(s.end, c.end) << c.name;
            EXPECT_EQ(hit.GetPtr(), nullptr) << c.name;
        }
    }
}

TEST(CastSegmentBox, BoxesWithoutResolveAreNeverHitAndMovingBoxesMeetEarlier)
{
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    box->needResolve = false;
    ce::Segment s = MakeSegment({-5, 0, 0}, {5, 0, 0});
    EXPECT_FALSE(ce::CastSegmentBox(s, *box, nullptr, 0));

    // The box comes towards the start at 5 a second: over a frame of 1 it meets the
    // segment at a third of the way.
    const auto moving = MakeBox({0, 0, 0}, {1, 1, 1});
    moving->velocity = {-5, 0, 0};
    // The velocity is set after MakeBox, so the box is refreshed before the cast uses it.
    moving->UpdateData();
    ce::Segment t = MakeSegment({-5, 0, 0}, {5, 0, 0});
    ASSERT_TRUE(ce::CastSegmentBox(t, *moving, nullptr, 1));
    // Seen from the box, the segment covers 10 + 5 = 15 units, and the face is 4 away at the
    // start. Contact comes at 4 / 15 of the frame, at x = -2.333, where the face has also arrived:
    // -1 - 5 * 4 / 15.
    EXPECT_NEAR(t.end.x, -5 + 10 * (4.0f / 15), 1e-5);
}

TEST(SweepSphereBounds, CullsOnlyWhatCannotBeReached)
{
    const x::Box_<float> box({0, 0, 0}, {2, 2, 2});
    // The second argument is the whole travel, not a unit direction. From x = -3 a travel of 4
    // takes the sphere's front to 1.5, inside the box; a travel of 2 takes it only to -0.5.
    EXPECT_TRUE(ce::SweepSphereBounds({{-3, 1, 1}, 0.5f}, {4, 0, 0}, box));
    EXPECT_FALSE(ce::SweepSphereBounds({{-3, 1, 1}, 0.5f}, {2, 0, 0}, box));
    // This test may let through a box that is never touched, so a pass means only that a closer
    // test is needed.
    EXPECT_TRUE(ce::SweepSphereBounds({{5, 5, 5}, 0.5f}, {4, 4, 4}, box)) << "a box behind the start passes";
    EXPECT_FALSE(ce::SweepSphereBounds({{-3, 2.6f, 1}, 0.5f}, {4, 0, 0}, box)) << "parallel beside it";
    EXPECT_TRUE(ce::SweepSphereBounds({{-3, 2.4f, 1}, 0.5f}, {4, 0, 0}, box));
}

TEST(SweepSphereTriangle, FaceEdgeParallelAndLimit)
{
    // The floor triangle y = 0 over x, z in [0, 4].
    const ce::Triangle floor = MakeTriangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0});
    const V3 down{0, -1, 0};
    struct Case {
        const char* name;
        V3 centre, direction;
        float limit;
        bool hit;
        float distance;
    } cases[] = {
        {"falls onto the face", {1, 3, 1}, down, 10, true, 2},
        {"from below onto the face", {1, -3, 1}, {0, 1, 0}, 10, true, 2},
        {"moves parallel to the plane", {1, 0.5f, 1}, {1, 0, 0}, 10, false, 0},
        {"contact exactly at the limit", {1, 3, 1}, down, 2, false, 0},
        {"contact beyond the limit", {1, 3, 1}, down, 1.5f, false, 0},
        // Beside the edge x = 0 by 0.6: the sphere meets the edge point (0, 0, 1) where
        // its surface reaches it, 3 - 0.8 down.
        {"meets the edge", {-0.6f, 3, 1}, down, 10, true, 2.2f},
        {"passes the edge", {-1.1f, 3, 1}, down, 10, false, 0},
    };
    for (const Case& c : cases) {
        // The limit goes in as the longest distance allowed and is replaced by the contact
        // distance on a hit. The sphere has radius 1, so from height 3 it lands after 2, and a
        // limit of exactly 2 already rejects it.
        float limit = c.limit;
        EXPECT_EQ(ce::SweepSphereTriangle({c.centre, 1}, c.direction, floor, limit), c.hit) << c.name;
        EXPECT_NEAR(limit, c.hit ? c.distance : c.limit, 1e-5) << c.name;
    }
}

TEST(RayTriangleAndSphere, SignTestsAndDistances)
{
    const V3 v0{0, 0, 0}, e0{1, 0, 0}, e1{0, 1, 0};
    EXPECT_TRUE(ce::RayHitsTriangle({0.2f, 0.2f, 1}, {0, 0, -1}, v0, e0, e1));
    // The test works on the whole line through the origin, so a caller that cares about direction
    // must check the distance separately.
    EXPECT_TRUE(ce::RayHitsTriangle({0.2f, 0.2f, 1}, {0, 0, 1}, v0, e0, e1)) << "behind counts";
    EXPECT_FALSE(ce::RayHitsTriangle({0.8f, 0.8f, 1}, {0, 0, -1}, v0, e0, e1));
    EXPECT_FALSE(ce::RayHitsTriangle({0.2f, 0.2f, 1}, {1, 0, 0}, v0, e0, e1)) << "parallel";

    // The centre is 5 away and the radius 1, so the near surface is at 4. Passing 2 beside the
    // centre misses and returns -1, and a start inside the sphere also gives a negative value, so
    // a result below zero means no entry ahead.
    EXPECT_FLOAT_EQ(ce::RaySphereDistance({0, 0, 0}, {1, 0, 0}, {5, 0, 0}, 1), 4);
    EXPECT_EQ(ce::RaySphereDistance({0, 0, 0}, {1, 0, 0}, {5, 2, 0}, 1), -1);
    EXPECT_LT(ce::RaySphereDistance({5, 0, 0}, {1, 0, 0}, ce::Sphere{{5, 0, 0}, 1}), 0);
}

TEST(ClosestPoint, OnSegmentsAndEdges)
{
    EXPECT_EQ(ce::ClosestPointOnSegment({-1, 1, 0}, {0, 0, 0}, {2, 0, 0}), (V3{0, 0, 0}));
    EXPECT_EQ(ce::ClosestPointOnSegment({3, 1, 0}, {0, 0, 0}, {2, 0, 0}), (V3{2, 0, 0}));
    EXPECT_EQ(ce::ClosestPointOnSegment({1, 1, 0}, {0, 0, 0}, {2, 0, 0}), (V3{1, 0, 0}));
    // Both ends coincide, so there is no length to divide by and the shared point must come back.
    EXPECT_EQ(ce::ClosestPointOnSegment({1, 1, 0}, {3, 3, 3}, {3, 3, 3}), (V3{3, 3, 3})) << "a point";
    EXPECT_EQ(ce::ClosestPointOnTriangleEdges({1, -1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}), (V3{1, 0, 0}));
    EXPECT_NEAR((ce::ClosestPointOnTriangleEdges({2, 2, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}) - V3{1, 1, 0}).Length(), 0, 1e-6);
}

TEST(ClosestPoint, OnTrianglesWhereverTheOriginIs)
{
    struct Case {
        const char* name;
        V3 a, b, c, p, expected;
        float distance;
    } cases[] = {
        {"above the face", {1, 1, 1}, {5, 1, 1}, {1, 5, 1}, {2, 2, 4}, {2, 2, 1}, 3},
        // A floor through the origin: its face is measured like any other.
        {"floor through the origin", {-4, 0, -4}, {-4, 0, 4}, {4, 0, 0}, {0, 2, 0}, {0, 0, 0}, 2},
        {"beyond a vertex", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-1, -1, 0}, {0, 0, 0}, 1.41421356f},
        {"beside an edge", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, -1, 1}, {1, 0, 0}, 1.41421356f},
        {"beyond the hypotenuse", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {1, 1, 0}, 1.41421356f},
        {"degenerate, a line", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, 1},
    };
    // The function returns the distance and writes the point. In the case beside an edge the
    // nearest point is (1, 0, 0), one unit away in both y and z, giving sqrt(2). The degenerate
    // triangle has no usable normal, so its edges must supply the answer.
    for (const Case& c : cases) {
        V3 out;
        const float distance = ce::ClosestPointOnTriangle(MakeTriangle(c.a, c.b, c.c), c.p, out);
        EXPECT_NEAR(distance, c.distance, 1e-5) << c.name;
        EXPECT_NEAR((out - c.expected).Length(), 0, 1e-5) << c.name;
    }
}

TEST(ClosestPoint, RandomTrianglesAgreeWithTheReference)
{
    coltest::Shapes shapes;
    for (int i = 0; i < 5000; ++i) {
        // One triangle in about four lies in the plane z = 0, which passes through the origin, so
        // that position is also covered with random shapes.
        const ce::Triangle t = shapes.OneIn(4) ? shapes.TriangleAtZ(0) : shapes.Triangle();
        const V3 p = shapes.Point(4);
        V3 out;
        const float distance = ce::ClosestPointOnTriangle(t, p, out);
        const test::D3 expected = test::ClosestOnTriangle(coltest::Oracle(t), coltest::D(p));
        const double reference = test::Distance(expected, coltest::D(p));
        // The tolerance is absolute for small distances and grows with large ones, in line with
        // single-precision rounding.
        ASSERT_NEAR(distance, reference, 1e-3 * (1 + reference)) << "triangle " << i;
        // The written point is measured again from p, so a correct distance paired with a point at
        // some other distance still fails.
        ASSERT_NEAR(test::Distance(coltest::D(out), coltest::D(p)), reference, 1e-3 * (1 + reference)) << i;
    }
}

} // namespace
