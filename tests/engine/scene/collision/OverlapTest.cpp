/*
 * Checks the yes-or-no overlap tests between boxes, triangles and line segments, along with the
 * derived data of a box and the test counters. Tables of hand-placed shapes settle the borderline
 * results, and random shapes are then compared with a double-precision reference. Between two
 * boxes, two triangles or a box and a triangle, contact counts as overlap; a segment lying in a
 * face plane does not count as a hit. Boxes carry world data derived from their matrix, which a
 * refresh or Translate has to keep in step.
 */
#include "engine/scene/collision/ceOverlap.h"
#include "engine/scene/collision/ceStatistics.h"
#include "tests/engine/scene/collision/CollisionFixtures.h"

#include <gtest/gtest.h>

namespace {

using coltest::MakeBox;
using coltest::MakeTriangle;
using coltest::V3;

// An eighth of a turn in radians, or 45 degrees. At this angle a square of half size 1 reaches
// sqrt(2), about 1.414, towards its corner.
constexpr float kQuarter = 0.78539816f;

// A change to the size of ce::Triangle stops the build here, before code that counts on the record
// size can run with another one.
static_assert(sizeof(ce::Triangle) == 92, "the stored and counted record size");

TEST(BoxBox, CasesOfTheFaceAndCrossAxes)
{
    struct Case {
        const char* name;
        V3 centre, half, angles;
        bool overlap;
    } cases[] = {
        {"faces just touch", {2, 0, 0}, {1, 1, 1}, {}, true},
        {"faces a hair apart", {2.001f, 0, 0}, {1, 1, 1}, {}, false},
        {"parallel, apart on y only", {0.5f, 2.5f, 0.5f}, {1, 1, 1}, {}, false},
        {"parallel, inside", {0.2f, 0.3f, 0.1f}, {0.2f, 0.2f, 0.2f}, {}, true},
        {"turned, corner into face", {2.3f, 0, 0}, {1, 1, 1}, {0, 0, kQuarter}, true},
        {"turned, corner short of face", {2.5f, 0, 0}, {1, 1, 1}, {0, 0, kQuarter}, false},
    };
    // Box a reaches 1 along x. An unturned unit box does too, so centres 2 apart touch and 2.001
    // apart do not. Turned by 45 degrees it reaches about 1.414, which puts the limit at 2.414:
    // 2.3 overlaps and 2.5 does not.
    const auto a = MakeBox({0, 0, 0}, {1, 1, 1});
    for (const Case& c : cases) {
        const auto b = MakeBox(c.centre, c.half, c.angles);
        EXPECT_EQ(ce::TestBoxBox(*a, *b), c.overlap) << c.name;
        // The result must not depend on the order of the arguments; a mistake in the terms of just
        // one box may show up only when the two trade places.
        EXPECT_EQ(ce::TestBoxBox(*b, *a), c.overlap) << c.name << " (swapped)";
        const double gap = test::BoxBoxGap(coltest::Oracle(*a), coltest::Oracle(*b));
        // The reference gap is positive for separated shapes and about zero for touching ones, so
        // the small allowance keeps rounding from turning a contact into a miss.
        EXPECT_EQ(gap <= 1e-6, c.overlap) << c.name << " oracle " << gap;
    }
}

// The candidate axes are the three face normals of the box, the normal of the triangle and the
// nine cross products of box axes with triangle edges. In the last case the triangle lies in the
// plane x + y = 2, which meets the box only along the edge x = y = 1, so a strict comparison that
// rejects contact would fail it.
TEST(BoxTriangle, CasesOfTheThirteenAxes)
{
    struct Case {
        const char* name;
        V3 a, b, c;
        bool overlap;
    } cases[] = {
        {"touches the corner at one point", {1, 1, 1}, {2, 1, 1}, {1, 2, 1}, true},
        {"just past the corner", {1.001f, 1.001f, 1.001f}, {2, 1.5f, 1.5f}, {1.5f, 2, 1.5f}, false},
        {"cuts through", {-3, 0, -3}, {3, 0, -3}, {0, 0, 3}, true},
        {"in a face plane", {1, -0.5f, -0.5f}, {1, 0.5f, -0.5f}, {1, 0, 0.5f}, true},
        {"above, parallel to the top", {-1, 1.5f, -1}, {1, 1.5f, -1}, {0, 1.5f, 1}, false},
        {"across an edge, touching it", {1.5f, 0.5f, -3}, {0.5f, 1.5f, -3}, {1, 1, 3}, true},
    };
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    for (const Case& c : cases) {
        const ce::Triangle t = MakeTriangle(c.a, c.b, c.c);
        EXPECT_EQ(ce::TestBoxTriangle(*box, t), c.overlap) << c.name;
        const double gap = test::BoxTriangleGap(coltest::Oracle(*box), coltest::Oracle(t));
        EXPECT_EQ(gap <= 1e-6, c.overlap) << c.name << " oracle " << gap;
    }
}

TEST(TriangleTriangle, PlaneCrossAndCoplanarCases)
{
    // This triangle covers x + y <= 4 for x and y from 0 up, in the plane z = 0. Piercing at (1,
    // 1) therefore hits, while (3, 3) misses since 6 > 4. In the case across the hypotenuse the x
    // and y ranges still overlap, 0 to 4 against 3 to 5, so the slanted edge has to supply the
    // separating axis.
    const ce::Triangle a = MakeTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    struct Case {
        const char* name;
        V3 p, q, r;
        bool overlap;
    } cases[] = {
        {"vertex on the other plane", {1, 1, 0}, {1, 1, 3}, {2, 1, 3}, true},
        {"wholly above the plane", {1, 1, 0.5f}, {1, 1, 3}, {2, 1, 3}, false},
        {"pierces the face", {1, 1, -1}, {1, 1, 1}, {2, 1, 1}, true},
        {"pierces the plane beside the face", {3, 3, -1}, {3, 3, 1}, {4, 3, 1}, false},
        {"coplanar, overlapping", {1, 1, 0}, {5, 1, 0}, {1, 5, 0}, true},
        {"coplanar, sharing an edge", {4, 0, 0}, {0, 4, 0}, {4, 4, 0}, true},
        {"coplanar, far apart", {10, 10, 0}, {11, 10, 0}, {10, 11, 0}, false},
        {"coplanar, apart across the hypotenuse", {3, 3, 0}, {5, 3, 0}, {3, 5, 0}, false},
        {"parallel plane", {0, 0, 1}, {4, 0, 1}, {0, 4, 1}, false},
    };
    for (const Case& c : cases) {
        const ce::Triangle b = MakeTriangle(c.p, c.q, c.r);
        EXPECT_EQ(ce::TestTriangleTriangle(a, b), c.overlap) << c.name;
        EXPECT_EQ(ce::TestTriangleTriangle(b, a), c.overlap) << c.name << " (swapped)";
        const double gap = test::TriangleTriangleGap(coltest::Oracle(a), coltest::Oracle(b));
        EXPECT_EQ(gap <= 1e-6, c.overlap) << c.name << " oracle " << gap;
    }
}

// Each test against the double-precision separating-axis reference over all candidate
// axes; pairs whose gap lies within rounding of zero are left to the tables above.
TEST(OverlapOracle, RandomShapesAgreeWithTheReference)
{
    coltest::Shapes shapes;
    int compared[3] = {0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const auto a = shapes.Box();
        const auto b = shapes.Box();
        const double gap = test::BoxBoxGap(coltest::Oracle(*a), coltest::Oracle(*b));
        if (std::fabs(gap) > 1e-3) {
            ++compared[0];
            ASSERT_EQ(ce::TestBoxBox(*a, *b), gap < 0) << "box pair " << i << " gap " << gap;
        }
        const ce::Triangle t = shapes.Triangle();
        const double boxGap = test::BoxTriangleGap(coltest::Oracle(*a), coltest::Oracle(t));
        if (std::fabs(boxGap) > 1e-3) {
            ++compared[1];
            ASSERT_EQ(ce::TestBoxTriangle(*a, t), boxGap < 0) << "box and triangle " << i << " gap " << boxGap;
        }
        const float z = shapes.Coord(1);
        const bool coplanar = shapes.OneIn(3);
        // Both triangles take the same z, which puts them in one plane. Independent random
        // triangles would hardly ever be coplanar, and that branch would go untested.
        const ce::Triangle p = coplanar ? shapes.TriangleAtZ(z) : shapes.Triangle();
        const ce::Triangle q = coplanar ? shapes.TriangleAtZ(z) : shapes.Triangle();
        const double triGap = test::TriangleTriangleGap(coltest::Oracle(p), coltest::Oracle(q));
        if (std::fabs(triGap) > 1e-3) {
            ++compared[2];
            ASSERT_EQ(ce::TestTriangleTriangle(p, q), triGap < 0) << "triangle pair " << i << " gap " << triGap;
        }
    }
    // Skipping near contacts must not hollow out the test: each kind of pair has to keep more than
    // half of its 4000 rounds.
    for (int n : compared)
        EXPECT_GT(n, 2000);
}

TEST(LineSegmentBox, SlabCases)
{
    struct Case {
        const char* name;
        V3 from, to;
        bool hit;
    } cases[] = {
        {"through the middle", {-3, 0, 0}, {3, 0, 0}, true},
        {"in the top face plane, parallel", {-3, 1, 0}, {3, 1, 0}, false},
        {"ends on the surface", {-3, 0, 0}, {-1, 0, 0}, true},
        {"box behind from", {2, 0, 0}, {5, 0, 0}, false},
        {"box beyond to", {-5, 0, 0}, {-2, 0, 0}, false},
        {"inside", {-0.5f, 0, 0}, {0.5f, 0, 0}, true},
        {"diagonal miss past the edge", {0, 2.1f, 0}, {2.1f, 0, 0}, false},
    };
    // The diagonal case runs along x + y = 2.1, just past the box corner at x + y = 2. Its x and y
    // ranges overlap those of the box, so only comparing where it enters and leaves the slabs
    // reveals the miss.
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    for (const Case& c : cases)
        EXPECT_EQ(ce::TestLineSegmentBox({c.from, c.to}, *box), c.hit) << c.name;
}

TEST(LineSegmentBox, SeesATranslatedBoxWhereItIs)
{
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1}, {0.3f, 0.2f, 0.1f});
    // No refresh follows the move, so Translate itself must carry along the world data that the
    // segment test reads. The first segment crosses the new centre, the second the old one.
    box->Translate({10, 0, 0});
    EXPECT_TRUE(ce::TestLineSegmentBox({{10, -5, 0}, {10, 5, 0}}, *box));
    EXPECT_FALSE(ce::TestLineSegmentBox({{0, -5, 0}, {0, 5, 0}}, *box));
}

