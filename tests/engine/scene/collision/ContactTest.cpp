/*
 * Checks the two steps that follow a detected collision: turning a recorded axis number into
 * contact normals, and pushing overlapping shapes apart. The GetInfo tests fill an IntersectInfo
 * by hand instead of running a sweep, so each axis number can be tried on its own, including those
 * out of range. The Resolve tests take a direction and a margin, and allowSliding on each object
 * decides who gives way. ResolveBoxBox moves the boxes themselves, while the two triangle
 * functions add to the offsets and bounds of a ResolveState and leave the shapes where they are.
 */
#include "engine/scene/collision/ceContact.h"
#include "tests/engine/scene/collision/CollisionFixtures.h"

#include <gtest/gtest.h>

namespace {

using coltest::MakeBox;
using coltest::MakeMesh;
using coltest::V3;

// No unit normal looks like this, so a value still equal to it was not written.
const V3 kUnset{7, 7, 7};

void ExpectNear(const V3& got, const V3& want, const char* name)
{
    EXPECT_NEAR(got.x, want.x, 1e-5) << name;
    EXPECT_NEAR(got.y, want.y, 1e-5) << name;
    EXPECT_NEAR(got.z, want.z, 1e-5) << name;
}

ce::ContactInfo Unset()
{
    ce::ContactInfo c;
    c.normalA = c.normalB = kUnset;
    return c;
}

TEST(GetInfoBoxBox, AxisTableSidesFramesAndRange)
{
    // Axes 0 to 2 are A's, 3 to 5 are B's, and 6 + 3 * i + j is A's axis i crossed with B's axis
    // j: 7 is x cross y, which is z, while 6 is x cross x, the zero vector. A zero normal still
    // counts as success.
    struct Case {
        const char* name;
        V3 centreB;
        int32_t axis;
        float frameShiftB;   // along x, applied to B's points only
        bool ok;
        V3 normalA;
    } cases[] = {
        {"B to the right, A's x axis", {3, 0, 0}, 0, 0, true, {-1, 0, 0}},
        {"B to the right, B's x axis", {3, 0, 0}, 3, 0, true, {-1, 0, 0}},
        {"B to the left", {-3, 0, 0}, 0, 0, true, {1, 0, 0}},
        {"B's frame moves it to the left", {3, 0, 0}, 0, -6, true, {1, 0, 0}},
        {"B above, A's x cross B's y", {0, 0, 3}, 7, 0, true, {0, 0, -1}},
        {"concentric: ties give -n", {0, 0, 0}, 1, 0, true, {0, -1, 0}},
        {"parallel cross product: zero normals", {3, 0, 0}, 6, 0, true, {0, 0, 0}},
        {"axis 15", {3, 0, 0}, 15, 0, false, kUnset},
        {"axis -1", {3, 0, 0}, -1, 0, false, kUnset},
    };
    for (const Case& c : cases) {
        ce::IntersectInfo info;
        info.objectA = MakeBox({0, 0, 0}, {1, 2, 1});
        info.objectB = MakeBox(c.centreB, {1, 1, 1});
        info.axis = c.axis;
        ce::ContactInfo contact = Unset();
        // The side B lies on is judged after the frame is applied: 3 - 6 = -3 puts it to the left
        // and turns the normal round, though the box itself has not moved.
        contact.frameB.m[3][0] = c.frameShiftB;
        EXPECT_EQ(ce::GetInfoBoxBox(info, contact), c.ok) << c.name;
        ExpectNear(contact.normalA, c.normalA, c.name);
        // The two normals are opposite; on failure both must still hold kUnset, which is therefore
        // not negated.
        ExpectNear(contact.normalB, c.ok ? -c.normalA : kUnset, c.name);
    }
}

TEST(GetInfoBoxMesh, NormalsPointFromTheTriangleTowardsTheBox)
{
    // One triangle in y = 0 with its normal up, its mesh moved to y = 10.
    const auto mesh = MakeMesh({{{{-2, 0, -2}, {0, 0, 2}, {2, 0, -2}}}}, false, {0, 10, 0});
    // Axis 0 is the triangle's normal, 1 to 3 are the box's axes, and 4 + 3 * i + e is box axis i
    // crossed with edge e. For 11 that is z crossed with (2, 0, -4), which gives (0, 2, 0), turned
    // to -y because the box is below. The side depends on the mesh's offset: against the local y =
    // 0 both heights would be above.
    struct Case {
        const char* name;
        float boxY;
        int32_t axis, triangle;
        bool ok;
        V3 normalA;
    } cases[] = {
        {"above, the triangle's normal", 11.5f, 0, 0, true, {0, 1, 0}},
        {"below, the triangle's normal", 8.5f, 0, 0, true, {0, -1, 0}},
        {"above, the box's y axis", 11.5f, 2, 0, true, {0, 1, 0}},
        {"below, box z cross edge 1", 8.5f, 4 + 3 * 2 + 1, 0, true, {0, -1, 0}},
        {"axis 13", 11.5f, 13, 0, false, kUnset},
        {"no triangle", 11.5f, 0, -1, false, kUnset},
        {"triangle past the end", 11.5f, 0, 1, false, kUnset},
    };
    for (const Case& c : cases) {
        ce::IntersectInfo info;
        info.objectA = MakeBox({0.3f, c.boxY, 0}, {1, 1, 1});
        info.objectB = mesh;
        info.triangleA = 0;
        info.triangleB = c.triangle;
        info.axis = c.axis;
        ce::ContactInfo contact = Unset();
        EXPECT_EQ(ce::GetInfoBoxMesh(info, contact), c.ok) << c.name;
        ExpectNear(contact.normalA, c.normalA, c.name);
    }
}

TEST(GetInfoMeshMesh, TheTwoNormalsEdgePairsAndRange)
{
    const auto lower = MakeMesh({{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}}}, false);
    const auto upper = MakeMesh({{{{0, 0, 1}, {4, 0, 1}, {0, 4, 1}}}, {{{0, 0, 2}, {0, 4, 2}, {4, 0, 2}}}}, false);
    // Axes 0 and 1 are the normals of A and B, and 11 is an in-plane axis, which leaves 2 to 10
    // for the nine edge pairs. Position and not winding decides the sign: triangle 1 of the upper
    // mesh faces down and still gives +z. On axis 11 both triangles span the same y, hence the
    // tie.
    struct Case {
        const char* name;
        int32_t triangleA, axis;
        bool ok;
        V3 normalA;
    } cases[] = {
        {"A above, A's normal", 0, 0, true, {0, 0, 1}},
        {"A above, B's normal", 0, 1, true, {0, 0, 1}},
        {"A above and turned over, A's normal", 1, 0, true, {0, 0, 1}},
        {"in-plane axis: equal middles give -n", 0, 11, true, {0, -1, 0}},
        {"axis 17", 0, 17, false, kUnset},
        {"axis -1", 0, -1, false, kUnset},
        {"triangle -1", -1, 0, false, kUnset},
        {"triangle past the end", 2, 0, false, kUnset},
    };
    for (const Case& c : cases) {
        ce::IntersectInfo info;
        info.objectA = upper;
        info.objectB = lower;
        info.triangleA = c.triangleA;
        info.triangleB = 0;
        info.axis = c.axis;
        ce::ContactInfo contact = Unset();
        EXPECT_EQ(ce::GetInfoMeshMesh(info, contact), c.ok) << c.name;
        ExpectNear(contact.normalA, c.normalA, c.name);
    }
}

