#include "engine/scene/zoFrustum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

constexpr float kOrientEpsilon = 0.0001f;

// Four lanes in the compiler's own vector type, which every target lowers to what it has.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

F4 Load(const float* at)
{
    F4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

F4 Splat(float value) { return F4{value, value, value, value}; }

bool AnySet(I4 mask)
{
    uint64_t half[2];
    std::memcpy(half, &mask, sizeof half);
    return (half[0] | half[1]) != 0;
}

// Oriented so that the point lies on the negative side.
FrustumPlane Inside(const FrustumPlane& plane, const V3& inner)
{
    return plane.Distance(inner) > kOrientEpsilon ? -plane : plane;
}

V3 Point(const x::Matrix4x4& m, const V3& p)
{
    V3 out;
    x::Matrix4x4::TransformPoint(out, p, m);
    return out;
}

// Keeps the part of the convex polygon on the plane's negative side.
std::vector<V3> Clip(const std::vector<V3>& polygon, const FrustumPlane& plane)
{
    std::vector<V3> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const V3& p = polygon[i];
        const V3& q = polygon[(i + 1) % n];
        const float dp = plane.Distance(p);
        const float dq = plane.Distance(q);
        if (dp <= 0)
            out.push_back(p);
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
            const float t = dp / (dp - dq);
            out.push_back(p + (q - p) * t);
        }
    }
    return out;
}

} // namespace

FrustumPlane FrustumPlane::Through(const V3& p1, const V3& p2, const V3& p3)
{
    const V3 normal = x::Cross(p2 - p1, p3 - p2);
    const float length = normal.Length();
    // Coincident points give no plane; a zero plane separates nothing.
    if (!(length > 0))
        return {};
    const float d = -x::Dot(normal, p3);
    return {normal.x / length, normal.y / length, normal.z / length, d / length};
}

// A frustum that was never set has axes of zero length, which separate nothing.
Frustum::Frustum()
{
    corners_.reserve(10);
    for (int i = 0; i < 64; ++i)
        PushAxis(Axis{});
}

void Frustum::ClearAxes()
{
    axes_.clear();
    blocks_.clear();
}

void Frustum::PushAxis(const Axis& axis)
{
    const size_t lane = axes_.size() % kLanes;
    if (lane == 0) {
        // An empty lane's interval is unbounded, so that no box lies beside it, and a box
        // that is not a number fails its comparison as it fails every other.
        AxisBlock empty{};
        std::fill(std::begin(empty.halfLength), std::end(empty.halfLength), std::numeric_limits<float>::infinity());
        blocks_.push_back(empty);
    }
    AxisBlock& block = blocks_.back();
    block.halfX[lane] = axis.halfAbs.x;
    block.halfY[lane] = axis.halfAbs.y;
    block.halfZ[lane] = axis.halfAbs.z;
    block.halfLength[lane] = axis.halfLength;
    block.axisX[lane] = axis.axis.x;
    block.axisY[lane] = axis.axis.y;
    block.axisZ[lane] = axis.axis.z;
    block.centre[lane] = axis.centre;
    axes_.push_back(axis);
}

V3 Frustum::GetEye() const { return {cameraToWorld_.m[3][0], cameraToWorld_.m[3][1], cameraToWorld_.m[3][2]}; }

void Frustum::SetPerspective(const x::Matrix4x4& view, const x::Matrix4x4& projection)
{
    kind_ = 0;
    const float f = projection.m[3][2] / (1 - projection.m[2][2]);
    const float hx = f / projection.m[0][0];
    const float hy = f / projection.m[1][1];
    const V3 far[4] = {{hx, -hy, f}, {hx, hy, f}, {-hx, hy, f}, {-hx, -hy, f}};
    const V3 eye{0, 0, 0};

    farPlane_ = FrustumPlane::Through(far[0], far[1], far[2]);
    if (farPlane_.d > kOrientEpsilon)
        farPlane_ = -farPlane_;
    sidePlanes_.clear();
    for (int i = 0; i < 4; ++i)
        sidePlanes_.push_back(Inside(FrustumPlane::Through(eye, far[i], far[(i + 1) % 4]), far[(i + 2) % 4]));

    worldToCamera_ = view;
    view.GetInverse(cameraToWorld_);
    corners_.clear();
    for (const V3& c : far)
        corners_.push_back(Point(cameraToWorld_, c));
    BuildPerspectiveAxes();
    // The hull is the pyramid from the eye to the far corners.
    std::vector<FrustumPlane> faces = sidePlanes_;
    faces.push_back(farPlane_);
    BuildWorldPlanes(faces);
}

