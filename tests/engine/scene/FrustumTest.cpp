/*
 * Checks the camera's view volume and the frustum's box tests against answers worked out
 * separately. The camera turns its view and projection into a frustum, which may then be narrowed
 * to a polygon and asked whether a box is seen or wholly inside. Random views and boxes are judged
 * by double-precision geometry, leaving out results too close to zero for float rounding. The last
 * test instead repeats the frustum's own axes in a plain float loop and demands the same answer
 * without any margin. Fixed seeds make a failing round repeatable, and minimum counts keep a test
 * from passing on one kind of answer alone.
 */
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoFrustum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using V3 = x::Vector3_<float>;
using Box = x::Box_<float>;

// The second argument is half an edge: a box at z = 9000 with half 1 spans 8999 to 9001.
Box BoxAt(V3 centre, float half) { return {centre - V3{half, half, half}, centre + V3{half, half, half}}; }

x::Matrix4x4 LookAt(V3 eye, V3 target)
{
    x::Matrix4x4 view;
    view.SetLookAt(eye, target, {0, 1, 0});
    return view;
}

TEST(Camera, DefaultsAndDerivedEye)
{
    x::H<zo::Camera> camera(new zo::Camera);
    const x::Matrix4x4 p = camera->GetProjection();
    // The horizontal scale is three quarters of the vertical one, so the default view is 4 wide
    // for 3 high.
    EXPECT_FLOAT_EQ(p.m[0][0], 0.75f * p.m[1][1]);
    EXPECT_EQ(camera->GetEye(), (V3{0, 0, 0}));
    EXPECT_EQ(camera->GetTarget(), (V3{0, 0, 1}));
    zo::Frustum* frustum = camera->GetFrustum();
    ASSERT_EQ(frustum, &camera->GetOwnFrustum());
    EXPECT_EQ(frustum->GetKind(), 0);
    // Four corners give 4 + 4 * 7 = 32 axes, the count that the separating-axis test below also
    // expects.
    EXPECT_EQ(frustum->GetAxes().size(), 32u);
    // A box around the eye itself is seen, because the hull starts at the eye and not at the near
    // plane.
    EXPECT_TRUE(frustum->TestBox(BoxAt({0, 0, 0}, 0.01f)));
    EXPECT_TRUE(frustum->TestBox(BoxAt({0, 0, 9000}, 1)));
    EXPECT_FALSE(frustum->TestBox(BoxAt({0, 0, 20000}, 1)));
    EXPECT_FALSE(frustum->TestBox(BoxAt({0, 0, -50}, 1)));
    // The far plane lies at the projection's far distance, the eye inside it.
    EXPECT_NEAR(-frustum->GetFarPlane().d, 10000, 20);   // the far distance's own float rounding
    // The plane's normal points away from the view, so a negative distance means inside.
    EXPECT_LT(frustum->GetFarPlane().Distance({0, 0, 0}), 0);

    // A projection alone keeps the eye and the target.
    camera->SetView(LookAt({1, 2, 3}, {1, 2, 10}));
    x::Matrix4x4 wide;
    wide.SetPerspectiveFov(1.2f, 1, 0.5f, 100);
    camera->SetProjection(wide);
    EXPECT_NEAR(camera->GetEye().y, 2, 1e-5f);
    // The view was aimed at z = 10, but the target is derived one unit ahead of the eye: 3 + 1 =
    // 4.
    EXPECT_NEAR(camera->GetTarget().z, 4, 1e-5f);
    // The far distance of 100 starts at the eye's z = 3 and ends at 103, well short of this box at
    // 199.
    EXPECT_FALSE(camera->GetFrustum()->TestBox(BoxAt({1, 2, 200}, 1)));
}

