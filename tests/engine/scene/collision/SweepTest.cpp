/*
 * Checks the moving-pair tests of the collision engine: a box against a triangle, two triangles,
 * and the one-axis window clipping and axis renumbering that go with them. Tables of hand-worked
 * cases pin the edges of the time window, then random pairs are compared with a contact time found
 * separately from a double-precision gap. In each sweep the time argument carries the limit in and
 * the contact time out, so it has to be set again before a call that should see the full window.
 * The last test counts calls through the global statistics object.
 */
#include "engine/scene/collision/ceStatistics.h"
#include "engine/scene/collision/ceSweep.h"
#include "tests/engine/scene/collision/CollisionFixtures.h"

#include <gtest/gtest.h>

namespace {

using coltest::MakeBox;
using coltest::MakeTriangle;
using coltest::V3;

// A triangle in the plane x = 3 with its unit normal along +x.
ce::Triangle Facing()
{
    // The corner order sets the direction of the normal: the edges (0, 1, 0) and (0, 0.5, 1) from
    // the first corner have the cross product (1, 0, 0). Swapping two corners would turn it to -x.
    return MakeTriangle({3, -0.5f, -0.5f}, {3, 0.5f, -0.5f}, {3, 0, 0.5f});
}

TEST(SweepBoxTriangle, EdgeCasesOfTheWindow)
{
    // The box reaches from -1 to 1 and Facing() lies at x = 3, so a closing speed of 1 covers the
    // gap of 2 at t = 2. With an added y speed of 0.5 the triangle leaves the box's y range at t =
    // 3, before the x overlap ends at t = 4; this earlier end turns the expected axis from 0 to 2
    // while the time stays 2. A z speed of 0.9 carries the triangle past the box at about t =
    // 1.67, before the two meet in x.
    struct Case {
        const char* name;
        ce::Triangle tri;
        V3 boxVelocity, triVelocity;
        float limit;
        bool hit;
        float time;
        int32_t axis;   // -1: not checked
    } cases[] = {
        {"overlapping now, moving apart fast", MakeTriangle({-2, 0, -2}, {2, 0, -2}, {0, 0, 2}), {0, -50, 0}, {3, 40, 1}, 1, true, 0, -1},
        {"overlapping, no relative motion", MakeTriangle({-2, 0, -2}, {2, 0, -2}, {0, 0, 2}), {1, 2, 3}, {1, 2, 3}, 1, true, 0, 0},
        {"apart, no relative motion", Facing(), {1, 0, 0}, {1, 0, 0}, 10, false, 0, -1},
        {"approaching, the normal sets the start", Facing(), {}, {-1, 0, 0}, 10, true, 2, 0},
        {"a later axis lowering the end is recorded", Facing(), {}, {-1, 0.5f, 0}, 10, true, 2, 2},
        {"the box chases the triangle", Facing(), {2, 0, 0}, {1, 0, 0}, 10, true, 2, -1},
        {"contact exactly at the limit", Facing(), {}, {-1, 0, 0}, 2, true, 2, -1},
        {"contact just past the limit", Facing(), {}, {-1, 0, 0}, 1.99f, false, 0, -1},
        {"moving apart", Facing(), {}, {1, 0, 0}, 10, false, 0, -1},
        {"passing beside", Facing(), {}, {-1, 0, 0.9f}, 10, false, 0, -1},
    };
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    for (const Case& c : cases) {
        float time = c.limit;
        // No axis has the number -7, so finding it again after a miss shows that the sweep wrote
        // nothing.
        int32_t axis = -7;
        const bool hit = ce::SweepBoxTriangle(*box, c.boxVelocity, c.tri, c.triVelocity, time, axis);
        EXPECT_EQ(hit, c.hit) << c.name;
        if (!hit) {
            EXPECT_EQ(time, c.limit) << c.name << ": a miss leaves the time";
            EXPECT_EQ(axis, -7) << c.name;
            continue;
        }
        EXPECT_NEAR(time, c.time, 1e-5) << c.name;
        if (c.axis >= 0) {
            EXPECT_EQ(axis, c.axis) << c.name;
        }
    }
}

TEST(SweepTriangleTriangle, EdgeCasesOfTheWindow)
{
    // A covers x >= 0, y >= 0, x + y <= 4 in the plane z = 0. The falling triangles have their
    // lowest corner at (1, 1, 3), above its inside, so speed 1 gives contact at t = 3. The one
    // sliding in has its left edge at x = 6, from y = 1 to 3; A reaches x = 3 at y = 1, which
    // again leaves 3 to cover. The one sliding past starts at y = 5, beyond A's top corner at 4.
    const ce::Triangle a = MakeTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    struct Case {
        const char* name;
        ce::Triangle b;
        V3 aVelocity, bVelocity;
        float limit;
        bool hit;
        float time;
        int32_t axis;
    } cases[] = {
        {"piercing now, flying apart", MakeTriangle({1, 1, -1}, {1, 1, 1}, {2, 1, 1}), {0, 0, -9}, {0, 0, 9}, 1, true, 0, -1},
        {"piercing, no relative motion", MakeTriangle({1, 1, -1}, {1, 1, 1}, {2, 1, 1}), {5, 5, 5}, {5, 5, 5}, 1, true, 0, 0},
        {"above, falling onto the face", MakeTriangle({1, 1, 3}, {1, 1, 5}, {2, 1, 5}), {}, {0, 0, -1}, 10, true, 3, -1},
        {"above, rising off", MakeTriangle({1, 1, 3}, {1, 1, 5}, {2, 1, 5}), {}, {0, 0, 1}, 10, false, 0, -1},
        {"falling, at the limit", MakeTriangle({1, 1, 3}, {1, 1, 5}, {2, 1, 5}), {}, {0, 0, -1}, 3, true, 3, -1},
        {"A rising to meet it", MakeTriangle({1, 1, 3}, {1, 1, 5}, {2, 1, 5}), {0, 0, 1}, {}, 10, true, 3, -1},
        {"coplanar, sliding in", MakeTriangle({6, 1, 0}, {8, 1, 0}, {6, 3, 0}), {}, {-1, 0, 0}, 10, true, 3, -1},
        {"coplanar, sliding past", MakeTriangle({6, 5, 0}, {8, 5, 0}, {6, 7, 0}), {}, {-1, 0, 0}, 10, false, 0, -1},
        {"parallel plane, closing", MakeTriangle({0, 0, 2}, {4, 0, 2}, {0, 4, 2}), {}, {0, 0, -0.5f}, 10, true, 4, 0},
    };
    for (const Case& c : cases) {
        float time = c.limit;
        int32_t axis = -7;
        const bool hit = ce::SweepTriangleTriangle(a, c.aVelocity, c.b, c.bVelocity, time, axis);
        EXPECT_EQ(hit, c.hit) << c.name;
        if (!hit) {
            EXPECT_EQ(time, c.limit) << c.name;
            continue;
        }
        EXPECT_NEAR(time, c.time, 1e-5) << c.name;
        if (c.axis >= 0) {
            EXPECT_EQ(axis, c.axis) << c.name;
        }
    }
}

TEST(SweepTriangleTriangle, CoplanarPairsUseTheInPlaneAxes)
{
    // Two triangles of one plane, apart across A's hypotenuse: no edge pair or normal
    // parts them, only an in-plane axis.
    const ce::Triangle a = MakeTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    const ce::Triangle b = MakeTriangle({3, 3, 0}, {5, 3, 0}, {3, 5, 0});
    // Serves both calls: the first one misses and so leaves the limit of 10 in place for the
    // second.
    float time = 10;
    int32_t axis = -1;
    EXPECT_FALSE(ce::SweepTriangleTriangle(a, {}, b, {}, time, axis));
    // B moving in along the diagonal touches the hypotenuse x + y = 4 when its corner
    // (3, 3) gets there: at t = 1 with speed (-1, -1).
    ASSERT_TRUE(ce::SweepTriangleTriangle(a, {}, b, {-1, -1, 0}, time, axis));
    EXPECT_NEAR(time, 1, 1e-5);
    // All edges lie in z = 0, so both normals and the cross products of edge pairs can only point
    // along z, where the pair has neither gap nor motion. That leaves the six in-plane axes to set
    // the time.
    EXPECT_GE(axis, 11);
    EXPECT_LE(axis, 16);
}

TEST(SwapTriangleAxis, TheTableOfTheExchangedPair)
{
    // Exchanging the triangles swaps the normals 0 and 1, transposes the 3 x 3 block of edge pairs
    // from 2 to 10, and swaps the in-plane triples 11 to 13 and 14 to 16. An edge pair has the
    // number 2 + 3i + j, so 4 (i = 0, j = 2) becomes 2 + 3 * 2 + 0 = 8, while 2 and 10 have i = j
    // and stay. -1, no axis, passes through.
    const int32_t cases[][2] = {{0, 1}, {1, 0}, {2, 2}, {3, 5}, {4, 8}, {7, 9}, {10, 10}, {11, 14}, {13, 16}, {16, 13}, {-1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ce::SwapTriangleAxis(c[0]), c[1]) << c[0];
        // Exchanging twice has to lead back to the start, which also tries the table's targets as
        // inputs.
        EXPECT_EQ(ce::SwapTriangleAxis(ce::SwapTriangleAxis(c[0])), c[0]) << c[0];
    }
}

TEST(ClipSlab, OneAxisNarrowsTheWindowAndNamesItself)
{
    struct Case {
        const char* name;
        float min, max;
        // a and b are the two reaches, c is the separation and d the closing speed. Contact lasts
        // from (c - a - b) / d to (c + a + b) / d. A speed as small as 0.00005 counts as static:
        // then separation against reach decides alone and the window keeps its ends.
        float a, b, c, d;
        // -1 means that no axis is recorded yet. Such a call names its own axis even if it moves
        // neither end or finds the pair apart.
        int32_t axisIn;
        bool result;
        // Checked after a refusal too, since the window is changed in place: at closing speed -1
        // the contact runs from -7 to -3, so the end drops to -3, below the start at 0.
        float newMin, newMax;
        int32_t axisOut;
    } cases[] = {
        // Separation 5 closing at 1 with reach 2: contact from 3 to 7.
        {"raises the start", 0, 10, 1, 1, 5, 1, 4, true, 3, 7, 9},
        {"lowers only the end", 3, 10, 1, 1, 5, 1, 4, true, 3, 7, 9},
        {"inside the window, first axis", 0, 100, 1, 1, 5, 1, -1, true, 3, 7, 9},
        {"moves neither end", 4, 6, 1, 1, 5, 1, 2, true, 4, 6, 2},
        {"moves neither end, no axis yet", 4, 6, 1, 1, 5, 1, -1, true, 4, 6, 9},
        {"contact after the window", 0, 2, 1, 1, 5, 1, 4, false, 3, 2, 9},
        {"receding: the contact lies in the past", 0, 10, 1, 1, 5, -1, 4, false, 0, -3, 9},
        {"static, overlapping", 0, 10, 1, 1, 1.5f, 0.00005f, 4, true, 0, 10, 4},
        {"static, apart", 0, 10, 1, 1, 3, 0, 4, false, 0, 10, 4},
        {"static, no axis yet", 0, 10, 1, 1, 3, 0, -1, false, 0, 10, 9},
        {"static, touching within the snap", 0, 10, 0.00004f, 0, 0.00008f, 0, 4, true, 0, 10, 4},
    };
    for (const Case& c : cases) {
        x::Interval_<float> window(c.min, c.max);
        int32_t axis = c.axisIn;
        EXPECT_EQ(ce::ClipSlab(window, c.a, c.b, c.c, c.d, axis, 9), c.result) << c.name;
        EXPECT_NEAR(window.min, c.newMin, 1e-6) << c.name;
        EXPECT_NEAR(window.max, c.newMax, 1e-6) << c.name;
        EXPECT_EQ(axis, c.axisOut) << c.name;
    }
}

// Random pairs in linear motion against the first contact of the double-precision gap.
TEST(SweepOracle, RandomMotionsMeetAtTheReferenceTime)
{
    coltest::Shapes shapes;
    auto velocity = [&] { return V3{shapes.Uniform(-3, 3), shapes.Uniform(-3, 3), shapes.Uniform(-3, 3)}; };
    int boxHits = 0, boxChecked = 0, triHits = 0, triChecked = 0;
    for (int n = 0; n < 400; ++n) {
        // Everything random is drawn before either check, so a case left out as unclear does not
        // shift the later draws.
        const auto box = shapes.Box();
        const ce::Triangle t = shapes.Triangle();
        const ce::Triangle u = shapes.Triangle();
        const V3 v1 = velocity(), v2 = velocity();
        const float limit = 2;
        {
            const test::OracleBox ob = coltest::Oracle(*box);
            const test::OracleTriangle ot = coltest::Oracle(t);
            const auto contact = coltest::FirstContact(
                [&](double s) { return test::BoxTriangleGap(coltest::Moved(ob, v1, s), coltest::Moved(ot, v2, s)); }, limit);
            float time = limit;
            int32_t axis = -1;
            const bool hit = ce::SweepBoxTriangle(*box, v1, t, v2, time, axis);
            // Where the reference itself is unclear, neither a hit nor a miss can be held against
            // the sweep.
            if (!contact.unclear) {
                ++boxChecked;
                // Ends the test on a mismatch, which also guards the dereference below: after it,
                // a hit is known to have a reference time.
                ASSERT_EQ(hit, contact.time.has_value()) << "box case " << n;
                if (hit) {
                    ++boxHits;
                    EXPECT_NEAR(time, *contact.time, 1e-4) << "box case " << n;
                    EXPECT_GE(axis, 0);
                    // There are 13 axes: the triangle's normal, the three box axes and the nine
                    // cross products of box axes and triangle edges.
                    EXPECT_LE(axis, 12);
                }
            }
        }
        {
            const test::OracleTriangle ot = coltest::Oracle(t), ou = coltest::Oracle(u);
            const auto contact = coltest::FirstContact(
                [&](double s) { return test::TriangleTriangleGap(coltest::Moved(ot, v1, s), coltest::Moved(ou, v2, s)); },
                limit);
            float time = limit;
            int32_t axis = -1;
            const bool hit = ce::SweepTriangleTriangle(t, v1, u, v2, time, axis);
            if (!contact.unclear) {
                ++triChecked;
                ASSERT_EQ(hit, contact.time.has_value()) << "triangle case " << n;
                if (hit) {
                    ++triHits;
                    EXPECT_NEAR(time, *contact.time, 1e-4) << "triangle case " << n;
                    EXPECT_GE(axis, 0);
                    EXPECT_LE(axis, 16);
                }
            }
        }
    }
    // Enough of both outcomes to mean something.
    EXPECT_GT(boxChecked, 300);
    // Hits and misses each need a floor: with too few misses, a sweep that answers yes every time
    // could pass.
    EXPECT_GT(boxHits, 60);
    EXPECT_LT(boxHits, boxChecked - 60);
    EXPECT_GT(triChecked, 300);
    EXPECT_GT(triHits, 40);
    EXPECT_LT(triHits, triChecked - 40);
}

TEST(SweepStatistics, EachSweepCountsOnce)
{
    ce::statistics = new ce::Statistics;
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    float time = 1;
    int32_t axis = 0;
    // This pair is apart and at rest, so the sweep misses, and it still has to count.
    ce::SweepBoxTriangle(*box, {}, Facing(), {}, time, axis);
    ce::SweepTriangleTriangle(Facing(), {}, Facing(), {}, time, axis);
    ce::SweepTriangleTriangle(Facing(), {}, Facing(), {}, time, axis);
    EXPECT_EQ(ce::statistics->triBoxTests, 1);
    EXPECT_EQ(ce::statistics->triTriTests, 2);
    // Cleared so that later sweeps do not count into this test's object.
    ce::statistics = nullptr;
}

} // namespace
