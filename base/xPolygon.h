#pragma once
#include "base/xPlaneGeometry.h"

#include <vector>

namespace x {

// Whether a 2D point lies inside a convex polygon given in either winding; points on
// an edge, within 0.0001, count as inside. An empty polygon holds nothing.
bool IsPointInConvexPolygon(const std::vector<Vector2_<float>>& polygon, const Vector2_<float>& point);

// One vertex of a 3D polygon kept as a singly linked list; the last vertex's next is
// null and the polygon closes from it back to the first. Vertices come from a block
// pool, so clipping takes and returns them without touching the heap.
struct PolygonVertex {
    float x = 0, y = 0, z = 0;
    bool inserted = false;   // a crossing made by the clipping under way
    PolygonVertex* next = nullptr;

    Vector3_<float> Position() const { return {x, y, z}; }
};

PolygonVertex* NewPolygonVertex(const Vector3_<float>& position, PolygonVertex* next = nullptr);
void FreePolygonVertex(PolygonVertex* vertex);
// Frees every vertex of the list and leaves it empty.
void FreePolygon(PolygonVertex*& polygon);

// Cuts the polygon by the plane and keeps the part behind it: each edge the plane
// crosses gets the crossing as a new vertex, then every original vertex in front is
// removed. Answers 1 when the whole polygon lay in front (it is left empty), -1 when
// none of it did (it is left as it was), 0 otherwise; also 0, with the crossings
// inserted but nothing removed, when fewer than three vertices would be left to judge.
int ClipPolygon(PolygonVertex*& polygon, const Plane& plane);

} // namespace x
