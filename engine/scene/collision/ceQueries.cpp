/*
 * Answers moving and nearest-point queries on single shapes. The casts and sweeps reduce motion to
 * a parameter interval or a ray, and a successful one shortens what was passed in, the segment's
 * end or the limit, so that further calls with the same variable look no farther than the hit. The
 * sphere sweep combines the ray and closest-point helpers below it, which are also usable alone.
 * Segment keeps derived fields beside its end points, so Update has to follow a change to those or
 * to the radius.
 */
#include "engine/scene/collision/ceQueries.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ce {

namespace {


// num / den for an edge parameter; a zero-length edge gives its start.
float Ratio(float num, float den)
{
    return den > 0 ? num / den : 0;
}

} // namespace

void Segment::Update()
{
    delta = end - start;
    const float squared = delta.LengthSquared();
    // The squared length is compared, and a segment too short for a stable direction gets length 0
    // and keeps its tiny delta as direction, which is then not a unit vector.
    if (squared > x::kNearZero) {
        length = std::sqrt(squared);
        direction = delta * (1 / length);
    } else {
        length = 0;
        direction = delta;
    }
    const Vector3 r{radius, radius, radius};
    bounds = x::Box_<float>::FromPoints(start, end);
    bounds.min -= r;
    bounds.max += r;
}

void Segment::UpdateAxis()
{
    Update();
    // On equal extents the lower axis stays, as both comparisons are strict.
    dominantAxis = 0;
    if (std::fabs(delta.y) > std::fabs(delta.x))
        dominantAxis = 1;
    if (std::fabs(delta.z) > std::max(std::fabs(delta.x), std::fabs(delta.y)))
        dominantAxis = 2;
}

// Clips the segment against the box in the box's local space, with the box grown by the segment's
// radius. S changes only on a hit.
bool CastSegmentBox(Segment& S, const Box& B, x::H<Object>* hit, float frameTime)
{
    if (!B.needResolve)
        return false;
    Vector3 s, e;
    x::Matrix4x4::TransformPoint(s, S.start, B.inverseMatrix);
    x::Matrix4x4::TransformPoint(e, S.end, B.inverseMatrix);
    float tEnter = -1e38f, tExit = 1e38f;
    for (int k = 0; k < 3; ++k) {
        const float sk = Component(s, k), ek = Component(e, k);
        const float c = Component(B.center, k), h = Component(B.halfSize, k) + S.radius;
        // Movement relative to the box: what the box itself travels in frameTime is taken off the
        // segment's own displacement.
        const float d = ek - sk - frameTime * Component(B.localVelocity, k);
        float lo = 0, hi = 1;
        if (std::fabs(d) < x::kNearZero) {
            if (!(std::fabs(ek - c) < h))
                return false;
        } else {
            lo = (c - h - sk) / d;
            hi = (c + h - sk) / d;
            if (lo > hi)
                std::swap(lo, hi);
        }
        tEnter = std::max(tEnter, lo);
        tExit = std::min(tExit, hi);
    }
    if (!(tExit >= tEnter && tEnter >= 0 && tEnter <= 1))
        return false;
    // A fraction found in box space holds for the world segment too. With tEnter 0.25 a segment
    // from 0 to 10 now ends at 2.5, and Update brings length and bounds in line.
    S.end = S.start + (S.end - S.start) * tEnter;
    S.Update();
    if (hit)
        *hit = const_cast<Box*>(&B);
    return true;
}

// A coarse test of the sphere moving by m against a box grown by the radius. The corners stay
// square, so it can pass where the sphere would just miss a corner.
bool SweepSphereBounds(const Sphere& sphere, const Vector3& m, const x::Box_<float>& box)
{
    float tEnter = -1e38f, tExit = 1e38f;
    for (int k = 0; k < 3; ++k) {
        const float c = Component(sphere.center, k), mk = Component(m, k);
        const float lo = Component(box.min, k), hi = Component(box.max, k);
        float t0 = 0, t1 = 1;
        if (std::fabs(mk) < x::kNearZero) {
            if (!(std::fabs(c - (lo + hi) / 2) < (hi - lo) / 2 + sphere.radius))
                return false;
        } else {
            t0 = (lo - sphere.radius - c) / mk;
            t1 = (hi + sphere.radius - c) / mk;
            if (t0 > t1)
                std::swap(t0, t1);
        }
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
    }
    // A sphere that starts within the grown box has a negative tEnter and passes.
    return tEnter <= tExit && tEnter <= 1;
}

// Finds how far the sphere travels along u before touching the triangle, and lowers limit to it. u
// must be a unit vector, because t counts lengths of u while E is a plain distance.
bool SweepSphereTriangle(const Sphere& sphere, const Vector3& u, const Triangle& T, float& limit)
{
    const float normalLength = std::sqrt(T.normal.LengthSquared());
    if (!(normalLength > 0))
        return false;
    // The offset to the point of the sphere nearest the plane; it is turned round below when the
    // normal points to the centre's side.
    Vector3 o = T.normal * (sphere.radius / normalLength);
    if (x::Dot(T.normal, sphere.center) + T.planeD > 0)
        o = -o;
    const Vector3 P = sphere.center + o;
    const float w = x::Dot(T.normal, u);
    if (std::fabs(w) < x::kNearZero)
        return false;
    // For a centre at height 3, radius 1 and movement straight down, P is at height 2 and t is 2.
    const float t = -(x::Dot(T.normal, P) + T.planeD) / w;
    if (t < 0 || t >= limit)
        return false;
    if (RayHitsTriangle(P, u, T.vertex[0], T.edge0, T.edge1)) {
        limit = t;
        return true;
    }
    const Vector3 Q = P + u * t;
    const Vector3 R = ClosestPointOnTriangleEdges(Q, T.vertex[0], T.vertex[1], T.vertex[2]);
    // The plane is reached outside the triangle, so an edge may be touched instead. Casting back
    // from the nearest edge point to the sphere gives the distance the sphere has to travel to it.
    const float E = RaySphereDistance(R, -u, sphere.center, sphere.radius);
    if (E > 0 && E < limit) {
        limit = E;
        return true;
    }
    return false;
}

