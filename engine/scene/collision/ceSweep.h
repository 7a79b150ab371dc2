#pragma once
#include "base/xInterval.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceTriangle.h"

namespace ce {

// Swept separating-axis tests: the window [0, time] is narrowed axis by axis; on a hit
// time becomes the first contact and axis the last axis that narrowed the window (0 when
// none did). An axis whose relative speed is below 0.0001 is tested as the static test
// does, so shapes that overlap now report time 0.
//
// Box/triangle axes: 0 the triangle's normal, 1..3 box axis k - 1, 4..12 box axis
// (k - 4) / 3 x triangle edge (k - 4) % 3.
bool SweepBoxTriangle(const Box& box, const Vector3& boxVelocity, const Triangle& tri, const Vector3& triVelocity,
                      float& time, int32_t& axis);
// Triangle/triangle axes: 0 A's normal, 1 B's normal, 2..10 A's edge (k - 2) / 3 x B's
// edge (k - 2) % 3; triangles in parallel planes also 11..13 A's normal x A's edges and
// 14..16 A's normal x B's edges.
bool SweepTriangleTriangle(const Triangle& a, const Vector3& aVelocity, const Triangle& b, const Vector3& bVelocity,
                           float& time, int32_t& axis);
// One axis of a swept test whose caller projects the shapes itself: the separation c
// changes at the rate -d and the shapes reach a and b from their centres.
bool ClipSlab(x::Interval_<float>& window, float a, float b, float c, float d, int32_t& axisOut, int32_t axisNumber);

// The triangle/triangle axis of the same contact with the two triangles exchanged.
int32_t SwapTriangleAxis(int32_t axis);

} // namespace ce
