/*
 * Narrows the plane to a rectangle around its pivot. UpdateTransform lets the plane compute its
 * frame, turns the tangent by the angle and stores two half-side vectors, u_ and v_. The random
 * points, the hit test and the outline are all expressed through these, so they agree on the same
 * shape.
 */
#include "engine/particles/zoParamRect.h"

#include "base/xRand.h"
#include "engine/scene/sff/zoDebugPanel.h"

namespace zo {

ParamRect::ParamRect() { Recompute(); }

void ParamRect::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParamRect", &x::NewObject<ParamRect>);
    cls.AddProtectedProperty(u"Size", &ParamRect::GetSize, &ParamRect::SetSize, u"");
    cls.AddProtectedProperty(u"Angle", &ParamRect::GetAngle, &ParamRect::SetAngle,
                             u"Rotation of rectangle around normal of it's plane (degrees)");
}

void ParamRect::SetSize(const x::Vector2_<float>& size)
{
    size_ = size;
    Recompute();
}

void ParamRect::SetAngle(float degrees)
{
    angle_ = degrees;
    Recompute();
}

void ParamRect::UpdateTransform()
{
    // Rebuilds tangent_ from the normal on each run, which keeps the turn below from adding up
    // over repeated updates.
    ParamPlane::UpdateTransform();
    x::Matrix4x4 turn;
    turn.SetRotationAxis(worldNormal_, angle_ * x::kRadiansPerDegree);
    x::Vector3_<float> turned;
    x::Matrix4x4::TransformDirection(turned, tangent_, turn);
    tangent_ = turned;
    bitangent_ = x::Cross(tangent_, worldNormal_);
    // Half sides: a size of 2 with an axis length of 1 makes the rectangle 4 long in that
    // direction.
    u_ = tangent_ * (size_.x * AxisLength(0));
    v_ = bitangent_ * (size_.y * AxisLength(2));
    corner_ = u_ + v_;
}

void ParamRect::RandomPointOnSurface(x::Vector3_<float>& out)
{
    const float u1 = x::Rand::Shared().NextUnit(), u2 = x::Rand::Shared().NextUnit();
    out = worldPivot_ + (1 - 2 * u1) * u_ + (1 - 2 * u2) * v_;
}

bool ParamRect::Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to, x::Vector3_<float>& hitPoint,
                          x::Vector3_<float>& hitNormal)
{
    // Kept in locals so that a hit on the plane outside the rectangle leaves the caller's outputs
    // untouched.
    x::Vector3_<float> hit, normal;
    if (!ParamPlane::Intersect(from, to, hit, normal))
        return false;
    const x::Vector3_<float> offset = hit - worldPivot_;
    const float along = x::Dot(offset, tangent_);
    const float across = x::Dot(offset, bitangent_);
    // Squares compare the distance without its sign or a root: with a half side of 2, an offset of
    // -1.5 gives 2.25 < 4 and is inside. An offset exactly on an edge misses.
    if (!(along * along < u_.LengthSquared()) || !(across * across < v_.LengthSquared()))
        return false;
    hitPoint = hit;
    hitNormal = normal;
    return true;
}

void ParamRect::DebugRender(const x::Color4_<float>& colour)
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    const x::Vector3_<float>& p = worldPivot_;
    // Listed in order around the outline; another order would draw diagonals.
    const x::Vector3_<float> corners[4] = {p + u_ + v_, p + u_ - v_, p - u_ - v_, p - u_ + v_};
    for (int k = 0; k < 4; ++k)
        panel->AddLine(corners[k], corners[(k + 1) % 4], colour);
}

} // namespace zo
