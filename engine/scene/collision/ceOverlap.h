#pragma once
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceTriangle.h"

namespace ce {

class Mesh;

// Separating-axis overlap tests without an epsilon: touching shapes overlap. The box
// tests read the derived data only; callers refresh the boxes first.
bool TestBoxBox(const Box& a, const Box& b);
bool TestBoxTriangle(const Box& box, const Triangle& tri);
// Triangles in one plane are decided by the in-plane axes.
bool TestTriangleTriangle(const Triangle& a, const Triangle& b);
bool TestLineSegmentBox(const LineSegment& s, const Box& box);
bool TestLineSegmentMesh(const LineSegment& s, const Mesh& mesh);
// p = V0 + b e0 + a e1 with a, b >= 0 and a + b <= 1; p is taken to lie in the plane.
bool IsPointInTriangle(const Vector3& v0, const Vector3& e0, const Vector3& e1, const Vector3& p);

} // namespace ce
