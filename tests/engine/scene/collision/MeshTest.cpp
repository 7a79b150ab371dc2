/*
 * Exercises collision meshes end to end: deriving world data from local triangles, building the
 * tree over them, translating both, and querying by closest point, triangle lookup and line
 * segment. Row gives meshes whose coordinates can be worked out by hand, while RandomMesh gives
 * scattered ones for comparing a tree query with a plain walk, or a tree before and after a move.
 * The tests refresh or build a mesh before they query its world triangles. The triangle map and
 * the statistics object are global, so the tests that set them also clear them.
 */
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/collision/ceOverlap.h"
#include "engine/scene/collision/ceStatistics.h"
#include "engine/scene/collision/ceTriangleMap.h"
#include "tests/engine/scene/collision/CollisionFixtures.h"

#include <gtest/gtest.h>

namespace {

using coltest::V3;

ce::LocalTriangle Local(V3 a, V3 b, V3 c)
{
    return {{a, b, c}};
}

// n triangles in a row along x, each one unit wide, plus what the test adds.
x::H<ce::Mesh> Row(int n)
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    for (int i = 0; i < n; ++i)
        mesh->localTriangles.push_back(Local({float(i), 0, 0}, {i + 0.5f, 1, 0}, {i + 1.0f, 0, 0.5f}));
    return mesh;
}

// The first vertex is drawn with a range argument of 20 and the others are offsets drawn with 1,
// so each triangle is small against the spread of the mesh and a tree has something to separate.
x::H<ce::Mesh> RandomMesh(coltest::Shapes& shapes, int n)
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    for (int i = 0; i < n; ++i) {
        const V3 c = shapes.Point(20);
        mesh->localTriangles.push_back(Local(c, c + shapes.Point(1), c + shapes.Point(1)));
    }
    return mesh;
}

