#pragma once
#include "base/xBox.h"
#include "base/xVector.h"

#include <cstdint>

namespace ce {

using Vector3 = x::Vector3_<float>;

// A mesh triangle in local space: three vertices, 36 bytes as stored in scene files.
struct LocalTriangle {
    Vector3 vertex[3];
};

// A mesh triangle in world space with the data every test reads. The normal keeps its
// full length (twice the area): the tests use normal · a for edge1 · (a × edge0).
struct Triangle {
    int32_t index = 0;
    Vector3 vertex[3];
    Vector3 edge0, edge1, edge2;
    Vector3 normal;
    float planeD = 0;

    void UpdateEdges();
    // Edges, normal and plane from the vertices.
    void UpdateAll();
    // Moves the vertices; the edges and the normal stay, the plane follows V0.
    void Translate(const Vector3& v);
    x::Box_<float> GetBounds() const;
    x::Box_<float> GetSweptBounds(const Vector3& velocity, float time) const;
};

// The two-point segment of the plain segment queries.
struct LineSegment {
    Vector3 from, to;
};

// Orders triangles by the midpoint of their vertex range along an axis.
struct TriangleCenterLess {
    int axis;
    bool operator()(const Triangle& a, const Triangle& b) const;
};

float Component(const Vector3& v, int axis);

} // namespace ce
