#pragma once
#include "engine/scene/collision/ceTriangle.h"

#include <cstdint>

namespace ce {

// The number stored for the triangle with these vertices, in any order and within
// 0.0001 per coordinate; -1 when there is none or no map.
int32_t FindTriangleIndex(const Vector3& p0, const Vector3& p1, const Vector3& p2);

// The process-wide map of the surface painter: created or emptied, then filled.
void FillTriangleMap(const LocalTriangle* triangles, size_t count);
void DeleteTriangleMap();

} // namespace ce