TEST(MeshData, UpdateDataDerivesWorldTrianglesAndBox)
{
    x::H<ce::Mesh> mesh = Row(2);
    // Row 3 of the matrix is the translation, so the top vertex of triangle 1 goes from (1.5, 1,
    // 0) to (1.5, 11, 0). The tree set next is a placeholder with one leaf, there so that the
    // refresh has something to drop.
    mesh->matrix.m[3][1] = 10;
    mesh->tree = {0, 3};
    mesh->UpdateData();
    ASSERT_EQ(mesh->triangles.size(), 2u);
    EXPECT_TRUE(mesh->validData);
    EXPECT_EQ(mesh->triangles[1].index, 1);
    EXPECT_EQ(mesh->triangles[1].vertex[1], (V3{1.5f, 11, 0}));
    EXPECT_EQ(mesh->triangles[1].normal, x::Cross(mesh->triangles[1].edge0, mesh->triangles[1].edge1));
    EXPECT_EQ(mesh->aabb, (x::Box_<float>({0, 10, 0}, {2, 11, 0.5f})));
    EXPECT_TRUE(mesh->tree.empty()) << "a refresh drops the tree";

    // With no triangles there is nothing to bound: the box falls back to the unit box, validData
    // stays false, and BuildTree adds no root.
    x::H<ce::Mesh> empty(new ce::Mesh);
    empty->UpdateData();
    EXPECT_EQ(empty->aabb, (x::Box_<float>({0, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(empty->validData);
    empty->BuildTree();
    EXPECT_TRUE(empty->tree.empty());
}

// The tree is a binary heap of 32-bit words: the root is slot 1 and the children of slot a are 2a
// and 2a + 1. The leaf for position 0 is 0 << 2 | 3 = 3, while the two low bits of an inner node
// give its split axis. Three triangles need inner nodes 1 and 2 and leaves 3, 4 and 5, which with
// slot 0 makes six words.
TEST(MeshTree, OneAndThreeTriangles)
{
    x::H<ce::Mesh> one = Row(1);
    one->BuildTree();
    EXPECT_EQ(one->tree, (std::vector<uint32_t>{0, 3}));

    x::H<ce::Mesh> three = Row(3);
    three->BuildTree();
    ASSERT_EQ(three->tree.size(), 6u);
    EXPECT_EQ(three->tree[1] & 3, 0u) << "split along x, the widest";
    EXPECT_TRUE(ce::Mesh::IsLeaf(three->tree[3]));
    EXPECT_TRUE(ce::Mesh::IsLeaf(three->tree[4]));
    EXPECT_TRUE(ce::Mesh::IsLeaf(three->tree[5]));
    EXPECT_FALSE(ce::Mesh::IsLeaf(three->tree[2]));
    // The left part holds the first two triangles along x: it reaches x = 2.
    EXPECT_FLOAT_EQ(ce::Mesh::Bound(three->tree[2]), 2);
    // A leaf holds a position in triangles, and the index found there names the local triangle it
    // came from, so the two are checked separately.
    EXPECT_EQ(three->tree[3] >> 2, 2u);
    EXPECT_EQ(three->triangles[three->tree[3] >> 2].index, 2);
}

TEST(MeshTree, CoincidentTrianglesStayReachable)
{
    x::H<ce::Mesh> mesh(new ce::Mesh);
    for (int i = 0; i < 5; ++i)
        mesh->localTriangles.push_back(Local({3, 3, 3}, {3, 3, 3}, {3, 3, 3}));
    // These triangles share one point as their bounds, so no axis can separate them, yet the build
    // must end with a usable tree. The query point lies 5 - 3 = 2 above them, inside the starting
    // limit of 10.
    mesh->BuildTree();
    ASSERT_TRUE(mesh->HasTree());
    float distance = 10;
    V3 closest;
    EXPECT_TRUE(mesh->FindClosestPoint({3, 5, 3}, distance, closest));
    EXPECT_FLOAT_EQ(distance, 2);
}

TEST(MeshTree, TranslateMovesBoundsButNoLeaf)
{
    coltest::Shapes shapes;
    // As 37 is not a power of two, the leaves cannot all lie at one depth, and the loop below
    // meets inner nodes with a leaf beside another inner node.
    x::H<ce::Mesh> mesh = RandomMesh(shapes, 37);
    mesh->BuildTree();
    const std::vector<uint32_t> tree = mesh->tree;
    const std::vector<ce::Triangle> triangles = mesh->triangles;
    const x::Box_<float> aabb = mesh->aabb;

    // A move this small is ignored altogether, so tree and box must stay exactly equal, not just
    // close.
    mesh->Translate({0.00005f, 0, 0});
    EXPECT_EQ(mesh->tree, tree);
    EXPECT_EQ(mesh->aabb, aabb);

    mesh->Translate({1, 0, 0});
    EXPECT_EQ(mesh->matrix.m[3][0], 1);
    EXPECT_EQ(mesh->aabb.min.x, aabb.min.x + 1);
    EXPECT_EQ(mesh->aabb.max.y, aabb.max.y);
    for (size_t i = 0; i < triangles.size(); ++i)
        EXPECT_EQ(mesh->triangles[i].vertex[2].x, triangles[i].vertex[2].x + 1);
    EXPECT_EQ(mesh->tree[1], tree[1]);
    int moved = 0;
    for (uint32_t a = 1; 2 * a + 1 < tree.size(); ++a) {
        // Leaves have no children, and a zero word past the root is an empty slot. The root is
        // exempt from the zero check because it carries only its axis, and a split along x gives
        // the word 0.
        if (ce::Mesh::IsLeaf(tree[a]) || (a > 1 && tree[a] == 0))
            continue;
        for (uint32_t child : {2 * a, 2 * a + 1}) {
            if (ce::Mesh::IsLeaf(tree[child])) {
                EXPECT_EQ(mesh->tree[child], tree[child]) << "leaf " << child;
                continue;
            }
            EXPECT_EQ(mesh->tree[child] & 3, tree[child] & 3);
            // The bound in a child's word is measured along the axis of its parent, so a move of 1
            // in x shifts it only where the parent splits along x. The bound shares its word with
            // the axis bits, hence the tolerance.
            const float shift = (tree[a] & 3) == 0 ? 1.0f : 0.0f;
            EXPECT_NEAR(ce::Mesh::Bound(mesh->tree[child]), ce::Mesh::Bound(tree[child]) + shift, 1e-5);
            moved += shift > 0;
        }
    }
    EXPECT_GT(moved, 0);
}

TEST(MeshTree, FindClosestPointWithTheTreeEqualsTheWalk)
{
    coltest::Shapes shapes;
    x::H<ce::Mesh> mesh = RandomMesh(shapes, 300);
    // The copy is taken before BuildTree and only refreshed, so it has the same triangles but no
    // tree and its query has to go through them directly.
    x::H<ce::Mesh> walk(new ce::Mesh(*mesh));
    mesh->BuildTree();
    walk->UpdateData();
    ASSERT_TRUE(mesh->HasTree());
    ASSERT_FALSE(walk->HasTree());
    int hits = 0;
    for (int i = 0; i < 500; ++i) {
        const V3 p = shapes.Point(25);
        const float limit = shapes.Uniform(0.5f, 6);
        // The distance goes in as the search limit and comes out as the distance found. On a miss
        // it keeps the limit, so the two values must match in both cases.
        float withTree = limit, withoutTree = limit;
        V3 a, b;
        const bool found = mesh->FindClosestPoint(p, withTree, a);
        ASSERT_EQ(found, walk->FindClosestPoint(p, withoutTree, b)) << i;
        ASSERT_EQ(withTree, withoutTree) << i;
        hits += found;
    }
    EXPECT_GT(hits, 100);
    float far = 1;
    V3 closest;
    EXPECT_FALSE(mesh->FindClosestPoint({100, 100, 100}, far, closest));
    EXPECT_EQ(far, 1);
}

TEST(MeshSurfaces, IdsCopiesAndStaticMeshes)
{
    x::H<ce::Mesh> mesh = Row(3);
    mesh->UpdateData();
    mesh->SetSurfaceId(1, 7);
    // A negative triangle index is ignored. Setting index 1 alone grows the list to two entries,
    // with 0 filling the gap before it.
    mesh->SetSurfaceId(-1, 9);
    EXPECT_EQ(mesh->surfaceIds, (std::vector<int32_t>{0, 7}));
    EXPECT_EQ(mesh->GetSurfaceId(1), 7);
    EXPECT_EQ(mesh->GetSurfaceId(2), -1) << "beyond the ids";
    EXPECT_EQ(mesh->GetSurfaceId(3), -1) << "beyond the triangles";
    mesh->SetSurfaceName(7);
    EXPECT_EQ(mesh->surfaceNames.at(7), u"Default");

    x::H<ce::Mesh> copy(static_cast<ce::Mesh*>(mesh->Clone()));
    EXPECT_EQ(copy->GetSurfaceId(1), 7);
    EXPECT_EQ(copy->surfaceNames, mesh->surfaceNames);
    EXPECT_EQ(copy->GetClass()->GetName(), u"ceMesh");

    x::H<ce::Mesh> stored(new ce::Mesh);
    // A static mesh owns its world triangles directly and has no local ones to derive them from.
    // UpdateData must therefore keep triangles and tree and only mark the data valid; rebuilding
    // from the empty local list would wipe the mesh.
    stored->isStatic = true;
    stored->triangles = mesh->triangles;
    stored->aabb = mesh->aabb;
    stored->BuildTree();
    const std::vector<uint32_t> tree = stored->tree;
    stored->UpdateData();
    EXPECT_TRUE(stored->validData);
    EXPECT_EQ(stored->tree, tree);
    EXPECT_EQ(stored->triangles.size(), 3u);
    std::vector<ce::LocalTriangle> local;
    stored->GetLocalTriangles(local);
    EXPECT_TRUE(local.empty());
    x::H<ce::Mesh> storedCopy(new ce::Mesh(*stored));
    EXPECT_TRUE(storedCopy->isStatic);
}

TEST(BoxTriangles, TwelveInOrder)
{
    x::H<ce::Box> box(new ce::Box);
    // Centre plus and minus half size gives x from 0 to 2, y from -1 to 3 and z from -2 to 4, the
    // values that the corners below are made of.
    box->SetCenter({1, 1, 1});
    box->SetHalfSize({1, 2, 3});
    std::vector<ce::LocalTriangle> local;
    box->GetLocalTriangles(local);
    ASSERT_EQ(local.size(), 12u);
    EXPECT_EQ(local[0].vertex[0], (V3{0, -1, -2}));   // corner 0
    EXPECT_EQ(local[0].vertex[1], (V3{0, 3, -2}));    // corner 1
    EXPECT_EQ(local[2].vertex[0], (V3{2, -1, 4}));    // corner 7
    EXPECT_EQ(local[11].vertex[2], (V3{2, -1, 4}));   // (4, 3, 7)
    box->matrix.m[3][0] = 5;
    std::vector<ce::Triangle> world;
    box->GetWorldTriangles(world);
    ASSERT_EQ(world.size(), 12u);
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(world[i].vertex[k], local[i].vertex[k] + V3(5, 0, 0));
    EXPECT_EQ(world[4].edge1, world[4].vertex[2] - world[4].vertex[0]);
}

TEST(TriangleMap, FindsAnyOrderWithinTheTolerance)
{
    EXPECT_EQ(ce::FindTriangleIndex({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), -1) << "no map";
    x::H<ce::Mesh> mesh = Row(40);
    // This triangle gets index 40 and starts at x = 5 just as triangle 5 does, so a lookup by the
    // first x alone could return the wrong one.
    mesh->localTriangles.push_back(Local({5, 0, 0.00002f}, {5, 0, 0.00004f}, {5, 9, 0}));   // the same first x
    mesh->BuildTriangleMap();
    const ce::LocalTriangle t = mesh->localTriangles[17];
    struct Case {
        const char* name;
        V3 a, b, c;
        int32_t index;
    } cases[] = {
        {"as stored", t.vertex[0], t.vertex[1], t.vertex[2], 17},
        {"reversed", t.vertex[2], t.vertex[1], t.vertex[0], 17},
        {"rotated", t.vertex[1], t.vertex[2], t.vertex[0], 17},
        {"within the tolerance", t.vertex[0] + V3(0.00009f, 0, 0), t.vertex[1] - V3(0, 0.00009f, 0), t.vertex[2], 17},
        {"beyond the tolerance", t.vertex[0] + V3(0.0002f, 0, 0), t.vertex[1], t.vertex[2], -1},
        {"same first x, other triangle", {5, 0, 0.00004f}, {5, 9, 0}, {5, 0, 0.00002f}, 40},
        {"unknown", {100, 0, 0}, {101, 0, 0}, {100, 1, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ce::FindTriangleIndex(c.a, c.b, c.c), c.index) << c.name;
    // The map outlives the mesh variable's test unless it is cleared, and the "no map" check at
    // the top relies on starting without one.
    ce::Mesh::ClearTriangleMap();
    EXPECT_EQ(ce::FindTriangleIndex(t.vertex[0], t.vertex[1], t.vertex[2]), -1);
}

TEST(LineSegmentMesh, HitsMissesAndCountsTrianglesInBounds)
{
    x::H<ce::Mesh> mesh = Row(4);
    mesh->UpdateData();
    ce::statistics = new ce::Statistics;
    // At x = 1.5 only triangle 1, spanning x from 1 to 2, is in the bounds. Its surface at (1.5,
    // 0.2) lies at z = 0.2, between the ends of the segment.
    EXPECT_TRUE(ce::TestLineSegmentMesh({{1.5f, 0.2f, -1}, {1.5f, 0.2f, 1}}, *mesh));
    EXPECT_FALSE(ce::TestLineSegmentMesh({{1.05f, 0.9f, -1}, {1.05f, 0.9f, 1}}, *mesh)) << "through a gap";
    EXPECT_FALSE(ce::TestLineSegmentMesh({{1.5f, 0.2f, 1}, {1.5f, 0.2f, 2}}, *mesh)) << "short of the plane";
    EXPECT_FALSE(ce::TestLineSegmentMesh({{50, 0, 0}, {51, 0, 0}}, *mesh));
    // The third segment starts at z = 1 while the triangles end at z = 0.5, so it is rejected by
    // bounds and adds nothing to the count.
    EXPECT_EQ(ce::statistics->segTriTests, 2) << "one triangle in the bounds of each of the first two";
    const int32_t counted = ce::statistics->segTriTests;
    ce::TestLineSegmentMesh({{50, 0, 0}, {51, 0, 0}}, *mesh);
    EXPECT_EQ(ce::statistics->segTriTests, counted) << "no triangle in its bounds";
    ce::statistics = nullptr;
}

} // namespace
