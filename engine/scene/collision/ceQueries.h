#pragma once
#include "base/xBox.h"
#include "base/xSmartPtr.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceTriangle.h"

namespace ce {

// A sphere swept from start to end; a cast that hits moves end to the first contact.
struct Segment {
    float radius = 0;
    Vector3 end;
    Vector3 start;
    Vector3 extra;
    Vector3 delta;
    Vector3 direction;
    float length = 0;
    int32_t dominantAxis = 0;
    x::Box_<float> bounds;

    // delta, direction, length and bounds from start, end and radius.
    void Update();
    void UpdateAxis();
};

// A sphere as x, y, z and radius.
struct Sphere {
    Vector3 center;
    float radius = 0;
};

// A thick segment against a box that moves by its velocity over frameTime; boxes
// without needResolve are never hit.
bool CastSegmentBox(Segment& s, const Box& box, x::H<Object>* hit, float frameTime);
// A conservative cull: a box behind the start passes too.
bool SweepSphereBounds(const Sphere& sphere, const Vector3& move, const x::Box_<float>& box);
// How far the sphere travels along the unit direction before it touches the triangle,
// below limit; limit becomes that distance.
bool SweepSphereTriangle(const Sphere& sphere, const Vector3& direction, const Triangle& tri, float& limit);
bool RayHitsTriangle(const Vector3& p, const Vector3& direction, const Vector3& v0, const Vector3& e0, const Vector3& e1);
// a for a zero-length segment.
Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
Vector3 ClosestPointOnTriangleEdges(const Vector3& p, const Vector3& v0, const Vector3& v1, const Vector3& v2);
// Where the ray enters the sphere: -1 when it passes beside it, negative from inside.
float RaySphereDistance(const Vector3& origin, const Vector3& direction, const Vector3& center, float radius);
float RaySphereDistance(const Vector3& origin, const Vector3& direction, const Sphere& sphere);
// The point of the triangle nearest to p, and its distance.
float ClosestPointOnTriangle(const Triangle& tri, const Vector3& p, Vector3& out);

} // namespace ce