void Frustum::SetOrthographic(const x::Matrix4x4& view, const x::Matrix4x4& projection)
{
    kind_ = 1;
    const float n = -projection.m[3][2] / projection.m[2][2];
    const float f = n + 1 / projection.m[2][2];
    const float hx = 1 / projection.m[0][0];
    const float hy = 1 / projection.m[1][1];
    const V3 c[8] = {{hx, -hy, n}, {hx, hy, n}, {-hx, hy, n}, {-hx, -hy, n},
                     {hx, -hy, f}, {hx, hy, f}, {-hx, hy, f}, {-hx, -hy, f}};
    const V3 centre{0, 0, (n + f) / 2};

    nearPlane_ = Inside(FrustumPlane::Through(c[0], c[1], c[2]), c[4]);
    farPlane_ = Inside(FrustumPlane::Through(c[4], c[5], c[6]), c[0]);
    sidePlanes_.clear();
    for (int i = 0; i < 4; ++i)
        sidePlanes_.push_back(Inside(FrustumPlane::Through(c[i], c[(i + 1) % 4], c[(i + 1) % 4 + 4]), centre));

    worldToCamera_ = view;
    view.GetInverse(cameraToWorld_);
    corners_.clear();
    for (const V3& p : c)
        corners_.push_back(Point(cameraToWorld_, p));
    BuildBoxAxes();
    // The box between the planes lies within the hull, which also reaches back to the eye.
    std::vector<FrustumPlane> faces = sidePlanes_;
    faces.push_back(nearPlane_);
    faces.push_back(farPlane_);
    BuildWorldPlanes(faces);
}

std::pair<float, float> Frustum::ProjectOnAxis(const V3& axis) const
{
    float lo = x::Dot(axis, GetEye());
    float hi = lo;
    for (const V3& c : corners_) {
        const float v = x::Dot(axis, c);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {(hi + lo) / 2, (hi - lo) / 2};
}

void Frustum::AddAxis(const V3& axis)
{
    const auto [centre, half] = ProjectOnAxis(axis);
    PushAxis({axis, half, centre, {std::fabs(axis.x) / 2, std::fabs(axis.y) / 2, std::fabs(axis.z) / 2}});
}

void Frustum::AddWorldNormal(const FrustumPlane& plane)
{
    V3 world;
    x::Matrix4x4::TransformDirection(world, plane.Normal(), cameraToWorld_);
    AddAxis(world);
}

void Frustum::AddCrossAxes(const V3& edge)
{
    AddAxis(x::Cross(edge, V3{1, 0, 0}));
    AddAxis(x::Cross(edge, V3{0, 1, 0}));
    AddAxis(x::Cross(edge, V3{0, 0, 1}));
}

void Frustum::BuildPerspectiveAxes()
{
    ClearAxes();
    AddAxis({1, 0, 0});
    AddAxis({0, 1, 0});
    AddAxis({0, 0, 1});
    if (axisLevel_ > 1) {
        AddWorldNormal(farPlane_);
        for (const FrustumPlane& side : sidePlanes_)
            AddWorldNormal(side);
    }
    if (axisLevel_ > 2) {
        // Every corner: a portal may leave three of them or more than four.
        const V3 eye = GetEye();
        const size_t k = corners_.size();
        for (size_t i = 0; i < k; ++i) {
            AddCrossAxes(corners_[(i + 1) % k] - corners_[i]);
            AddCrossAxes(corners_[i] - eye);
        }
    }
}

void Frustum::BuildBoxAxes()
{
    ClearAxes();
    AddAxis({1, 0, 0});
    AddAxis({0, 1, 0});
    AddAxis({0, 0, 1});
    if (axisLevel_ > 1) {
        AddWorldNormal(farPlane_);
        AddWorldNormal(sidePlanes_[0]);
        AddWorldNormal(sidePlanes_[1]);
    }
    if (axisLevel_ > 2) {
        AddCrossAxes(corners_[1] - corners_[0]);
        AddCrossAxes(corners_[3] - corners_[0]);
        AddCrossAxes(corners_[4] - corners_[0]);
    }
}

bool Frustum::TestBox(const x::Box_<float>& box) const { return TestBlocks(box, blocks_.size()); }

bool Frustum::MayTouchBox(const x::Box_<float>& box) const { return TestBlocks(box, 1); }

bool Frustum::TestBlocks(const x::Box_<float>& box, size_t count) const
{
    if (axes_.empty())
        return false;
    const V3 c = (box.min + box.max) * 0.5f;
    const V3 s = box.max - box.min;
    const F4 sx = Splat(s.x), sy = Splat(s.y), sz = Splat(s.z);
    const F4 cx = Splat(c.x), cy = Splat(c.y), cz = Splat(c.z);
    // An axis separates when the box's radius on it falls short of the distance between
    // the centres; each lane works that out in the order a single axis would, so that the
    // answer is the same to the last bit.
    auto separates = [&](const AxisBlock& b, int at) {
        const F4 radius = Load(b.halfX + at) * sx + Load(b.halfY + at) * sy + Load(b.halfZ + at) * sz +
                          Load(b.halfLength + at);
        const F4 gap = Load(b.centre + at) - (Load(b.axisX + at) * cx + Load(b.axisY + at) * cy + Load(b.axisZ + at) * cz);
        const F4 distance = F4(I4(gap) & 0x7FFFFFFF);
        return I4(radius < distance);
    };
    // The first block holds the coordinate axes and the frustum's own faces, which reject
    // most boxes that are out.
    for (size_t i = 0; i < count && i < blocks_.size(); ++i)
        if (AnySet(separates(blocks_[i], 0) | separates(blocks_[i], 4)))
            return false;
    return true;
}

void Frustum::NarrowToPolygon(const std::vector<V3>& polygon)
{
    std::vector<V3> points = Clip(polygon, farPlane_);
    for (const FrustumPlane& side : sidePlanes_)
        points = Clip(points, side);
    sidePlanes_.clear();
    corners_.clear();
    worldPlanes_.clear();
    if (points.size() < 3)
        return;
    const V3 eye{0, 0, 0};
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const FrustumPlane plane = FrustumPlane::Through(eye, points[i], points[(i + 1) % n]);
        sidePlanes_.push_back(Inside(plane, points[(i + 2) % n]));
    }
    for (size_t i = 0; i < n; ++i) {
        const V3 direction = x::Cross(sidePlanes_[i].Normal(), sidePlanes_[(i + 1) % n].Normal());
        const float along = x::Dot(farPlane_.Normal(), direction);
        if (std::fabs(along) < x::kVanishing)
            continue;
        const float t = -farPlane_.d / along;
        corners_.push_back(Point(cameraToWorld_, direction * t));
    }
    BuildPerspectiveAxes();
    // A side that meets the far plane nowhere leaves the hull short of that side's plane.
    if (corners_.size() == sidePlanes_.size()) {
        std::vector<FrustumPlane> faces = sidePlanes_;
        faces.push_back(farPlane_);
        BuildWorldPlanes(faces);
    }
}

