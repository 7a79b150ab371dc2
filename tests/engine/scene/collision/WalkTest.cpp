/*
 * Holds the mesh walks and the push-apart of the collision engine against plain loops.
 * ce::Intersect has to find the same earliest contact as sweeping the triangle pairs one by one,
 * whichever side has a tree and whichever of box and mesh comes first. ce::Resolve is checked for
 * what it refuses, which object it moves and how far. Random scattered triangles supply much of
 * the geometry, and Earliest collects what the loops find. The counters in the global statistics
 * show how many triangle tests a tree spares.
 */
#include "engine/scene/collision/ceContact.h"
#include "engine/scene/collision/ceIntersect.h"
#include "engine/scene/collision/ceOverlap.h"
#include "engine/scene/collision/ceResolve.h"
#include "engine/scene/collision/ceStatistics.h"
#include "engine/scene/collision/ceSweep.h"
#include "tests/engine/scene/collision/CollisionFixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using coltest::MakeBox;
using coltest::MakeMesh;
using coltest::V3;

// n small triangles scattered in a cube of the given half size around the centre.
std::vector<ce::LocalTriangle> Scatter(coltest::Shapes& shapes, int n, V3 centre, float range)
{
    // Corners lie within 1 of their triangle's own centre on each axis, so they can stand out of
    // the cube: a range of 3 gives corners up to 4 away from the given centre.
    std::vector<ce::LocalTriangle> out;
    for (int i = 0; i < n; ++i) {
        // The braces fix the order of the random draws from left to right, so x, y and z get the
        // same numbers with every compiler.
        const V3 c = centre + V3{shapes.Uniform(-range, range), shapes.Uniform(-range, range), shapes.Uniform(-range, range)};
        auto corner = [&] { return c + V3{shapes.Uniform(-1, 1), shapes.Uniform(-1, 1), shapes.Uniform(-1, 1)}; };
        out.push_back({{corner(), corner(), corner()}});
    }
    return out;
}

// The components are drawn separately from -s to s, so the result has no fixed length. The resolve
// test also uses it for push directions, which are therefore not unit vectors.
V3 Velocity(coltest::Shapes& shapes, float s)
{
    return {shapes.Uniform(-s, s), shapes.Uniform(-s, s), shapes.Uniform(-s, s)};
}

// The earliest hit over every triangle pair, and every pair that reaches it.
struct Earliest {
    bool hit = false;
    // Time of the pair that started the current list, meaningful only while hit is true. A tie
    // that comes slightly earlier joins the list without lowering it.
    float time = 0;
    // More than one entry is a tie, and a walk may then report any of them.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    int count = 0;   // pairs that meet within the window at all

    void Add(float t, int32_t i, int32_t j)
    {
        // A clearly earlier time starts the list again, a time within 1e-6 joins it, and a later
        // one only raises the count. After 0.5, a pair at 0.4 clears the list, one at 0.4000005 is
        // added to it, and one at 0.6 is merely counted.
        ++count;
        if (!hit || t < time - 1e-6f) {
            hit = true;
            time = t;
            pairs.clear();
        }
        if (t <= time + 1e-6f)
            pairs.push_back({i, j});
    }
    bool Has(int32_t i, int32_t j) const
    {
        for (const auto& p : pairs)
            if (p.first == i && p.second == j)
                return true;
        return false;
    }
};

Earliest AllPairs(const ce::Mesh& a, const ce::Mesh& b, float limit)
{
    Earliest e;
    for (size_t i = 0; i < a.triangles.size(); ++i)
        for (size_t j = 0; j < b.triangles.size(); ++j) {
            // Each pair starts with the full limit again, not with the best time so far. Otherwise
            // later pairs would turn into misses and the count would depend on the order of the
            // loops.
            float t = limit;
            int32_t axis = 0;
            if (ce::SweepTriangleTriangle(a.triangles[i], a.velocity, b.triangles[j], b.velocity, t, axis))
                e.Add(t, int32_t(i), int32_t(j));
        }
    return e;
}

// The box has no triangles of its own, so its side of each pair is entered as 0, the index that
// ce::Intersect is expected to report for it.
Earliest AllTriangles(const ce::Box& box, const ce::Mesh& mesh, float limit)
{
    Earliest e;
    for (size_t j = 0; j < mesh.triangles.size(); ++j) {
        float t = limit;
        int32_t axis = 0;
        if (ce::SweepBoxTriangle(box, box.velocity, mesh.triangles[j], mesh.velocity, t, axis))
            e.Add(t, 0, int32_t(j));
    }
    return e;
}