TEST(ResolveBoxBox, SharedPushesTheShorterWayAndMarginsOnly)
{
    // At 1.5 the boxes overlap by 2 - 1.5 = 0.5, or 0.25 each when both slide. The length of the
    // direction does not matter, as (3, 0, 0) shows. Towards -x B would have to travel 3.5, so
    // nothing is moved. At 1.99985 the overlap of 0.00015 is halved to 0.000075, too little to
    // move either.
    struct Case {
        const char* name;
        float bX;
        V3 direction;
        bool slideA, slideB;
        float margin;
        bool moved;
        float aX, bX2;
    } cases[] = {
        {"both slide: half each", 1.5f, {3, 0, 0}, true, true, 0, true, -0.25f, 1.75f},
        {"B slides: the whole push", 1.5f, {1, 0, 0}, false, true, 0, true, 0, 2},
        {"A slides: the whole push", 1.5f, {1, 0, 0}, true, false, 0, true, -0.5f, 1.5f},
        {"the other way is shorter", 1.5f, {-1, 0, 0}, true, true, 0, false, 0, 1.5f},
        {"touching, margin 0.01", 2, {1, 0, 0}, false, true, 0.01f, true, 0, 2.01f},
        {"touching, margin 0", 2, {1, 0, 0}, false, true, 0, false, 0, 2},
        {"a shared push too small to move either", 1.99985f, {1, 0, 0}, true, true, 0, false, 0, 1.99985f},
        {"apart", 2.5f, {1, 0, 0}, true, true, 0.01f, false, 0, 2.5f},
    };
    for (const Case& c : cases) {
        const auto a = MakeBox({0, 0, 0}, {1, 1, 1});
        const auto b = MakeBox({c.bX, 0, 0}, {1, 1, 1});
        a->allowSliding = c.slideA;
        b->allowSliding = c.slideB;
        ce::ResolveParams params{{}, c.direction, c.margin};
        EXPECT_EQ(ce::ResolveBoxBox(*a, *b, params), c.moved) << c.name;
        EXPECT_NEAR(a->worldCenter.x, c.aX, 1e-5) << c.name;
        EXPECT_NEAR(b->worldCenter.x, c.bX2, 1e-5) << c.name;
        // The matrix has to move along with worldCenter, since UpdateData works the centre out
        // from it.
        EXPECT_NEAR(b->matrix.m[3][0], c.bX2, 1e-5) << c.name;
    }
}

