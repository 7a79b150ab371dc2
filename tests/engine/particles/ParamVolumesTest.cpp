// Parametric volumes: derived world values under transforms and setters, the seeded
// point draws, segment hits of box, sphere, plane and rectangle against a reference in
// double precision on seeded segments, and the outlines on the debug panel.
#include "engine/particles/zoParamBox.h"
#include "engine/particles/zoParamRect.h"
#include "engine/particles/zoParamSphere.h"

#include "base/xRand.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using V = x::Vector3_<float>;

// Double-precision vector for the reference calculations. The implicit conversion from V lets the
// float getters of the volumes be passed straight in.
struct D3 {
    double x, y, z;
    D3(double a, double b, double c) : x(a), y(b), z(c) {}
    D3(const V& v) : x(v.x), y(v.y), z(v.z) {}
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(double s, D3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Result of a reference intersection. A miss is an empty optional and so carries no margin.
struct Hit {
    D3 point;
    D3 normal;
    double margin;   // how far the case lies from a decision boundary
};

// The full slab test of an axis-aligned box.
std::optional<Hit> BoxReference(D3 c, D3 h, D3 f, D3 t)
{
    // Points on the segment are f + s * d with s from 0 to 1. The segment is inside the box
    // between the largest entry and the smallest exit over the three axes.
    const D3 d = t - f;
    double entry = -1e300, exit = 1e300, margin = 1e300;
    int axis = 0;
    double sign = -1;
    for (int i = 0; i < 3; ++i) {
        // The segment hardly moves along this axis, so dividing by d[i] would be useless. It
        // either stays strictly within the slab or misses the box.
        if (std::fabs(d[i]) < 0.0001) {
            if (!(std::fabs(t[i] - c[i]) < h[i]))
                return std::nullopt;
            margin = std::min(margin, std::fabs(std::fabs(t[i] - c[i]) - h[i]));
            // A parallel axis counts as entered at the start. A zero-length segment inside the box
            // thus hits at its own position, and as later axes win ties the normal is (0, 0, -1).
            if (0 >= entry) {
                entry = 0;
                axis = i;
                sign = -1;
            }
            continue;
        }
        // From x = 3 to 0 against faces at -1 and 1, a = -4 / -3 = 1.33 and b = -2 / -3 = 0.67.
        // The entry is 0.67, at x = 1, and b < a gives the normal +1 of the maximum face.
        const double a = (c[i] - h[i] - f[i]) / d[i], b = (c[i] + h[i] - f[i]) / d[i];
        const double in = std::min(a, b), out = std::max(a, b);
        if (in >= entry) {
            entry = in;
            axis = i;
            sign = b < a ? 1 : -1;
        }
        exit = std::min(exit, out);
    }
    // Distance to each comparison made below: entry against exit, against 0 and against 1. Near
    // zero, float and double may decide differently.
    margin = std::min({margin, std::fabs(exit - entry), std::fabs(entry), std::fabs(entry - 1)});
    // A start inside the box gives a negative entry, which is a miss.
    if (!(entry <= exit && entry >= 0 && entry <= 1))
        return std::nullopt;
    D3 n{0, 0, 0};
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    return Hit{f + entry * d, n, margin};
}

std::optional<Hit> SphereReference(D3 c, double r, D3 f, D3 t)
{
    D3 d = t - f;
    const double l = std::sqrt(Dot(d, d));
    d = (1 / l) * d;
    const D3 o = c - f;
    const double v = Dot(o, d);
    // Square of half the chord: r² minus the squared distance from the centre to the line. Zero or
    // less means the line touches or passes by, both counted as misses.
    const double q = r * r - (Dot(o, o) - v * v);
    if (q <= 0)
        return std::nullopt;
    const double a = v - std::sqrt(q);
    // Both ends are excluded. From z = -2 to -1 against a unit sphere, v = 2, q = 1 and a = 1,
    // which equals l, so it misses. A start inside gives a negative a. With zero length the values
    // become NaN and the negated test still reports a miss.
    if (!(a > 0 && a < l))
        return std::nullopt;
    const D3 p = f + a * d;
    const D3 n = (1 / r) * (p - c);
    return Hit{p, n, std::min({q, a, l - a})};
}

double U(x::Rand& r) { return r.Next() / 32767.0; }

V RandomPoint(x::Rand& r, double spread)
{
    // Each component lies in -spread..spread.
    return V(float((U(r) * 2 - 1) * spread), float((U(r) * 2 - 1) * spread), float((U(r) * 2 - 1) * spread));
}

// A tolerance of 0 demands exact equality, as used for the box normals.
void ExpectNear(const V& got, D3 want, double tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

x::Matrix4x4 Moved(float x, float y, float z)
{
    // Starts from the identity; the translation sits in the fourth row.
    x::Matrix4x4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

} // namespace

TEST(ParamVolumes, DerivedValuesFollowTransformAndSetters)
{
    zo::ParamBox box;
    EXPECT_EQ(box.GetMin(), V(-1, -1, -1));
    EXPECT_EQ(box.GetMax(), V(1, 1, 1));
    box.SetSize({1, 2, 3});
    x::Matrix4x4 turned;
    turned.SetRotationY(3.14159265f / 4);
    turned.m[3][0] = 10;
    box.SetTransform(turned);
    // Turned, the box keeps its axes; only lengths of the rows scale it.
    EXPECT_NEAR(box.GetHalfExtents().x, 1, 1e-6);
    EXPECT_NEAR(box.GetHalfExtents().z, 3, 1e-6);
    // Centre x = 10 minus the unturned half extent 1.
    EXPECT_NEAR(box.GetMin().x, 9, 1e-6);
    x::Matrix4x4 stretched;
    stretched.m[0][0] = 2;
    box.SetTransform(stretched);
    // The first row has length 2, so only x grows, from 1 to 2.
    EXPECT_EQ(box.GetHalfExtents(), V(2, 2, 3));
    box.SetPivotProperty({1, 0, 0});
    EXPECT_EQ(box.GetWorldPivot(), V(2, 0, 0));

    zo::ParamSphere sphere;
    EXPECT_EQ(sphere.GetWorldRadius(), 1.0f);
    sphere.SetTransform(stretched);
    // The radius is set after the transform here; the setter must apply the stored scale again, 3
    // * 2 = 6.
    sphere.SetRadius(3);
    EXPECT_EQ(sphere.GetWorldRadius(), 6.0f);

    zo::ParamPlane plane;
    // The normal is +Y, whose cross product with +Y would vanish, so -Z is expected instead.
    EXPECT_EQ(plane.GetTangent(), V(0, 0, -1));
    EXPECT_EQ(plane.GetPlane(), (x::Vector4_<float>{0, 1, 0, 0}));
    plane.SetTransform(Moved(0, 2, 0));
    // The fourth component is minus the dot product of normal and pivot, here -(1 * 2). The point
    // at height 7 below is therefore 7 - 2 = 5 away.
    EXPECT_EQ(plane.GetPlane(), (x::Vector4_<float>{0, 1, 0, -2}));
    EXPECT_EQ(plane.Distance({5, 7, 5}), 5.0f);
    plane.SetNormal({0, 0, 2});
    EXPECT_EQ(plane.GetWorldNormal(), V(0, 0, 1));
    EXPECT_EQ(plane.GetTangent(), V(-1, 0, 0));   // cross with +Y
    plane.SetNormal({0, 0, 0});                    // no normal: no tangent either
    EXPECT_EQ(plane.GetWorldNormal(), V(0, 0, 0));
    EXPECT_EQ(plane.GetTangent(), V(0, 0, 0));

    // A transform whose w vanishes is reported and changes nothing.
    x::Matrix4x4 flat = x::Matrix4x4::Zero;
    zo::ParamSphere kept;
    kept.SetTransform(flat);
    EXPECT_EQ(kept.GetWorldPivot(), V(0, 0, 0));
}

TEST(ParamVolumes, RectangleAxesTurnWithTheAngle)
{
    struct Case {
        float angle;
        V u, v;
    } cases[] = {
        {0, {0, 0, -2}, {1, 0, 0}},
        {90, {2, 0, 0}, {0, 0, 1}},
        {180, {0, 0, 2}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        zo::ParamRect rect;
        rect.SetSize({2, 1});
        rect.SetAngle(c.angle);
        // Only magnitudes are compared, so the signs in the table are not checked.
        EXPECT_NEAR(std::fabs(rect.GetU().x), std::fabs(c.u.x), 1e-5);
        EXPECT_NEAR(std::fabs(rect.GetU().z), std::fabs(c.u.z), 1e-5);
        EXPECT_NEAR(std::fabs(rect.GetV().x), std::fabs(c.v.x), 1e-5);
        EXPECT_NEAR(std::fabs(rect.GetV().z), std::fabs(c.v.z), 1e-5);
        EXPECT_NEAR(x::Dot(rect.GetU(), rect.GetV()), 0, 1e-5);
    }
    // U takes the first row's length, V the third's.
    zo::ParamRect rect;
    x::Matrix4x4 m;
    m.m[0][0] = 3;
    m.m[2][2] = 5;
    rect.SetTransform(m);
    // At angle 0 the table above has U along Z, yet its scale is the 3 of the first row, not the 5
    // of the third.
    EXPECT_NEAR(rect.GetU().Length(), 3, 1e-5);
    EXPECT_NEAR(rect.GetV().Length(), 5, 1e-5);
}

TEST(ParamVolumes, SeededPointsLieWhereTheyShould)
{
    x::Rand::Shared().Seed(3);
    zo::ParamBox box;
    box.SetSize({1, 2, 3});
    box.SetTransform(Moved(5, 0, 0));
    int faces[6] = {};
    for (int i = 0; i < 600; ++i) {
        V p;
        box.RandomPointInVolume(p);
        EXPECT_LE(std::fabs(p.x - 5), 1.0f);
        EXPECT_LE(std::fabs(p.z), 3.0f);
        const int32_t face = x::Rand(x::Rand::Shared().GetState()).Next() % 6;
        // A copy of the generator state predicts the face without disturbing the shared sequence.
        // RandomPointOnSurface makes two draws before the one that picks the face, so two are
        // skipped here.
        x::Rand ahead(x::Rand::Shared().GetState());
        ahead.Next();
        ahead.Next();
        const int32_t drawnFace = ahead.Next() % 6;
        (void)face;
        box.RandomPointOnSurface(p);
        ++faces[drawnFace];
        // Entry i is the distance to the plane of face i, in the order the draw numbers them: x =
        // 4, y = 2, x = 6, y = -2, z = -3, z = 3. A change of draw order or numbering in the box
        // breaks this check.
        const float onFace[6] = {p.x - 4, p.y - 2, p.x - 6, p.y + 2, p.z + 3, p.z - 3};
        EXPECT_NEAR(onFace[drawnFace], 0, 1e-5) << drawnFace;
    }
    for (int count : faces)
        EXPECT_GT(count, 60);

    zo::ParamSphere sphere;
    sphere.SetRadius(2);
    int nearSurface = 0;
    for (int i = 0; i < 400; ++i) {
        V p;
        sphere.RandomPointOnSurface(p);
        EXPECT_NEAR(p.Length(), 2, 1e-5);
        sphere.RandomPointInVolume(p);
        EXPECT_LE(p.Length(), 2 + 1e-5);
        // Half the radius is passed when u³ < 0.5, that is u < 0.794, so about 317 of 400 points
        // are expected.
        nearSurface += p.Length() > 1;
    }
    EXPECT_GT(nearSurface, 280);   // R(1 - u³) keeps most points out near the surface

    zo::ParamRect rect;
    rect.SetSize({2, 1});
    zo::ParamPlane plane;
    plane.SetTransform(Moved(1, 2, 3));
    for (int i = 0; i < 100; ++i) {
        V p;
        rect.RandomPointInVolume(p);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_LE(std::fabs(p.z), 2.0f);
        EXPECT_LE(std::fabs(p.x), 1.0f);
        plane.RandomPointInVolume(p);
        // An unbounded plane gives its pivot as the point.
        EXPECT_EQ(p, V(1, 2, 3));
    }
}

TEST(ParamVolumes, TheCasesOfTheVolumesHits)
{
    zo::ParamBox box;
    zo::ParamSphere sphere;
    zo::ParamPlane plane;
    zo::ParamRect rect;
    rect.SetSize({2, 1});
    // The volumes keep their default places around the origin. Beside the edge, x is entered at
    // 0.67 but z is left at 0.33, so the segment misses. A segment ending on the plane hits, while
    // one ending on the sphere or crossing the rectangle's border does not. The plane's normal is
    // turned towards the side the segment comes from.
    struct Case {
        const char* what;
        zo::ParamObject* volume;
        V from, to;
        bool hits;
        V point, normal;
    } cases[] = {
        {"parallel outside the slab", &box, {2, -5, 0}, {2, 5, 0}, false, {}, {}},
        {"zero length inside", &box, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true, {0.5f, 0.5f, 0.5f}, {0, 0, -1}},
        {"through the X maximum", &box, {3, 0.5f, 0}, {0, 0.5f, 0}, true, {1, 0.5f, 0}, {1, 0, 0}},
        {"beside an edge", &box, {3, 0, 0}, {0, 0, 3}, false, {}, {}},
        {"starting inside", &box, {0, 0, 0}, {3, 0.5f, 0.2f}, false, {}, {}},
        {"sphere from outside", &sphere, {0, 0, -2}, {0, 0, 0}, true, {0, 0, -1}, {0, 0, -1}},
        {"sphere from inside", &sphere, {0, 0, 0}, {0, 0, -2}, false, {}, {}},
        {"sphere ending on its surface", &sphere, {0, 0, -2}, {0, 0, -1}, false, {}, {}},
        {"plane from above", &plane, {1, 1, 1}, {1, -1, 1}, true, {1, 0, 1}, {0, 1, 0}},
        {"plane from below", &plane, {1, -1, 1}, {1, 1, 1}, true, {1, 0, 1}, {0, -1, 0}},
        {"plane not reached", &plane, {1, 3, 1}, {1, 1, 1}, false, {}, {}},
        {"plane ending on it", &plane, {1, 3, 1}, {1, 0, 1}, true, {1, 0, 1}, {0, 1, 0}},
        {"along the plane", &plane, {0, 0, 0}, {5, 0, 0}, false, {}, {}},
        {"rectangle inside", &rect, {0.5f, 1, -1.5f}, {0.5f, -1, -1.5f}, true, {0.5f, 0, -1.5f}, {0, 1, 0}},
        {"rectangle outside its width", &rect, {1.5f, 1, 0}, {1.5f, -1, 0}, false, {}, {}},
        {"rectangle on its edge", &rect, {1, 1, 0}, {1, -1, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V point, normal;
        ASSERT_EQ(c.volume->Intersect(c.from, c.to, point, normal), c.hits);
        // What a miss leaves in point and normal is not checked.
        if (!c.hits)
            continue;
        ExpectNear(point, c.point, 1e-5);
        EXPECT_EQ(normal, c.normal);
    }
}

TEST(ParamVolumes, SeededSegmentsAgreeWithADoublePrecisionReference)
{
    // A generator of its own keeps these segments independent of draws made through the shared
    // one.
    x::Rand r(11);
    zo::ParamBox box;
    box.SetSize({1, 0.5f, 2});
    box.SetTransform(Moved(0.5f, -0.25f, 0));
    zo::ParamSphere sphere;
    sphere.SetRadius(1.5f);
    sphere.SetTransform(Moved(0.25f, 0, -0.5f));
    int boxHits = 0, sphereHits = 0, compared = 0;
    for (int i = 0; i < 4000; ++i) {
        const V from = RandomPoint(r, 4);
        V to = RandomPoint(r, 4);
        if (i % 10 == 0)
            to.y = from.y;   // some segments parallel to a slab
        V point, normal;
        const std::optional<Hit> b = BoxReference(box.GetWorldPivot(), box.GetHalfExtents(), from, to);
        const bool boxHit = box.Intersect(from, to, point, normal);
        // Hits too close to a boundary are skipped, since rounding could flip them.
        if (!b || b->margin > 1e-4) {
            ++compared;
            ASSERT_EQ(boxHit, b.has_value()) << i;
            if (b) {
                ++boxHits;
                ExpectNear(point, b->point, 1e-4);
                ExpectNear(normal, b->normal, 0);
            }
        }
        const std::optional<Hit> s = SphereReference(sphere.GetWorldPivot(), 1.5, from, to);
        const bool sphereHit = sphere.Intersect(from, to, point, normal);
        // The limit is wider than for the box because the square root magnifies rounding errors in
        // a small q.
        if (!s || s->margin > 1e-3) {
            ASSERT_EQ(sphereHit, s.has_value()) << i;
            if (s) {
                ++sphereHits;
                ExpectNear(point, s->point, 1e-4);
                ExpectNear(normal, s->normal, 1e-4);
            }
        }
    }
    // These floors keep the test from passing by skipping nearly everything or by comparing misses
    // alone.
    EXPECT_GT(compared, 3900);
    EXPECT_GT(boxHits, 200);
    EXPECT_GT(sphereHits, 200);
}

TEST(ParamVolumes, OutlinesGoToThePanelWhenThereIsOne)
{
    const x::Color4_<float> red{1, 0, 0, 1};
    zo::ParamBox box;
    zo::ParamSphere sphere;
    zo::ParamPlane plane;
    zo::ParamRect rect;
    box.DebugRender(red);   // no panel: nothing, and no failure
    struct Case {
        const char* what;
        zo::ParamObject* volume;
        size_t lines;
    } cases[] = {{"box", &box, 12}, {"sphere", &sphere, 60}, {"plane", &plane, 9}, {"rect", &rect, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DebugRender is not handed the panel; having one alive is enough for it to be found. A
        // new one per case starts with no lines.
        test::RecordingDebugPanel panel;
        c.volume->DebugRender(red);
        EXPECT_EQ(panel.lines.size(), c.lines);
        for (const auto& line : panel.lines)
            EXPECT_EQ(line.colour.r, 1.0f);
    }
    test::RecordingDebugPanel panel;
    plane.iconSize = 2;
    plane.DrawIcon(red);
    ASSERT_EQ(panel.lines.size(), 4u);
    // The icon is a closed square around the origin in the plane y = 0, its corners iconSize away
    // from the centre.
    for (const auto& line : panel.lines) {
        EXPECT_NEAR(line.from.Length(), 2, 1e-5);
        EXPECT_NEAR(line.from.y, 0, 1e-6);
    }
    EXPECT_NEAR(panel.lines[0].from.z, -2, 1e-5);   // the first corner along the tangent
}