TEST(IsPointInTriangle, EdgesVerticesAndAxisPlanes)
{
    struct Case {
        const char* name;
        V3 v0, e0, e1, p;
        bool inside;
    } cases[] = {
        {"inside", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, 0}, true},
        {"on an edge", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, true},
        {"on the hypotenuse", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}, true},
        {"on a vertex", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 2, 0}, true},
        {"outside", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1.5f, 1.5f, 0}, false},
        {"behind V0", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-0.1f, 0.5f, 0}, false},
        // In x = 3 the (x, y) pair is unusable; (y, z) decides.
        {"in x = const, inside", {3, 0, 0}, {0, 2, 0}, {0, 0, 2}, {3, 0.5f, 0.5f}, true},
        {"in x = const, outside", {3, 0, 0}, {0, 2, 0}, {0, 0, 2}, {3, 1.5f, 1.5f}, false},
        {"degenerate", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
    };
    // With the point written as v0 + u * e0 + v * e1, it is inside when u and v are not negative
    // and u + v <= 1. For (1, 1, 0) that gives 0.5 + 0.5 = 1, still inside; (1.5, 1.5, 0) gives
    // 1.5. Zero edges leave no projection to solve in, so the degenerate triangle rejects even its
    // own vertex.
    for (const Case& c : cases)
        EXPECT_EQ(ce::IsPointInTriangle(c.v0, c.e0, c.e1, c.p), c.inside) << c.name;
}

