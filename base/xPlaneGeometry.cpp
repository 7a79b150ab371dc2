#include "base/xPlaneGeometry.h"
#include "base/xMath.h"

#include <cmath>

namespace x {

namespace {


bool IsFinite(const Vector3_<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The point of both planes on the coordinate plane across the given axis, where that
// coordinate is 0, by Cramer's rule over the other two. The determinant is the
// direction's component along the axis.
Vector3_<float> PointOnAxisPlane(const Plane& p, const Plane& q, int axis)
{
    const float pn[3] = {p.a, p.b, p.c};
    const float qn[3] = {q.a, q.b, q.c};
    const int u = (axis + 1) % 3;   // the two coordinates left, in cyclic order
    const int v = (axis + 2) % 3;
    const float det = pn[u] * qn[v] - qn[u] * pn[v];
    float result[3] = {0, 0, 0};
    result[u] = (pn[v] * q.d - qn[v] * p.d) / det;
    result[v] = (p.d * qn[u] - q.d * pn[u]) / det;
    return {result[0], result[1], result[2]};
}

} // namespace

bool IntersectSegmentPlane(Vector3_<float>& out, const Plane& plane, const Vector3_<float>& p0,
                           const Vector3_<float>& p1)
{
    const Vector3_<float> d = p1 - p0;
    const float den = Dot(plane.Normal(), d);
    if (std::fabs(den) < kNearZero)
        return false;
    const float t = -plane.Distance(p0) / den;
    out = p0 + d * t;
    return IsBetween(out.x, p0.x, p1.x) && IsBetween(out.y, p0.y, p1.y) && IsBetween(out.z, p0.z, p1.z);
}

bool IntersectSegmentPlane(Vector3_<float>& out, const Plane& plane, const Segment& segment)
{
    return IntersectSegmentPlane(out, plane, segment.p0, segment.p1);
}

bool IntersectPlanes(Line& out, const Plane& p, const Plane& q)
{
    out.direction = Cross(p.Normal(), q.Normal());
    if (out.direction == Vector3_<float>::Zero)
        return false;
    // The determinant of the z = 0 system is the direction's z: at 0 that system has
    // no solution, and when it is tiny its solution may overflow.
    if (out.direction.z != 0) {
        out.point = PointOnAxisPlane(p, q, 2);
        if (IsFinite(out.point))
            return true;
    }
    const float ax = std::fabs(out.direction.x);
    const float ay = std::fabs(out.direction.y);
    const float az = std::fabs(out.direction.z);
    out.point = PointOnAxisPlane(p, q, ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2);
    return true;
}

bool IntersectLinePlane(Vector3_<float>& out, const Plane& plane, const Line& line)
{
    const float distance = plane.Distance(line.point);
    if (std::fabs(distance) <= kNearZero) {
        out = line.point;
        return true;
    }
    const float den = Dot(plane.Normal(), line.direction);
    if (std::fabs(den) <= kNearZero)
        return false;
    out = line.point + line.direction * (-distance / den);
    return true;
}

} // namespace x
