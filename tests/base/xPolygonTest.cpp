/*
 * Tests whether points lie in a flat convex polygon and how a plane clips a polygon held as a
 * linked list of pooled vertices. Both functions get a table of edge cases and then random
 * polygons compared with a reference computed in double precision. For clipping, a small owner
 * class turns a list of points into a chain, lends its head to the clip and frees whatever is
 * left. The last test also counts pool chunks before and after, so every chain has to be freed
 * before that final check.
 */
#include "base/xPolygon.h"

#include "base/xFixedPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using V2 = x::Vector2_<float>;
using V3 = x::Vector3_<float>;

// A polygon built from a list and freed with the test.
class Polygon {
public:
    explicit Polygon(const std::vector<V3>& points)
    {
        // Each new vertex goes in front of the chain, so walking from the back leaves the chain in
        // the order of the list.
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            head_ = x::NewPolygonVertex(*it, head_);
    }
    // The chain may have shrunk, grown or become empty by now, so the free starts from the current
    // head; one object must be the only owner of its chain.
    ~Polygon() { x::FreePolygon(head_); }

    // A reference to the pointer, because the clip may remove the first vertex or empty the list,
    // and the destructor has to see the new head.
    x::PolygonVertex*& Head() { return head_; }
    std::vector<V3> Points() const
    {
        std::vector<V3> points;
        for (const x::PolygonVertex* v = head_; v; v = v->next)
            points.push_back(v->Position());
        return points;
    }

private:
    x::PolygonVertex* head_ = nullptr;
};

void ExpectSamePoints(const std::vector<V3>& actual, const std::vector<V3>& expected, float tolerance)
{
    // Stops before the loop could read past the shorter list. It leaves only this helper, so the
    // calling test goes on. The order and the first vertex have to agree as well, not just the set
    // of points.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance);
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance);
        EXPECT_NEAR(actual[i].z, expected[i].z, tolerance);
    }
}