TEST(Box, TranslateIgnoresTinyMovesAndMovesTheWorldData)
{
    const auto box = MakeBox({1, 2, 3}, {1, 1, 1});
    const x::Matrix4x4 matrix = box->matrix;
    const x::Box_<float> aabb = box->aabb;
    box->Translate({0.00005f, 0, 0});
    EXPECT_EQ(box->matrix, matrix);
    EXPECT_EQ(box->aabb, aabb);
    box->Translate({0.0002f, 0, 0});
    EXPECT_FLOAT_EQ(box->matrix.m[3][0], 1.0002f);
    // The lower bound starts at 1 - 1 = 0, so adding the offset gives 0.0002 exactly. Recomputing
    // it as 1.0002 - 1 in single precision would lose too many digits for this comparison.
    EXPECT_FLOAT_EQ(box->aabb.min.x, 0.0002f);
    EXPECT_FLOAT_EQ(box->worldCenter.x, 1.0002f);
    EXPECT_TRUE(box->validData);
}

TEST(Box, DerivedDataOfATurnedScaledBox)
{
    x::H<ce::Box> box(new ce::Box);
    box->SetCenter({1, 0, 0});
    box->SetHalfSize({1, 2, 3});
    box->matrix.SetRotationZ(kQuarter * 2);   // x turns into y
    // Scaling row 0 stretches the local x axis, which now points along world y. The half size 1
    // becomes an extent of 2, and the local centre (1, 0, 0) lands at (0, 2, 5) once the z
    // translation is set.
    box->matrix.ScaleRows({2, 1, 1});
    box->matrix.m[3][2] = 5;
    // Nothing has refreshed the box since its matrix was written, so GetBounds must bring the
    // derived data up to date itself.
    EXPECT_EQ(box->GetBounds(), box->aabb);
    EXPECT_TRUE(box->validData);
    EXPECT_NEAR(box->worldExtent[0], 2, 1e-6);
    EXPECT_NEAR(box->worldExtent[1], 2, 1e-6);
    EXPECT_NEAR(box->worldAxis[0].y, 1, 1e-6);
    EXPECT_NEAR(box->worldCenter.y, 2, 1e-6);
    EXPECT_NEAR(box->worldCenter.z, 5, 1e-6);
    // The local y axis points along world -x with extent 2, giving x from -2 to 2. In y the box
    // spans 2 plus or minus 2, and in z 5 plus or minus 3.
    EXPECT_NEAR(box->aabb.min.x, -2, 1e-5);
    EXPECT_NEAR(box->aabb.max.y, 4, 1e-5);
    EXPECT_NEAR(box->aabb.max.z, 8, 1e-5);
    box->velocity = {1, 0, 0};
    // The velocity was written directly, so the flag is cleared to have localVelocity derived
    // again. World x is the negative local y direction here, hence the -1 below, and two time
    // units at speed 1 extend the swept box by 2.
    box->validData = false;
    const x::Box_<float> swept = box->GetSweptBounds(2);
    EXPECT_NEAR(swept.max.x, box->aabb.max.x + 2, 1e-5);
    EXPECT_NEAR(box->localVelocity.y, -1, 1e-6);
}

TEST(Statistics, EachTestCountsOnceAndNothingWithoutTheObject)
{
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    const ce::Triangle t = MakeTriangle({5, 5, 5}, {6, 5, 5}, {5, 6, 5});
    // Run while no statistics object is set, this call must work without counting; the total of 1
    // below comes from the repeat alone.
    ce::TestBoxBox(*box, *box);
    ce::statistics = new ce::Statistics;
    ce::TestBoxBox(*box, *box);
    ce::TestBoxTriangle(*box, t);
    ce::TestBoxTriangle(*box, t);
    ce::TestTriangleTriangle(t, t);
    // This segment and the triangle above are clear of the box, so the totals show that misses are
    // counted like hits.
    ce::TestLineSegmentBox({{9, 9, 9}, {9, 9, 10}}, *box);
    EXPECT_EQ(ce::statistics->boxBoxTests, 1);
    EXPECT_EQ(ce::statistics->triBoxTests, 2);
    EXPECT_EQ(ce::statistics->triTriTests, 1);
    EXPECT_EQ(ce::statistics->segBoxTests, 1);
    EXPECT_EQ(ce::statistics->segTriTests, 0);
    ce::statistics = nullptr;
}

} // namespace