TEST(Camera, OrthographicProjectionBuildsABoxVolume)
{
    x::H<zo::Camera> camera(new zo::Camera);
    x::Matrix4x4 ortho;
    ortho.SetOrthographic(10, 5, 1, 101);
    // This element is 1 in an orthographic matrix and 0 in a perspective one, so it tells the two
    // apart.
    ASSERT_EQ(ortho.m[3][3], 1);
    camera->SetViewProjection(x::Matrix4x4::Identity, ortho);
    const zo::Frustum& f = *camera->GetFrustum();
    EXPECT_EQ(f.GetKind(), 1);
    ASSERT_EQ(f.GetCorners().size(), 8u);
    // Two boxes need 3 + 3 face normals and 3 * 3 edge cross products, 15 axes in all.
    EXPECT_EQ(f.GetAxes().size(), 15u);
    // Corner 0 lies on the near plane and corner 4 on the far plane.
    EXPECT_NEAR(f.GetCorners()[0].z, 1, 1e-4f);
    EXPECT_NEAR(f.GetCorners()[4].z, 101, 1e-3f);
    // The first two arguments of the projection act as half extents: x up to 9.5 is within 10,
    // while the next box starts at 11.5 and is out.
    EXPECT_TRUE(f.TestBox(BoxAt({9, 4, 50}, 0.5f)));
    EXPECT_FALSE(f.TestBox(BoxAt({12, 0, 50}, 0.5f)));
    EXPECT_FALSE(f.TestBox(BoxAt({0, 0, -2}, 0.5f)));   // behind the eye, which the hull holds
    // Touching the side at x = 10 is still visible; a hair beyond is not.
    EXPECT_TRUE(f.TestBox({{10, -1, 40}, {11, 1, 41}}));
    EXPECT_FALSE(f.TestBox({{10.01f, -1, 40}, {11, 1, 41}}));
}

TEST(Camera, SetFrustumHoldsUntilTheNextRebuild)
{
    x::H<zo::Camera> camera(new zo::Camera);
    x::H<zo::Frustum> other(new zo::Frustum);
    camera->SetFrustum(other.GetPtr());
    // Passing null changes nothing; the frustum set before it stays in use.
    camera->SetFrustum(nullptr);
    EXPECT_EQ(camera->GetFrustum(), other.GetPtr());
    // One reference is the local handle's and one the camera's. Setting the view rebuilds the
    // camera's own frustum and gives the second one back.
    EXPECT_EQ(other->GetRefCount(), 2);
    camera->SetView(x::Matrix4x4::Identity);
    EXPECT_EQ(camera->GetFrustum(), &camera->GetOwnFrustum());
    EXPECT_EQ(other->GetRefCount(), 1);
}

TEST(Camera, CurrentIsTheDeviceLayersCamera)
{
    // This holds only if no earlier test in the process left a camera current.
    EXPECT_FALSE(zo::HasCurrentCamera());
    zo::MakeCurrentCamera(true);
    ASSERT_TRUE(zo::Camera::current);
    EXPECT_TRUE(zo::HasCurrentCamera());
    EXPECT_EQ(zo::GetCurrentCamera(), zo::Camera::current.Get());
    zo::MakeCurrentCamera(false);
    EXPECT_FALSE(zo::Camera::current);
    EXPECT_FALSE(zo::HasCurrentCamera());
    EXPECT_EQ(zo::GetCurrentCamera(), nullptr);
}

TEST(Frustum, NewFrustumSeesEverythingAndEmptyAxesNothing)
{
    zo::Frustum f;
    EXPECT_TRUE(f.TestBox(BoxAt({1e6f, 0, 0}, 1)));
    // The triangle lies at z = 20000, beyond the default far distance of about 10000, so nothing
    // of the view is left through it.
    std::vector<V3> beyond{{-1, -1, 20000}, {1, -1, 20000}, {0, 1, 20000}};
    x::H<zo::Camera> camera(new zo::Camera);
    // Narrowing works on a copy, which leaves the camera's own frustum as it was.
    zo::Frustum narrowed = *camera->GetFrustum();
    const size_t axes = narrowed.GetAxes().size();
    narrowed.NarrowToPolygon(beyond);
    EXPECT_TRUE(narrowed.GetSidePlanes().empty());
    EXPECT_TRUE(narrowed.GetCorners().empty());
    // The axes stay even though corners and side planes are gone, so the axis count cannot be used
    // to tell that a frustum was narrowed to nothing.
    EXPECT_EQ(narrowed.GetAxes().size(), axes);
}

