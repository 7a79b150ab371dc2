/*
 * Implements an infinite plane that particles can hit, with an icon to show it. UpdateTransform
 * derives a unit normal, a tangent and the plane equation from the local normal and the matrix;
 * the intersection uses the normal and the equation, the icon the tangent. The three belong
 * together, so they are recomputed as a set whenever an input changes.
 */
#include "engine/particles/zoParamPlane.h"

#include "engine/scene/sff/zoDebugPanel.h"
#include "base/xMath.h"

#include <cmath>

namespace zo {

namespace {

// Segments this close to running along the plane never reach it.
// Points this close to the plane count as below it.
constexpr float kAbove = 0.0001f;
// A cross product this short is no direction to take a tangent from.
constexpr float kShortTangent = 0.0001f;
// The arrow's head reaches this part of the way back towards the icon's corners.
constexpr float kArrowHead = 0.2f;

// The ends may come in either order, as a segment can run up or down an axis.
bool Between(float value, float a, float b) { return a <= b ? a <= value && value <= b : b <= value && value <= a; }

// Fails when the normal is nearly parallel to the axis. The tangent is overwritten even then, so
// the caller has to try another axis.
bool TakeTangent(const x::Vector3_<float>& normal, const x::Vector3_<float>& axis, x::Vector3_<float>& tangent)
{
    tangent = x::Cross(normal, axis);
    if (!(tangent.LengthSquared() > x::kVanishing) || !(tangent.Length() > kShortTangent))
        return false;
    tangent.Normalize();
    return true;
}

} // namespace

ParamPlane::ParamPlane() { Recompute(); }

void ParamPlane::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParamPlane", &x::NewObject<ParamPlane>);
    cls.AddProtectedProperty(u"Normal", &ParamPlane::GetNormal, &ParamPlane::SetNormal, u"");
    cls.AddPublicProperty(u"IconSize", &ParamPlane::iconSize, u"");
}

void ParamPlane::SetNormal(const x::Vector3_<float>& normal)
{
    normal_ = normal;
    Recompute();
}

void ParamPlane::UpdateTransform()
{
    ParamObject::UpdateTransform();
    x::Matrix4x4::TransformDirection(worldNormal_, normal_, transform_);
    worldNormal_.Normalize();
    // A unit normal cannot be parallel to both Y and X, so one of these two serves it. For the
    // default normal (0, 1, 0) the Y axis fails and X gives (0, 0, -1).
    if (!TakeTangent(worldNormal_, {0, 1, 0}, tangent_) && !TakeTangent(worldNormal_, {1, 0, 0}, tangent_)) {
        tangent_ = x::Cross(worldNormal_, x::Vector3_<float>(0, 0, 1));
        if (tangent_.Length() > kShortTangent)
            tangent_.Normalize();
    }
    // The last term makes the equation zero at the pivot. With normal (0, 1, 0) and a pivot at
    // height 5 it is -5, and a point at height 7 gets distance 2.
    plane_ = {worldNormal_.x, worldNormal_.y, worldNormal_.z, -x::Dot(worldNormal_, worldPivot_)};
}

float ParamPlane::Distance(const x::Vector3_<float>& p) const
{
    return plane_.x * p.x + plane_.y * p.y + plane_.z * p.z + plane_.w;
}

bool ParamPlane::Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                           x::Vector3_<float>& hitNormal)
{
    const x::Vector3_<float> d = to - from;
    const float e = x::Dot(worldNormal_, d);
    // e is how far the segment travels along the normal; near zero, the division below has no
    // usable result.
    if (!(std::fabs(e) >= x::kNearZero))
        return false;
    // Distance of the start over travel: from height 3 to -1 above a plane at 0, e is -4 and t is
    // 0.75.
    const float t = -(x::Dot(worldNormal_, from) + plane_.w) / e;
    const x::Vector3_<float> hit = from + t * d;
    // Testing each coordinate against the ends takes the place of a range check on t.
    if (!Between(hit.x, from.x, to.x) || !Between(hit.y, from.y, to.y) || !Between(hit.z, from.z, to.z))
        return false;
    hitPoint = hit;
    hitNormal = Distance(from) > kAbove ? worldNormal_ : -worldNormal_;
    return true;
}

void ParamPlane::IconCorners(x::Vector3_<float> (&corners)[4]) const
{
    for (int k = 0; k < 4; ++k) {
        x::Matrix4x4 turn;
        // Quarter turns of a unit tangent put the corners iconSize from the pivot, so a size of 10
        // gives sides of about 14.1.
        turn.SetRotationAxis(worldNormal_, static_cast<float>(k) * x::kPi / 2);
        x::Vector3_<float> along;
        x::Matrix4x4::TransformDirection(along, tangent_, turn);
        corners[k] = worldPivot_ + iconSize * along;
    }
}

void ParamPlane::DrawIcon(const x::Color4_<float>& colour)
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    x::Vector3_<float> corners[4];
    IconCorners(corners);
    for (int k = 0; k < 4; ++k)
        panel->AddLine(corners[k], corners[(k + 1) % 4], colour);
}

void ParamPlane::DebugRender(const x::Color4_<float>& colour)
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    DrawIcon(colour);
    x::Vector3_<float> corners[4];
    IconCorners(corners);
    const x::Vector3_<float> tip = worldPivot_ + iconSize * worldNormal_;
    panel->AddLine(worldPivot_, tip, colour);
    // For a size of 10, each head line runs from the tip 2 units down and 2 outwards.
    for (const x::Vector3_<float>& corner : corners)
        panel->AddLine(tip, tip + kArrowHead * (corner - tip), colour);
}

} // namespace zo