TEST(ResolveTriangleTriangle, ShorterWayTiesMarginsAndEarlierPushes)
{
    // A lies in z = 0; B stands upright through it from zLow to zHigh.
    struct Case {
        // Pushing B up takes -zLow and pushing it down takes zHigh, so -0.8 to 0.4 gives -0.4,
        // against the direction asked for. With 0.2 found earlier, B counts as starting at z = 0
        // and gets nothing more. Touching still returns true.
        const char* name;
        float zLow, zHigh;
        bool slideA, slideB;
        float margin;
        float earlierB;   // offset of B already found in this pass, along z
        bool overlap;
        float offsetA, offsetB;
    } cases[] = {
        {"up is shorter", -0.2f, 1, false, true, 0, 0, true, 0, 0.2f},
        {"down is shorter", -0.8f, 0.4f, false, true, 0, 0, true, 0, -0.4f},
        {"equal lengths keep directionB", -0.5f, 0.5f, false, true, 0, 0, true, 0, 0.5f},
        {"both slide: half each", -0.2f, 1, true, true, 0, 0, true, -0.1f, 0.1f},
        {"A slides: the whole push", -0.2f, 1, true, false, 0, 0, true, -0.2f, 0},
        {"touching, margin 0.01", 0, 1, false, true, 0.01f, 0, true, 0, 0.01f},
        {"touching, margin 0", 0, 1, false, true, 0, 0, true, 0, 0},
        {"an earlier push already cleared it", -0.2f, 1, false, true, 0, 0.2f, true, 0, 0.2f},
        {"apart", 0.1f, 1, false, true, 0.01f, 0, false, 0, 0},
    };
    // One mesh can serve all the cases, since the pushes are gathered in the state and not applied
    // to the mesh.
    const auto a = MakeMesh({{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}}}, false);
    for (const Case& c : cases) {
        const auto b = MakeMesh({{{{1, 1, c.zLow}, {1, 1, c.zHigh}, {2, 1, c.zHigh}}}}, false);
        a->allowSliding = c.slideA;
        b->allowSliding = c.slideB;
        ce::ResolveState state{{}, {0, 0, c.earlierB}, a->aabb, b->aabb};
        ce::ResolveParams params{{}, {0, 0, 2}, c.margin};
        EXPECT_EQ(ce::ResolveTriangleTriangle(*a, 0, *b, 0, state, params), c.overlap) << c.name;
        EXPECT_NEAR(state.offsetA.z, c.offsetA, 1e-5) << c.name;
        EXPECT_NEAR(state.offsetB.z, c.offsetB, 1e-5) << c.name;
        // The bounds began without the earlier offset, so they shift by just what this call added.
        EXPECT_NEAR(state.boundsB.min.z, b->aabb.min.z + c.offsetB - c.earlierB, 1e-5) << c.name;
        EXPECT_NEAR(state.boundsA.max.z, a->aabb.max.z + c.offsetA, 1e-5) << c.name;
    }
    ce::ResolveState state{{}, {}, a->aabb, a->aabb};
    EXPECT_FALSE(ce::ResolveTriangleTriangle(*a, 1, *a, 0, state, {})) << "a triangle past the end";
}

TEST(ResolveBoxTriangle, PushesAlongDirectionBOnly)
{
    // The way is fixed here, unlike for two triangles: at -0.8 the mesh would need 1.8 to clear
    // the top and only 0.2 to leave below, and neither is done, though the overlap is reported.
    struct Case {
        const char* name;
        float triangleY;
        bool slideBox, slideMesh;
        float margin;
        bool overlap;
        float offsetA, offsetB;
    } cases[] = {
        {"inside the top: the mesh goes up", 0.8f, false, true, 0, true, 0, 0.2f},
        {"the box goes down", 0.8f, true, false, 0, true, -0.2f, 0},
        {"both: half each", 0.8f, true, true, 0, true, -0.1f, 0.1f},
        {"inside the bottom: never the other way", -0.8f, true, true, 0, true, 0, 0},
        {"touching the top, margin 0.01", 1, false, true, 0.01f, true, 0, 0.01f},
        {"touching the top, margin 0", 1, false, true, 0, true, 0, 0},
        {"above", 1.2f, false, true, 0.01f, false, 0, 0},
    };
    const auto box = MakeBox({0, 0, 0}, {1, 1, 1});
    for (const Case& c : cases) {
        const auto mesh = MakeMesh({{{{-2, c.triangleY, -2}, {0, c.triangleY, 2}, {2, c.triangleY, -2}}}}, false);
        box->allowSliding = c.slideBox;
        mesh->allowSliding = c.slideMesh;
        ce::ResolveState state{{}, {}, box->aabb, mesh->aabb};
        ce::ResolveParams params{{}, {0, 1, 0}, c.margin};
        EXPECT_EQ(ce::ResolveBoxTriangle(*box, *mesh, 0, state, params), c.overlap) << c.name;
        EXPECT_NEAR(state.offsetA.y, c.offsetA, 1e-5) << c.name;
        EXPECT_NEAR(state.offsetB.y, c.offsetB, 1e-5) << c.name;
        EXPECT_NEAR(state.boundsA.max.y, 1 + c.offsetA, 1e-5) << c.name;
    }
}

} // namespace