// Exact separating-axis answer for an axis-aligned box against the hull of the eye and
// the corners, in double precision: the box's face normals, the hull's face normals and
// every cross product of box and hull edges.
struct Oracle {
    using D3 = std::array<double, 3>;
    static D3 Of(const V3& v) { return {v.x, v.y, v.z}; }
    static D3 Sub(D3 a, D3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
    static D3 Cross(D3 a, D3 b)
    {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
    static double Dot(D3 a, D3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

    // The signed gap on the best separating axis (> 0 separated), each axis normalised.
    static double Gap(const V3& eyeF, const std::vector<V3>& cornersF, const Box& box)
    {
        const D3 eye = Of(eyeF);
        // The hull is the pyramid from the eye to the corners, so the space before the near plane
        // belongs to it.
        std::vector<D3> hull{eye};
        for (const V3& c : cornersF)
            hull.push_back(Of(c));
        const size_t k = cornersF.size();
        std::vector<D3> hullEdges;
        std::vector<D3> axes{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (size_t i = 0; i < k; ++i) {
            const D3 a = Of(cornersF[i]);
            // The index wraps so that the last corner is joined to the first.
            const D3 b = Of(cornersF[(i + 1) % k]);
            hullEdges.push_back(Sub(b, a));
            hullEdges.push_back(Sub(a, eye));
            axes.push_back(Cross(Sub(a, eye), Sub(b, a)));   // side face
        }
        // The far face's normal comes from the first three corners, which therefore must not lie
        // on one line.
        axes.push_back(Cross(Sub(Of(cornersF[1]), Of(cornersF[0])), Sub(Of(cornersF[2]), Of(cornersF[1]))));
        // Each corner adds two edges, crossed with three box edges, and one side face. With the
        // box's three normals and the far face that is 4 + 7k axes for k corners, 25 for a
        // triangle.
        for (const D3& e : hullEdges)
            for (const D3& u : std::vector<D3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})
                axes.push_back(Cross(e, u));
        const D3 lo = Of(box.min);
        const D3 hi = Of(box.max);
        double best = -1e300;
        for (D3 axis : axes) {
            const double length = std::sqrt(Dot(axis, axis));
            // Parallel edges have no cross product to speak of; normalising it would turn rounding
            // noise into an axis.
            if (length < 1e-9)
                continue;
            for (double& c : axis)
                c /= length;
            double hullLo = 1e300, hullHi = -1e300;
            for (const D3& p : hull) {
                hullLo = std::min(hullLo, Dot(axis, p));
                hullHi = std::max(hullHi, Dot(axis, p));
            }
            double boxLo = 0, boxHi = 0;
            for (int i = 0; i < 3; ++i) {
                // The sign of each component picks the box face that gives the lower or upper end.
                // For a component of -0.5 and a box from 2 to 4, the low end is -0.5 * 4 = -2 and
                // the high end -1.
                boxLo += axis[i] * (axis[i] > 0 ? lo[i] : hi[i]);
                boxHi += axis[i] * (axis[i] > 0 ? hi[i] : lo[i]);
            }
            // One axis with a positive gap is enough to prove separation, so the largest gap
            // decides. A hull from -1 to 1 and a box from 2 to 3 on an axis give 2 - 1 = 1;
            // overlapping ranges give a negative number.
            best = std::max(best, std::max(boxLo - hullHi, hullLo - boxHi));
        }
        return best;
    }
};

// The points go round once from the angle `turn`, in radians. Four sides of radius 1 with no turn
// give (1, 0), (0, 1), (-1, 0) and (0, -1), all at the same z.
std::vector<V3> RegularPolygon(int sides, float radius, float z, float turn)
{
    std::vector<V3> points;
    for (int i = 0; i < sides; ++i) {
        const float a = turn + 6.2831853f * float(i) / float(sides);
        points.push_back({radius * std::cos(a), radius * std::sin(a), z});
    }
    return points;
}

// A seeded perspective view somewhere in a field 100 units wide, seen through a regular
// polygon of `sides` (none for 0).
zo::Frustum RandomView(std::mt19937& random, int sides, float farSpread)
{
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> positive(0.05f, 1);
    const V3 eye{unit(random) * 50, unit(random) * 50, unit(random) * 50};
    const V3 target = eye + V3{unit(random), unit(random), unit(random)} * 10;
    x::Matrix4x4 projection;
    // The far distance is 30 plus 5 to 100 percent of farSpread, so a spread of 100 gives 35 to
    // 130.
    projection.SetPerspectiveFov(0.4f + positive(random), 0.5f + positive(random), 0.1f, 30 + farSpread * positive(random));
    zo::Frustum f;
    f.SetPerspective(LookAt(eye, target), projection);
    // The polygon is given relative to the view, five units ahead. Its radius stays below 0.7,
    // small enough to keep all its corners when clipped, which the separating-axis test asserts.
    if (sides)
        f.NarrowToPolygon(RegularPolygon(sides, 0.7f * positive(random), 5, unit(random)));
    return f;
}

// Seeded random cameras and boxes, plain and seen through triangles, quads and pentagons:
// the frustum's answer agrees with the exact one wherever the gap is not within rounding.
TEST(Frustum, TestBoxAgreesWithTheExactSeparatingAxes)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> positive(0.05f, 1);
    int visible = 0, hidden = 0;
    for (const int sides : {0, 3, 4, 5}) {
        for (int round = 0; round < 40; ++round) {
            const zo::Frustum f = RandomView(random, sides, 100);
            if (sides) {
                ASSERT_EQ(f.GetCorners().size(), size_t(sides));
                // These are the same 4 + 7k axes that the exact check builds: 25 for a triangle,
                // 32 for a quad, 39 for a pentagon.
                ASSERT_EQ(f.GetAxes().size(), size_t(4 + sides * 7));
            }
            for (int b = 0; b < 200; ++b) {
                // Centres lie up to 120 from the eye on each axis, about as far as the views
                // reach, so both seen and hidden boxes turn up.
                const V3 c = f.GetEye() + V3{unit(random), unit(random), unit(random)} * 120;
                const V3 half{positive(random) * 8, positive(random) * 8, positive(random) * 8};
                const Box box{c - half, c + half};
                const double gap = Oracle::Gap(f.GetEye(), f.GetCorners(), box);
                // Within a hundredth of touching, float rounding may decide the answer either way,
                // so such boxes are not compared.
                if (std::fabs(gap) < 1e-2)
                    continue;
                const bool seen = gap < 0;
                (seen ? visible : hidden)++;
                ASSERT_EQ(f.TestBox(box), seen) << "sides " << sides << " round " << round << " box " << b
                                                << " gap " << gap;
            }
        }
    }
    // Without these floors the test could pass with nearly all boxes skipped or on one side.
    EXPECT_GT(visible, 200);
    EXPECT_GT(hidden, 200);
}

// Exact containment in the pyramid of the eye and the corners, in double precision: the
// largest signed distance of a box corner from the hull's faces (< 0 inside).
double PyramidReach(const V3& eyeF, const std::vector<V3>& cornersF, const Box& box)
{
    using D3 = Oracle::D3;
    const D3 eye = Oracle::Of(eyeF);
    std::vector<D3> corners;
    D3 centre{0, 0, 0};
    for (const V3& c : cornersF) {
        corners.push_back(Oracle::Of(c));
        // The sum comes out halfway between the eye and the mean of the corners, a point surely
        // inside the hull. With the eye at z = 0 and corners at z = 10 it lies at z = 5.
        for (int i = 0; i < 3; ++i)
            centre[size_t(i)] += (corners.back()[size_t(i)] + eye[size_t(i)]) / (2.0 * double(cornersF.size()));
    }
    std::vector<std::pair<D3, double>> faces;   // unit normal pointing out, offset
    auto face = [&](D3 a, D3 b, D3 c) {
        D3 n = Oracle::Cross(Oracle::Sub(b, a), Oracle::Sub(c, a));
        const double length = std::sqrt(Oracle::Dot(n, n));
        for (double& v : n)
            v /= length;
        double d = -Oracle::Dot(n, a);
        // The inner point must be on the negative side of the plane, so a normal that faces it is
        // turned round. That makes the result independent of the order in which the corners run.
        if (Oracle::Dot(n, centre) + d > 0) {
            for (double& v : n)
                v = -v;
            d = -d;
        }
        faces.push_back({n, d});
    };
    const size_t k = corners.size();
    for (size_t i = 0; i < k; ++i)
        face(eye, corners[i], corners[(i + 1) % k]);
    face(corners[0], corners[1], corners[2]);
    // The hull is convex, so a box is inside when its eight corners are behind all faces. The
    // largest distance is negative only then.
    double reach = -1e300;
    for (int m = 0; m < 8; ++m) {
        // The bits of m choose the corner: m = 5 takes the maximum x, the minimum y and the
        // maximum z.
        const D3 p{m & 1 ? box.max.x : box.min.x, m & 2 ? box.max.y : box.min.y, m & 4 ? box.max.z : box.min.z};
        for (const auto& [n, d] : faces)
            reach = std::max(reach, Oracle::Dot(n, p) + d);
    }
    return reach;
}

// Seeded cameras, plain and seen through polygons, and boxes around their views: a box
// counts as inside exactly when all of it lies in the hull (wherever that is not within
// rounding), and the box test then sees it.
TEST(Frustum, ContainsBoxOnlyWhenTheWholeBoxIsInside)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> positive(0.05f, 1);
    int inside = 0, across = 0;
    for (const int sides : {0, 3, 4, 6}) {
        for (int round = 0; round < 30; ++round) {
            const zo::Frustum f = RandomView(random, sides, 70);
            const std::vector<V3>& corners = f.GetCorners();
            for (int b = 0; b < 300; ++b) {
                // Around a point between the eye and a random mix of the far corners.
                V3 at = f.GetEye();
                // Each of the k corners pulls the point by at most 1/k of its way from the eye, so
                // the point itself stays in the hull and only the box around it may stick out.
                for (const V3& c : corners)
                    at = at + (c - f.GetEye()) * (positive(random) / float(corners.size()));
                const V3 half{positive(random) * 4, positive(random) * 4, positive(random) * 4};
                const Box box{at - half, at + half};
                const double reach = PyramidReach(f.GetEye(), corners, box);
                if (std::fabs(reach) < 1e-2)
                    continue;
                (reach < 0 ? inside : across)++;
                // Unlike the visibility test, one box corner outside is enough for a no.
                ASSERT_EQ(f.ContainsBox(box), reach < 0) << "sides " << sides << " round " << round << " box " << b;
                if (reach < 0) {
                    ASSERT_TRUE(f.TestBox(box));
                }
            }
        }
    }
    EXPECT_GT(inside, 500);
    EXPECT_GT(across, 500);

    // A box volume contains what lies between its planes; nothing is inside a frustum that
    // was never set, one narrowed to nothing, or a box that is not a number.
    zo::Frustum box;
    x::Matrix4x4 ortho;
    ortho.SetOrthographic(4, 4, 1, 10);
    box.SetOrthographic(x::Matrix4x4::Identity, ortho);
    EXPECT_TRUE(box.ContainsBox(BoxAt({0, 0, 5}, 1)));
    EXPECT_FALSE(box.ContainsBox(BoxAt({0, 0, 5}, 4.5f)));
    // All eight corners of this box lie within the volume, so a check of corners alone would
    // accept it; minimum and maximum must be in order.
    EXPECT_FALSE(box.ContainsBox({{0.5f, 0.5f, 6}, {-0.5f, -0.5f, 5}}));   // inside out
    // The box ends at z = 0.6, before the near plane at 1.
    EXPECT_FALSE(box.ContainsBox(BoxAt({0, 0, 0.5f}, 0.1f)));
    // A frustum never set sees everything but contains nothing, so a caller may not take a box as
    // inside it.
    EXPECT_FALSE(zo::Frustum().ContainsBox(BoxAt({0, 0, 5}, 1)));
    x::H<zo::Camera> camera(new zo::Camera);
    zo::Frustum nothing = *camera->GetFrustum();
    // The same box is inside before the narrowing, so the no that follows comes from the narrowing
    // alone.
    EXPECT_TRUE(nothing.ContainsBox(BoxAt({0, 0, 5}, 1)));
    nothing.NarrowToPolygon({{-1, -1, 20000}, {1, -1, 20000}, {0, 1, 20000}});
    EXPECT_FALSE(nothing.ContainsBox(BoxAt({0, 0, 5}, 1)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a test that only looks for a corner outside would let
    // this box through.
    EXPECT_FALSE(box.ContainsBox({{nan, 0, 5}, {0.5f, 0.5f, 6}}));
}

// A reference is returned so that the box generator below can also write through it.
float& Coordinate(V3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The box test axis by axis, as a plain loop over the frustum's own list of axes.
bool AxisByAxis(const zo::Frustum& f, const Box& box)
{
    // No axes means that nothing is seen. The loop alone would find no separating axis and answer
    // yes.
    if (f.GetAxes().empty())
        return false;
    const V3 c = (box.min + box.max) * 0.5f;
    const V3 s = box.max - box.min;
    for (const zo::Frustum::Axis& a : f.GetAxes()) {
        // This is half the box's extent along the axis plus half the hull's. The full box size is
        // used, as the halving is already in halfAbs. With halfAbs.x = 0.5, a box 2 wide adds 1; a
        // hull half length of 3 makes 4.
        const float radius = a.halfAbs.x * s.x + a.halfAbs.y * s.y + a.halfAbs.z * s.z + a.halfLength;
        // With a hull centre at 5 and a reach of 4, a box centred at 9 just touches and is seen,
        // one at 9.5 is not. The comparison is false for NaN, so such an axis or box is never
        // culled here; turning the condition round would change that.
        if (radius < std::fabs(a.centre - x::Dot(a.axis, c)))
            return false;
    }
    return true;
}

// Seeded boxes of every kind against frustums plain, narrowed, cut down, grown by hand and
// broken: the box test gives the axis-by-axis answer for every one, boxes whose faces lie
// on the hull's own coordinates and boxes that are not numbers included.
TEST(Frustum, TestBoxGivesTheAxisByAxisAnswer)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(99);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> positive(0.05f, 1);
    auto perspective = [&](float nearZ, float farZ) {
        zo::Frustum f;
        const V3 eye{unit(random) * 20, unit(random) * 20, unit(random) * 20};
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(0.3f + positive(random), 0.5f + positive(random), nearZ, farZ);
        // The direction has a z of 1, so it can be neither zero nor parallel to the up vector.
        f.SetPerspective(LookAt(eye, eye + V3{unit(random), unit(random), 1}), projection);
        return f;
    };
    // Sound frustums see some boxes and miss others, so that both answers are compared.
    struct Kind {
        // The name appears in failure messages. The function is called once a round, so kinds with
        // random parts differ from round to round.
        const char* name;
        bool sound;
        std::function<zo::Frustum()> make;
    };
    const std::vector<Kind> frustums{
        {"never set", false, [] { return zo::Frustum(); }},
        {"perspective", true, [&] { return perspective(0.1f, 20 + 80 * positive(random)); }},
        {"orthographic", true,
         [&] {
             zo::Frustum f;
             x::Matrix4x4 ortho;
             ortho.SetOrthographic(1 + 9 * positive(random), 1 + 9 * positive(random), 1, 40);
             f.SetOrthographic(LookAt({unit(random), unit(random), -5}, {0, 0, 10}), ortho);
             return f;
         }},
        {"axis level 1", true,
         [&] {
             zo::Frustum f;
             f.SetAxisLevel(1);
             x::Matrix4x4 projection;
             projection.SetPerspectiveFov(1, 0.75f, 0.1f, 50);
             f.SetPerspective(LookAt({0, 0, 0}, {unit(random), 0, 1}), projection);
             return f;
         }},
        {"axis level 2", true,
         [&] {
             zo::Frustum f;
             f.SetAxisLevel(2);
             x::Matrix4x4 ortho;
             ortho.SetOrthographic(4, 3, 1, 30);
             f.SetOrthographic(x::Matrix4x4::Identity, ortho);
             return f;
         }},
        {"narrowed", true,
         [&] {
             zo::Frustum f = perspective(0.1f, 60);
             // The remainder adds 0 to 4, giving polygons of 3 to 7 sides.
             f.NarrowToPolygon(RegularPolygon(3 + int(random() % 5), 0.8f * positive(random), 4, unit(random)));
             return f;
         }},
        {"narrowed to a line", true,
         [&] {
             zo::Frustum f = perspective(0.1f, 60);
             // Four points on one line enclose no area, so the narrowed hull is flat and some of
             // its cross products vanish.
             f.NarrowToPolygon({{-0.2f, 0, 4}, {0, 0, 4}, {0.2f, 0, 4}, {0.1f, 0, 4}});
             return f;
         }},
        {"axes added by hand", true,
         [&] {
             zo::Frustum f = perspective(0.1f, 60);
             f.AddAxis({unit(random), unit(random), unit(random)});
             // A zero direction projects every point to 0 and so separates nothing.
             f.AddAxis({0, 0, 0});
             return f;
         }},
        {"axis not a number", true,
         [&] {
             zo::Frustum f = perspective(0.1f, 60);
             // By the rule above, this axis culls nothing, yet the kind counts as sound because
             // the other axes must go on hiding boxes.
             f.AddAxis({kNaN, 0, 1});
             return f;
         }},
        {"near at far", false, [&] { return perspective(5, 5); }},
        {"zero projection", false,
         [&] {
             zo::Frustum f;
             x::Matrix4x4 zero;
             for (auto& row : zero.m)
                 for (float& v : row)
                     v = 0;
             // A matrix of zeros has no inverse, so no sensible corners can come from it; only the
             // agreement of the answers is checked.
             f.SetPerspective(x::Matrix4x4::Identity, zero);
             return f;
         }},
    };
    // Box coordinates from the hull's own: its corners', its eye's and halfway between.
    std::vector<float> along[3];
    auto coordinate = [&](int axis) -> float {
        const std::vector<float>& known = along[axis];
        // Two draws in eight take a hull coordinate and one a midpoint between two, so that box
        // faces meet the hull's extents exactly. With too few known values the cases fall through
        // to a free draw from -60 to 60.
        switch (random() % 8) {
        case 0:
        case 1:
            if (!known.empty())
                return known[random() % known.size()];
            [[fallthrough]];
        case 2:
            if (known.size() > 1)
                return (known[random() % known.size()] + known[random() % known.size()]) / 2;
            [[fallthrough]];
        default:
            return unit(random) * 60;
        }
    };
    auto box = [&]() -> Box {
        Box b;
        for (int i = 0; i < 3; ++i) {
            float lo = coordinate(i), hi = coordinate(i);
            // Swapped ends are left alone once in eight times, because the frustum must also give
            // the loop's answer for those.
            if (lo > hi && random() % 8 != 0)   // now and then a box inside out
                std::swap(lo, hi);
            Coordinate(b.min, i) = lo;
            Coordinate(b.max, i) = random() % 16 == 0 ? lo : hi;   // and now and then a flat one
        }
        // Four draws in forty make a special box. The unbounded one has a centre of NaN, since
        // minus infinity plus infinity is not a number.
        switch (random() % 40) {
        case 0: b.min.x = kNaN; break;
        case 1: b.max.y = kInf; break;
        case 2: b.min = {-kInf, -kInf, -kInf}, b.max = {kInf, kInf, kInf}; break;
        case 3: b.max = b.min; break;
        default: break;
        }
        return b;
    };
    for (const auto& [name, sound, make] : frustums) {
        int seen = 0, out = 0;
        for (int round = 0; round < 6; ++round) {
            const zo::Frustum f = make();
            // Coordinates of the last round's frustum are dropped; they would no longer line up
            // with the new hull.
            for (std::vector<float>& known : along)
                known.clear();
            std::vector<V3> points = f.GetCorners();
            points.push_back(f.GetEye());
            for (V3& p : points)
                for (int i = 0; i < 3; ++i)
                    if (std::isfinite(Coordinate(p, i)))
                        along[i].push_back(Coordinate(p, i));
            for (int b = 0; b < 1500; ++b) {
                const Box tested = box();
                const bool expected = AxisByAxis(f, tested);
                (expected ? seen : out)++;
                // The coarse test may say yes to a hidden box, but its no must be right. So only
                // the no is checked.
                if (!f.MayTouchBox(tested)) {
                    ASSERT_FALSE(expected) << name << " round " << round << " box " << b << " is seen but culled coarsely";
                }
                // This holds one way only as well: a box inside must be seen, while a seen box may
                // lie partly outside.
                if (f.ContainsBox(tested)) {
                    ASSERT_TRUE(expected) << name << " round " << round << " box " << b << " is inside but not seen";
                }
                // No margin is left for boxes that only touch the hull, so a reordered sum in
                // either calculation can break this check.
                ASSERT_EQ(f.TestBox(tested), expected)
                    << name << " round " << round << " box " << b << " min " << tested.min.x << ' ' << tested.min.y
                    << ' ' << tested.min.z << " max " << tested.max.x << ' ' << tested.max.y << ' ' << tested.max.z;
            }
        }
        // The other kinds may give one answer to all boxes, so no counts are asked of them.
        if (sound) {
            EXPECT_GT(seen, 100) << name;
            EXPECT_GT(out, 100) << name;
        }
    }
}

} // namespace