// The Moller-Trumbore test without its division: the weights stay scaled by det and are compared
// with it, so the signs turn round when det is negative. Both faces count. Where along the ray the
// hit lies is not checked; the sweep has tested t before calling.
bool RayHitsTriangle(const Vector3& P, const Vector3& u, const Vector3& v0, const Vector3& e0, const Vector3& e1)
{
    const Vector3 pv = x::Cross(u, e1);
    const float det = x::Dot(e0, pv);
    const Vector3 tv = P - v0;
    const float a = x::Dot(tv, pv);
    const Vector3 qv = x::Cross(tv, e0);
    const float b = x::Dot(u, qv);
    if (det > x::kNearZero)
        return a >= 0 && a <= det && b >= 0 && a + b <= det;
    if (det < -x::kNearZero)
        return a <= 0 && a >= det && b <= 0 && a + b >= det;
    return false;
}

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const float len = std::sqrt((b - a).LengthSquared());
    if (!(len > 0))
        return a;
    const Vector3 dir = (b - a) * (1 / len);
    // Distance along the segment in length units, clamped to its ends by the returns below.
    const float t = x::Dot(p - a, dir);
    if (t < 0)
        return a;
    if (t > len)
        return b;
    return a + dir * t;
}

Vector3 ClosestPointOnTriangleEdges(const Vector3& p, const Vector3& v0, const Vector3& v1, const Vector3& v2)
{
    const Vector3 r0 = ClosestPointOnSegment(p, v0, v1);
    const Vector3 r1 = ClosestPointOnSegment(p, v1, v2);
    const Vector3 r2 = ClosestPointOnSegment(p, v2, v0);
    const float d0 = (r0 - p).LengthSquared(), d1 = (r1 - p).LengthSquared(), d2 = (r2 - p).LengthSquared();
    if (d0 < d1)
        return d0 < d2 ? r0 : r2;
    return d1 < d2 ? r1 : r2;
}

// Distance along the unit vector u to the first crossing of the sphere, or -1 if the line misses
// it. An origin inside the sphere also gives a negative value, so callers must take any negative
// result as no hit ahead.
float RaySphereDistance(const Vector3& O, const Vector3& u, const Vector3& C, float r)
{
    const Vector3 Q = C - O;
    const float c = std::sqrt(Q.LengthSquared());
    const float v = x::Dot(Q, u);
    // The bracket is the squared distance of the centre from the line. With the centre 5 ahead and
    // r = 1, d is 1 and the result is 4.
    const float d = r * r - (c * c - v * v);
    if (d < 0)
        return -1;
    return v - std::sqrt(d);
}

float RaySphereDistance(const Vector3& origin, const Vector3& direction, const Sphere& sphere)
{
    return RaySphereDistance(origin, direction, sphere.center, sphere.radius);
}

float ClosestPointOnTriangle(const Triangle& T, const Vector3& p, Vector3& out)
{
    // The region test on edge dot products: it does not depend on where the origin is.
    const Vector3& a = T.vertex[0];
    const Vector3& b = T.vertex[1];
    const Vector3& c = T.vertex[2];
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = x::Dot(ab, ap), d2 = x::Dot(ac, ap);
    const Vector3 n = x::Cross(ab, ac);
    // Relative to the edge lengths, so small but well-shaped triangles are kept. Zero-length edges
    // satisfy it as 0 <= 0 and never reach the divisions below.
    if (n.LengthSquared() <= 1e-10f * ab.LengthSquared() * ac.LengthSquared()) {
        // No face to speak of: the nearest point lies on an edge.
        out = ClosestPointOnTriangleEdges(p, a, b, c);
    } else if (d1 <= 0 && d2 <= 0) {
        out = a;
    } else {
        const Vector3 bp = p - b;
        const float d3 = x::Dot(ab, bp), d4 = x::Dot(ac, bp);
        const Vector3 cp = p - c;
        const float d5 = x::Dot(ab, cp), d6 = x::Dot(ac, cp);
        // vc, vb and va are the scaled barycentric weights of c, b and a. One that is not positive
        // puts the point on or beyond the edge opposite that vertex.
        const float vc = d1 * d4 - d3 * d2;
        const float vb = d5 * d2 - d1 * d6;
        const float va = d3 * d6 - d5 * d4;
        if (d3 >= 0 && d4 <= d3) {
            out = b;
        } else if (d6 >= 0 && d5 <= d6) {
            out = c;
        } else if (vc <= 0 && d1 >= 0 && d3 <= 0) {
            // d1 - d3 is the squared length of ab. For an edge of length 4 and a point 1 along it,
            // d1 is 4 and d3 is -12, giving 0.25.
            out = a + ab * Ratio(d1, d1 - d3);
        } else if (vb <= 0 && d2 >= 0 && d6 <= 0) {
            out = a + ac * Ratio(d2, d2 - d6);
        } else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
            out = b + (c - b) * Ratio(d4 - d3, (d4 - d3) + (d5 - d6));
        } else {
            // The three weights add up to the squared length of n, which the test above has shown
            // to be above zero.
            const float denom = 1 / (va + vb + vc);
            out = a + ab * (vb * denom) + ac * (vc * denom);
        }
    }
    return std::sqrt((out - p).LengthSquared());
}

} // namespace ce