TEST(ConvexPolygon, PointCasesInEitherWinding)
{
    const std::vector<V2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<V2> clockwise(square.rbegin(), square.rend());
    const std::vector<V2> triangle = {{0, 0}, {4, 0}, {0, 4}};
    // Points to the polygon so that cases can share one. The tolerance lies between 0.00005, which
    // still counts as inside, and 0.001, which does not.
    struct Case {
        const std::vector<V2>* polygon;
        V2 point;
        bool inside;
    } cases[] = {
        {&square, {0.5f, 0.5f}, true},
        {&square, {1.00005f, 0.5f}, true},   // on the edge within the tolerance
        {&square, {1.001f, 0.5f}, false},
        {&square, {0, 0}, true},
        {&square, {1, 1}, true},
        {&square, {-0.5f, 0.5f}, false},
        {&square, {0.5f, 1.5f}, false},
        {&triangle, {1, 1}, true},
        {&triangle, {2, 2}, true},           // on the slanted edge
        {&triangle, {2.1f, 2.1f}, false},
        {&triangle, {-0.1f, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(x::IsPointInConvexPolygon(*c.polygon, c.point), c.inside);
        // Each case runs again with the corners reversed: the answer must not depend on which side
        // of an edge is called the inner one.
        const std::vector<V2> reversed(c.polygon->rbegin(), c.polygon->rend());
        EXPECT_EQ(x::IsPointInConvexPolygon(reversed, c.point), c.inside);
    }
    for (const V2& p : {V2(1.00005f, 0.5f), V2(1.001f, 0.5f), V2(0.25f, 0.75f)})
        EXPECT_EQ(x::IsPointInConvexPolygon(clockwise, p), x::IsPointInConvexPolygon(square, p));
    // No corners enclose nothing, so even the origin is outside.
    EXPECT_FALSE(x::IsPointInConvexPolygon({}, {0, 0}));
}

TEST(ConvexPolygon, RandomPolygonsAgreeWithDoublePrecision)
{
    std::mt19937 random(777);
    std::uniform_real_distribution<float> unit(0, 1);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        // Gives 3 to 8 corners. They sit at equal angles on a circle, which makes the polygon
        // convex without a check.
        const int count = 3 + int(unit(random) * 6);
        const float cx = unit(random) * 20 - 10, cy = unit(random) * 20 - 10;
        const float radius = 0.5f + unit(random) * 5, turn = unit(random) * 6.283f;
        const bool reverse = unit(random) < 0.5f;
        std::vector<V2> polygon;
        for (int k = 0; k < count; ++k) {
            const float angle = turn + (reverse ? -1.0f : 1.0f) * 6.2831853f * float(k) / float(count);
            polygon.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        }
        for (int j = 0; j < 20; ++j) {
            // The points fill a square reaching 1.3 radii from the centre each way, so both inside
            // and outside turn up.
            const V2 p(cx + (unit(random) * 2 - 1) * radius * 1.3f, cy + (unit(random) * 2 - 1) * radius * 1.3f);
            // The reference: the point's signed distance to every edge line.
            bool inside = true, nearEdge = false;
            for (int k = 0; k < count; ++k) {
                const V2& a = polygon[size_t(k)];
                // The remainder joins the last corner to the first; without it the closing edge
                // would be missing.
                const V2& b = polygon[size_t((k + 1) % count)];
                const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
                // The cross product of the edge and the vector to the point, divided by the edge
                // length, is the distance from the edge line, positive on its left.
                // Counterclockwise corners have the inside on the left; for the reversed order the
                // sign is turned below.
                const double side = (ex * (double(p.y) - a.y) - ey * (double(p.x) - a.x)) / std::hypot(ex, ey);
                const double inward = reverse ? -side : side;
                // Measured to the whole edge line, so a point far from the edge but close to its
                // extension is skipped too.
                nearEdge = nearEdge || std::fabs(inward) < 1e-3;
                inside = inside && inward > 0;
            }
            if (nearEdge)
                continue;
            ++compared;
            EXPECT_EQ(x::IsPointInConvexPolygon(polygon, p), inside) << "polygon " << i << " point " << j;
        }
    }
    // Of 6000 points drawn, more than 5000 have to survive the skip.
    EXPECT_GT(compared, 5000);
}

TEST(ClipPolygon, Cases)
{
    const x::Plane xBelowOne(1, 0, 0, -1);   // in front where x > 1
    // The answer is -1 for behind, 1 for in front with the list emptied, and 0 for a cut or for
    // fewer than three vertices. In the first cut row (2, 0, 0) goes and its two edges leave (1,
    // 0, 0) and (1, 1, 0) in its place. An answer of -1 does not mean an unchanged list: the row
    // with a vertex on the plane grows from three vertices to five.
    struct Case {
        const char* name;
        std::vector<V3> polygon;
        int answer;
        std::vector<V3> left;
    } cases[] = {
        {"wholly behind", {{0, 0, 0}, {0.5f, 0, 0}, {0, 1, 0}}, -1, {{0, 0, 0}, {0.5f, 0, 0}, {0, 1, 0}}},
        {"wholly in front", {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, 1, {}},
        {"cut, one vertex in front", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 2, 0}}},
        {"cut, two vertices in front", {{2, 0, 0}, {2, 2, 0}, {0, 1, 0}}, 0, {{1, 1.5f, 0}, {0, 1, 0}, {1, 0.5f, 0}}},
        {"cut square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 0, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}},
        // An edge that ends on the plane counts as cut there, so that vertex is doubled.
        {"vertex on the plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, -1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"one vertex", {{3, 3, 3}}, 0, {{3, 3, 3}}},
        {"two vertices in front", {{3, 0, 0}, {4, 0, 0}}, 0, {{3, 0, 0}, {4, 0, 0}}},
        {"two vertices across", {{0, 0, 0}, {2, 0, 0}}, 0, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon polygon(c.polygon);
        EXPECT_EQ(x::ClipPolygon(polygon.Head(), xBelowOne), c.answer);
        ExpectSamePoints(polygon.Points(), c.left, 1e-6f);
        // No vertex may come back marked, including those added at the cut.
        for (const x::PolygonVertex* v = polygon.Head(); v; v = v->next)
            EXPECT_FALSE(v->inserted);
    }
    x::PolygonVertex* empty = nullptr;
    EXPECT_EQ(x::ClipPolygon(empty, xBelowOne), 0);
    EXPECT_EQ(empty, nullptr);
}

// Random convex polygons in random planes against a clip computed in double precision,
// and the vertices go back to their pool.
TEST(ClipPolygon, RandomPolygonsAgreeWithDoublePrecision)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> unit(0, 1);
    // Taken before this test makes its first vertex, as the base for the check at the end.
    const int64_t chunksBefore = x::FixedPool::LiveChunks();
    int compared = 0;
    for (int i = 0; i < 1000; ++i) {
        V3 u(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f), w;
        u.Normalize();
        // w is perpendicular to u and v to both, so w and v span the plane of the polygon. v needs
        // no Normalize, since the cross product of two perpendicular unit vectors has length 1.
        w = x::Cross(u, V3(0.3f, 0.9f, 0.1f));
        w.Normalize();
        const V3 v = x::Cross(u, w);
        const V3 centre(unit(random) * 10 - 5, unit(random) * 10 - 5, unit(random) * 10 - 5);
        const int count = 3 + int(unit(random) * 5);
        const float radius = 1 + unit(random) * 3;
        std::vector<V3> points;
        for (int k = 0; k < count; ++k) {
            const float angle = 6.2831853f * float(k) / float(count);
            points.push_back(centre + w * (radius * std::cos(angle)) + v * (radius * std::sin(angle)));
        }
        V3 n(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f);
        n.Normalize();
        // The first term puts the plane through the centre and the second moves it by up to one
        // radius either way, which gives both cuts and polygons left whole.
        const x::Plane plane(n.x, n.y, n.z, -x::Dot(n, centre) + (unit(random) * 2 - 1) * radius);

        auto distance = [&](const V3& p) {
            return double(plane.a) * p.x + double(plane.b) * p.y + double(plane.c) * p.z + plane.d;
        };
        bool nearPlane = false;
        std::vector<V3> expected;
        int front = 0;
        for (int k = 0; k < count; ++k) {
            const V3& a = points[size_t(k)];
            const V3& b = points[size_t((k + 1) % count)];
            const double da = distance(a), db = distance(b);
            // Close to the plane, rounding decides the side, and a vertex on the plane is doubled
            // as in the table above. Every vertex is a once, so all are checked.
            nearPlane = nearPlane || std::fabs(da) < 1e-3;
            if (da <= 0)
                expected.push_back(a);
            else
                ++front;
            // The crossing goes in right after its edge's first vertex, which gives the order the
            // clip must return. The signs differ, so da - db is not 0; with da = -1 and db = 1, t
            // is 0.5.
            if ((da < 0) != (db < 0)) {
                const double t = da / (da - db);
                expected.emplace_back(float(a.x + t * (double(b.x) - a.x)), float(a.y + t * (double(b.y) - a.y)),
                                      float(a.z + t * (double(b.z) - a.z)));
            }
        }
        if (nearPlane)
            continue;
        ++compared;
        SCOPED_TRACE(i);
        Polygon polygon(points);
        const int answer = x::ClipPolygon(polygon.Head(), plane);
        // front counts the vertices cut away: all of them means 1, none means -1.
        EXPECT_EQ(answer, front == count ? 1 : front == 0 ? -1 : 0);
        ExpectSamePoints(polygon.Points(), expected, 1e-3f);
    }
    EXPECT_GT(compared, 800);
    // Every block went back: at most the pool's current chunk is left.
    EXPECT_LE(x::FixedPool::LiveChunks(), chunksBefore + 1);
}

} // namespace