TEST(MeshMeshWalk, TreesOrNotTheWalksFindTheLoopsEarliestPair)
{
    coltest::Shapes shapes;
    int hits = 0, misses = 0, single = 0;
    const float limit = 1;
    struct Sizes {
        int a, b;
    } sizes[] = {{40, 40}, {40, 1}, {1, 40}, {1, 1}};
    for (int n = 0; n < 30; ++n) {
        for (const Sizes& size : sizes) {
            // Geometry and speeds are drawn outside the loop over the trees, so the four settings
            // face the same problem and have to agree.
            const auto localA = Scatter(shapes, size.a, {0, 0, 0}, 3);
            const auto localB = Scatter(shapes, size.b, {shapes.Uniform(2, 6), shapes.Uniform(-1, 1), 0}, 3);
            const V3 va = Velocity(shapes, 2), vb = Velocity(shapes, 2);
            for (const int trees : {0, 1, 2, 3}) {
                // Bit 0 gives A a tree and bit 1 gives B one, so 2 means a tree in B alone.
                const bool treeA = trees & 1, treeB = trees & 2;
                const auto a = MakeMesh(localA, treeA);
                const auto b = MakeMesh(localB, treeB);
                a->velocity = va;
                b->velocity = vb;
                // Worked out for each setting, as the indices refer to the triangle lists of just
                // these two meshes.
                const Earliest expected = AllPairs(*a, *b, limit);
                ce::IntersectInfo info;
                // The time is an input as well: it bounds the window, and a hit replaces it with
                // the contact time.
                info.time = limit;
                const bool hit = ce::Intersect(a.GetPtr(), b.GetPtr(), &info);
                const std::string what = "case " + std::to_string(n) + " sizes " + std::to_string(size.a) + "/" +
                                         std::to_string(size.b) + " trees " + std::to_string(trees);
                // The pre-test may turn the pair away before any triangle is seen.
                ASSERT_EQ(hit, expected.hit) << what;
                // Past the assertion above, hit also stands for the loop's answer. The result
                // fields are read only after a hit.
                if (!hit) {
                    ++misses;
                    continue;
                }
                ++hits;
                EXPECT_NEAR(info.time, expected.time, 1e-6) << what;
                // Rounding may settle a tie either way, so the reported pair only has to be among
                // the earliest.
                EXPECT_TRUE(expected.Has(info.triangleA, info.triangleB)) << what;
                if (expected.pairs.size() == 1) {
                    EXPECT_EQ(info.triangleA, expected.pairs[0].first) << what;
                    EXPECT_EQ(info.triangleB, expected.pairs[0].second) << what;
                }
                // The recorded axis depends on the window the pair was tested in: with
                // one pair in reach that is the whole window. It comes in A-first
                // order, also where the walk tested B's triangle first.
                ce::ContactInfo contact;
                EXPECT_TRUE(ce::GetInfo(&info, &contact)) << what;
                if (expected.count != 1)
                    continue;
                ++single;
                float t = limit;
                int32_t axis = -1;
                const ce::Triangle& ta = a->triangles[size_t(info.triangleA)];
                const ce::Triangle& tb = b->triangles[size_t(info.triangleB)];
                // With trees on both sides and a single triangle in B alone, the expected axis
                // comes from sweeping B's triangle first. An axis 3 from that sweep then reads as
                // 5 in A-first order. In the other combinations A's triangle goes first and no
                // renumbering is needed.
                const bool bFirst = treeA && treeB && size.a > 1 && size.b == 1;
                if (bFirst) {
                    ce::SweepTriangleTriangle(tb, b->velocity, ta, a->velocity, t, axis);
                    axis = ce::SwapTriangleAxis(axis);
                } else {
                    ce::SweepTriangleTriangle(ta, a->velocity, tb, b->velocity, t, axis);
                }
                EXPECT_EQ(info.axis, axis) << what;
            }
        }
    }
    // One placement can count four times, once for each tree setting, so more than 100 hits need
    // at least 26 different placements.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
    EXPECT_GT(single, 30);
}

