/*
 * A sphere that emits random points, answers segment hits and draws itself. Scripted radius
 * changes go through SetRadius, and UpdateTransform turns the radius into worldRadius_. Point
 * picking, hit tests and drawing all work in world space from worldPivot_ and worldRadius_, so
 * they follow a new radius or transform only once those two have been refreshed.
 */
#include "engine/particles/zoParamSphere.h"

#include "base/xRand.h"
#include "engine/scene/sff/zoDebugDraw.h"
#include "engine/scene/sff/zoDebugPanel.h"

#include <cmath>

namespace zo {

namespace {

// Shorter segments keep their direction unscaled.
constexpr float kShortSegment = 0.0001f;
constexpr int32_t kCircleSegments = 20;

} // namespace

ParamSphere::ParamSphere() { Recompute(); }

void ParamSphere::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParamSphere", &x::NewObject<ParamSphere>);
    cls.AddProtectedProperty(u"Radius", &ParamSphere::GetRadius, &ParamSphere::SetRadius, u"");
}

void ParamSphere::SetRadius(float radius)
{
    radius_ = radius;
    Recompute();
}

void ParamSphere::UpdateTransform()
{
    ParamObject::UpdateTransform();
    worldRadius_ = radius_ * AxisLength(0);
}

void ParamSphere::PointAt(float distance, float u1, float u2, x::Vector3_<float>& out) const
{
    const float polar = x::kPi * u1;
    const float azimuth = 2 * x::kPi * u2;
    out = worldPivot_ + distance * x::Vector3_<float>(std::sin(polar) * std::cos(azimuth),
                                                      std::sin(polar) * std::sin(azimuth), std::cos(polar));
}

// With u3 = 0.5 the distance is 1 - 0.125 = 0.875 of the world radius; half of all draws land
// beyond that.
void ParamSphere::RandomPointInVolume(x::Vector3_<float>& out)
{
    const float u1 = x::Rand::Shared().NextUnit(), u2 = x::Rand::Shared().NextUnit(), u3 = x::Rand::Shared().NextUnit();
    PointAt(worldRadius_ * (1 - u3 * u3 * u3), u1, u2, out);
}

void ParamSphere::RandomPointOnSurface(x::Vector3_<float>& out)
{
    const float u1 = x::Rand::Shared().NextUnit(), u2 = x::Rand::Shared().NextUnit();
    PointAt(worldRadius_, u1, u2, out);
}

// The vector to the centre is projected on the direction as v, and q is the squared radius less
// the squared distance of the centre from the line. From (0,0,0) to (10,0,0) with radius 1 about
// (5,0,0), v is 5 and q is 1, so a is 4 and the normal is (-1,0,0).
bool ParamSphere::Intersect(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                            x::Vector3_<float>& hitPoint, x::Vector3_<float>& hitNormal)
{
    x::Vector3_<float> d = to - from;
    const float length = d.Length();
    if (length > kShortSegment)
        d *= 1 / length;
    const x::Vector3_<float> o = worldPivot_ - from;
    const float v = x::Dot(o, d);
    const float q = worldRadius_ * worldRadius_ - (x::Dot(o, o) - v * v);
    if (!(q > 0))
        return false;
    // The nearer crossing; it is negative when the segment starts inside.
    const float a = v - std::sqrt(q);
    if (!(a > 0 && a < length))
        return false;
    hitPoint = from + a * d;
    hitNormal = hitPoint - worldPivot_;
    hitNormal.Normalize();
    return true;
}

void ParamSphere::DebugRender(const x::Color4_<float>& colour)
{
    // Circles in the XY, XZ and YZ planes: about Z, Y and X.
    for (int32_t axis : {2, 1, 0})
        DebugDrawCircle(worldPivot_, worldRadius_, kCircleSegments, axis, colour, false);
}

} // namespace zo