void Frustum::BuildWorldPlanes(const std::vector<FrustumPlane>& faces)
{
    // p_view = p_world * V: the world plane's coefficients are V applied to (a, b, c) and d.
    const x::Matrix4x4& v = worldToCamera_;
    worldPlanes_.clear();
    for (const FrustumPlane& f : faces) {
        FrustumPlane w;
        w.a = v.m[0][0] * f.a + v.m[0][1] * f.b + v.m[0][2] * f.c;
        w.b = v.m[1][0] * f.a + v.m[1][1] * f.b + v.m[1][2] * f.c;
        w.c = v.m[2][0] * f.a + v.m[2][1] * f.b + v.m[2][2] * f.c;
        w.d = v.m[3][0] * f.a + v.m[3][1] * f.b + v.m[3][2] * f.c + f.d;
        // A face of no direction bounds nothing: then no box may count as inside.
        if (!(std::fabs(w.a) + std::fabs(w.b) + std::fabs(w.c) > 0)) {
            worldPlanes_.clear();
            return;
        }
        worldPlanes_.push_back(w);
    }
}

bool Frustum::ContainsBox(const x::Box_<float>& box) const
{
    if (worldPlanes_.empty())
        return false;
    const V3 c = (box.min + box.max) * 0.5f;
    const V3 h = (box.max - box.min) * 0.5f;
    // A box turned inside out holds nothing (and would reach less than nothing).
    if (!(h.x >= 0 && h.y >= 0 && h.z >= 0))
        return false;
    for (const FrustumPlane& p : worldPlanes_) {
        const float reach = std::fabs(p.a) * h.x + std::fabs(p.b) * h.y + std::fabs(p.c) * h.z;
        const float farthest = p.a * c.x + p.b * c.y + p.c * c.z + p.d + reach;
        const float scale = std::fabs(p.a * c.x) + std::fabs(p.b * c.y) + std::fabs(p.c * c.z) + std::fabs(p.d) + reach;
        // Written so that a box that is not a number is never inside.
        if (!(farthest < -1e-5f * scale))
            return false;
    }
    return true;
}

} // namespace zo