TEST(BoxMeshWalk, BothOrdersFindTheLoopsEarliestTriangle)
{
    coltest::Shapes shapes;
    int hits = 0, misses = 0, single = 0;
    const float limit = 1;
    for (int n = 0; n < 60; ++n) {
        const auto local = Scatter(shapes, 60, {0, 0, 0}, 4);
        const V3 centre{shapes.Uniform(-6, 6), shapes.Uniform(-6, 6), shapes.Uniform(-6, 6)};
        const V3 half{shapes.Uniform(0.3f, 1.5f), shapes.Uniform(0.3f, 1.5f), shapes.Uniform(0.3f, 1.5f)};
        const V3 angles = shapes.Angles();
        const V3 vBox = Velocity(shapes, 4), vMesh = Velocity(shapes, 1);
        for (const bool tree : {false, true}) {
            const auto mesh = MakeMesh(local, tree);
            mesh->velocity = vMesh;
            const auto box = MakeBox(centre, half, angles);
            box->velocity = vBox;
            const Earliest expected = AllTriangles(*box, *mesh, limit);
            const std::string what = "case " + std::to_string(n) + (tree ? " with tree" : " without");
            // The expected result does not depend on the order of the arguments, so one loop
            // result serves both calls.
            for (const bool boxFirst : {true, false}) {
                ce::IntersectInfo info;
                info.time = limit;
                const bool hit = boxFirst ? ce::Intersect(box.GetPtr(), mesh.GetPtr(), &info)
                                          : ce::Intersect(mesh.GetPtr(), box.GetPtr(), &info);
                ASSERT_EQ(hit, expected.hit) << what;
                if (!hit) {
                    ++misses;
                    continue;
                }
                ++hits;
                // The sides of the result follow the arguments: the triangle's index stands in B
                // if the box came first, and in A otherwise.
                const int32_t triangle = boxFirst ? info.triangleB : info.triangleA;
                EXPECT_EQ(boxFirst ? info.triangleA : info.triangleB, 0) << what;
                EXPECT_EQ(info.objectA.GetPtr(), boxFirst ? static_cast<ce::Object*>(box.GetPtr()) : mesh.GetPtr());
                EXPECT_NEAR(info.time, expected.time, 1e-6) << what;
                EXPECT_TRUE(expected.Has(0, triangle)) << what;
                ce::ContactInfo contact;
                EXPECT_TRUE(ce::GetInfo(&info, &contact)) << what;
                if (expected.count != 1)
                    continue;
                ++single;
                float t = limit;
                int32_t axis = -1;
                // The sweep knows only the order box, then triangle, so the expected axis is the
                // same for both argument orders and needs no renumbering.
                ce::SweepBoxTriangle(*box, box->velocity, mesh->triangles[size_t(triangle)], mesh->velocity, t, axis);
                EXPECT_EQ(info.axis, axis) << what;
            }
        }
    }
    EXPECT_GT(hits, 40);
    EXPECT_GT(misses, 40);
    EXPECT_GT(single, 10);
}

TEST(MeshWalk, TheTreePrunesWhatTheMotionCannotReach)
{
    // A 20 x 20 floor and a box that falls onto one corner of it.
    std::vector<ce::LocalTriangle> floor;
    // Each unit cell holds two triangles that share a diagonal, which makes 800 in the plane y =
    // 0.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const float x = float(i), z = float(j);
            floor.push_back({{{x, 0, z}, {x, 0, z + 1}, {x + 1, 0, z}}});
            floor.push_back({{{x + 1, 0, z}, {x, 0, z + 1}, {x + 1, 0, z + 1}}});
        }
    const auto mesh = MakeMesh(floor, true);
    // The box covers 1.1 to 1.9 in x and z, inside a single cell, and lies across its diagonal, so
    // both triangles of that cell are in its way. Its underside starts at y = 1.6 and lands at t =
    // 0.8 with speed 2.
    const auto box = MakeBox({1.5f, 2, 1.5f}, {0.4f, 0.4f, 0.4f});
    box->velocity = {0, -2, 0};
    ce::statistics = new ce::Statistics;
    ce::IntersectInfo info;
    info.time = 1;
    ASSERT_TRUE(ce::Intersect(box.GetPtr(), mesh.GetPtr(), &info));
    EXPECT_NEAR(info.time, 0.8f, 1e-5);
    EXPECT_LE(ce::statistics->triBoxTests, 16) << "of 800 triangles";
    EXPECT_GE(ce::statistics->triBoxTests, 2);
    // Resting on it now: only the leaves near the box are resolved.
    box->matrix.m[3][1] = 0.3f;
    // The matrix was written directly, so the data derived from it, such as the world centre, has
    // to be marked as out of date. At height 0.3 the underside is at -0.1, and a push of 0.1
    // brings the centre to 0.4.
    box->validData = false;
    // Only the box may move, which is why the mesh has to keep its identity matrix.
    box->allowSliding = true;
    // Drops the counts from the Intersect call, so the limit of 16 below applies to Resolve alone.
    ce::statistics->Reset();
    // The mesh is pushed along directionB, the box against it.
    ce::ResolveParams params{{0, 1, 0}, {0, -1, 0}, 0};
    ASSERT_TRUE(ce::Resolve(box.GetPtr(), mesh.GetPtr(), &params));
    EXPECT_NEAR(box->worldCenter.y, 0.4f, 1e-5);
    EXPECT_EQ(mesh->matrix, x::Matrix4x4::Identity);
    EXPECT_LE(ce::statistics->triBoxTests, 16);
    ce::statistics = nullptr;
}

