#pragma once
#include "base/xVector.h"

namespace x {

// A plane (a, b, c, d): the points p with a·x + b·y + c·z + d = 0, and in front of it
// those where the value is positive.
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;

    constexpr Plane() = default;
    constexpr Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}

    constexpr Vector3_<float> Normal() const { return {a, b, c}; }
    // The signed value n·p + d: 0 on the plane, positive in front.
    constexpr float Distance(const Vector3_<float>& p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// A line as a point on it and its direction.
struct Line {
    Vector3_<float> point;
    Vector3_<float> direction;
};

// A segment as its two end points, one after the other.
struct Segment {
    Vector3_<float> p0;
    Vector3_<float> p1;
};

// Whether the value lies between a and b, both ends included, whichever is larger.
inline bool IsBetween(float value, float a, float b)
{
    return a <= b ? a <= value && value <= b : b <= value && value <= a;
}

// The point where the segment crosses the plane. Answers false for a segment parallel
// to the plane, and for a hit outside the segment, whose point is written all the same.
bool IntersectSegmentPlane(Vector3_<float>& out, const Plane& plane, const Vector3_<float>& p0,
                           const Vector3_<float>& p1);
bool IntersectSegmentPlane(Vector3_<float>& out, const Plane& plane, const Segment& segment);

// The line common to two planes, its direction the cross product of their normals;
// false when the planes are parallel. The point is the line's point at z = 0 whenever
// it has a finite one there; a line that runs parallel to z = 0 gets its point on the
// coordinate plane across the direction's largest component instead.
bool IntersectPlanes(Line& out, const Plane& p, const Plane& q);

// Where the line meets the plane, on either side of the line's point. The line's point
// itself when it lies on the plane; false when the line runs parallel to the plane.
bool IntersectLinePlane(Vector3_<float>& out, const Plane& plane, const Line& line);

} // namespace x