TEST(Resolve, ArgumentsSlidingAndTheBoundsGate)
{
    const auto a = MakeBox({0, 0, 0}, {1, 1, 1});
    // The boxes overlap by 0.5, from x = 0.5 to 1. The refusals are tried first, because the one
    // call that succeeds pushes this box to x = 2 and would take the overlap away from them.
    const auto b = MakeBox({1.5f, 0, 0}, {1, 1, 1});
    ce::ResolveParams params{{-1, 0, 0}, {1, 0, 0}, 0};
    EXPECT_FALSE(ce::Resolve(a.GetPtr(), b.GetPtr(), &params)) << "neither may slide";
    EXPECT_NEAR(b->worldCenter.x, 1.5f, 1e-6);
    b->allowSliding = true;
    EXPECT_FALSE(ce::Resolve(a.GetPtr(), b.GetPtr(), nullptr));
    EXPECT_FALSE(ce::Resolve(nullptr, b.GetPtr(), &params));
    x::H<ce::Object> plain(new ce::Object);
    plain->allowSliding = true;
    plain->UpdateData();
    // With the bounds of a, the object overlaps b, and it may slide, so only its kind is left as a
    // reason to refuse. The copy comes after UpdateData so that it is what stays in place.
    plain->aabb = a->aabb;
    EXPECT_FALSE(ce::Resolve(plain.GetPtr(), b.GetPtr(), &params)) << "an unsupported kind is a quiet no";
    EXPECT_TRUE(ce::Resolve(a.GetPtr(), b.GetPtr(), &params));
    EXPECT_NEAR(b->worldCenter.x, 2, 1e-6);

    // Meshes without trees whose boxes overlap but whose triangles are apart.
    const auto m1 = MakeMesh({{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}}}, false);
    // At z = 0 this triangle runs from (3, 3) to (3.5, 3.5), where x + y is at least 6, while the
    // first one ends at x + y = 4.
    const auto m2 = MakeMesh({{{{3, 3, -1}, {3, 3, 1}, {4, 4, 1}}}}, false);
    m1->allowSliding = m2->allowSliding = true;
    EXPECT_TRUE(x::Intersects(m1->aabb, m2->aabb));
    EXPECT_FALSE(ce::Resolve(m1.GetPtr(), m2.GetPtr(), &params));
    // A refusal has to leave both objects in place, although both may slide here.
    EXPECT_EQ(m1->matrix, x::Matrix4x4::Identity);
    EXPECT_EQ(m2->matrix, x::Matrix4x4::Identity);
}

// Box/mesh and mesh/box with the roles and the directions exchanged push alike; the
// meshes with trees push as much as their boxes overlap.
TEST(Resolve, MeshBoxIsBoxMeshExchanged)
{
    coltest::Shapes shapes;
    int pushed = 0;
    for (int n = 0; n < 40; ++n) {
        const auto local = Scatter(shapes, 30, {0, 0, 0}, 2);
        const V3 centre{shapes.Uniform(-2, 2), shapes.Uniform(-2, 2), shapes.Uniform(-2, 2)};
        const V3 half{shapes.Uniform(0.5f, 1.5f), shapes.Uniform(0.5f, 1.5f), shapes.Uniform(0.5f, 1.5f)};
        const V3 angles = shapes.Angles();
        const V3 dBox = Velocity(shapes, 1), dMesh = Velocity(shapes, 1);
        // At least one side may slide: if the box may not, the mesh gets true without a further
        // draw.
        const bool slideBox = shapes.OneIn(2), slideMesh = !slideBox || shapes.OneIn(2);
        const float margin = shapes.OneIn(2) ? 0.01f : 0;
        for (const bool tree : {false, true}) {
            // Resolve moves the objects it is given, so each argument order gets its own pair,
            // built from the same numbers.
            const auto box1 = MakeBox(centre, half, angles), box2 = MakeBox(centre, half, angles);
            const auto mesh1 = MakeMesh(local, tree), mesh2 = MakeMesh(local, tree);
            box1->allowSliding = box2->allowSliding = slideBox;
            mesh1->allowSliding = mesh2->allowSliding = slideMesh;
            ce::ResolveParams boxFirst{dBox, dMesh, margin};
            // The directions belong to the argument positions, so they change places together with
            // the objects.
            ce::ResolveParams meshFirst{dMesh, dBox, margin};
            const bool r1 = ce::Resolve(box1.GetPtr(), mesh1.GetPtr(), &boxFirst);
            const bool r2 = ce::Resolve(mesh2.GetPtr(), box2.GetPtr(), &meshFirst);
            ASSERT_EQ(r1, r2) << n;
            EXPECT_EQ(meshFirst.directionA, dMesh) << "the directions are put back";
            EXPECT_EQ(box1->matrix, box2->matrix) << n;
            EXPECT_EQ(mesh1->matrix, mesh2->matrix) << n;
            // Counts the runs in which the box itself moved, measured against a freshly built one.
            // Runs where only the mesh gave way do not count.
            pushed += !(box1->matrix == MakeBox(centre, half, angles)->matrix);
        }
    }
    EXPECT_GT(pushed, 10);
}

TEST(Resolve, MeshMeshInTheFourTreeCasesSeparates)
{
    coltest::Shapes shapes;
    for (int n = 0; n < 10; ++n) {
        // A slab of triangles in z = 0 and a second one sunk into it from above.
        std::vector<ce::LocalTriangle> lower, upper;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const float x = float(i), y = float(j);
                // Fills only one half of the unit cell, so a tip that comes down in the other half
                // can miss the floor.
                lower.push_back({{{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}}});
                // d is the depth of the tip below z = 0. The other two corners are at z = 1, so
                // only the tip is sunk in.
                const float cx = shapes.Uniform(1, 5), cy = shapes.Uniform(1, 5), d = shapes.Uniform(0.05f, 0.3f);
                upper.push_back({{{cx, cy, -d}, {cx + 0.5f, cy, 1}, {cx, cy + 0.5f, 1}}});
            }
        // Also a single triangle on either side, whose tree is one leaf.
        for (const int trees : {0, 1, 2, 3, 7, 11}) {
            // 7 and 11 have bits 0 and 1 set, like 3, so both meshes get trees. 7 keeps only the
            // first upper triangle, and 11 puts one large triangle in place of the floor.
            const size_t lowerCount = lower.size(), upperCount = trees == 7 ? 1 : upper.size();
            // The tips have x + y of at most 10, well inside the 12 of this triangle's long edge,
            // so each of them pierces it.
            const std::vector<ce::LocalTriangle> big = {{{{0, 0, 0}, {12, 0, 0}, {0, 12, 0}}}};
            const auto a = MakeMesh(trees == 11 ? big : std::vector(lower.begin(), lower.begin() + lowerCount), trees & 1);
            const auto b = MakeMesh({upper.begin(), upper.begin() + upperCount}, trees & 2);
            b->allowSliding = true;
            std::vector<std::pair<size_t, size_t>> before;
            for (size_t i = 0; i < a->triangles.size(); ++i)
                for (size_t j = 0; j < b->triangles.size(); ++j)
                    if (ce::TestTriangleTriangle(a->triangles[i], b->triangles[j]))
                        before.push_back({i, j});
            // Can happen when a lone upper triangle dips through an empty half cell: there is
            // nothing to push, so Resolve is not asked.
            if (before.empty())
                continue;
            // A may not slide, so its direction stays zero. B goes up along +z and has to end
            // 0.001 clear.
            ce::ResolveParams params{{}, {0, 0, 1}, 0.001f};
            ASSERT_TRUE(ce::Resolve(a.GetPtr(), b.GetPtr(), &params)) << n << " " << trees;
            EXPECT_EQ(a->matrix, x::Matrix4x4::Identity) << "A may not slide";
            // The depth of the tips sets the push: each is sunk by at least 0.05 and at most 0.3,
            // which with the margin makes 0.301, just under the upper bound.
            EXPECT_GT(b->matrix.m[3][2], 0.05f) << n << " " << trees;
            EXPECT_LT(b->matrix.m[3][2], 0.31f) << n << " " << trees;
            // Every pair that overlapped is pushed clear, the margin apart.
            int overlapping = 0;
            for (const auto& [i, j] : before)
                overlapping += ce::TestTriangleTriangle(a->triangles[i], b->triangles[j]);
            EXPECT_EQ(overlapping, 0) << n << " " << trees;
        }
    }
}

} // namespace
