#pragma once
#include "game/physics/fixed.h"

#include <cstddef>
#include <vector>

namespace g {

// Geometry of the pocket jaws, in the x-z plane. Squared distances are 32.32 numbers.

// The squared distance from P to the segment AB; t is where the nearest point lies
// (0 at A, 1.0 at B; 0.5 for a degenerate segment, measured to its midpoint). No draw.
WideFixed ClosestPointOnSegment(const FixedVector& a, const FixedVector& b, const FixedVector& p, Fixed& t);

// The nearest segment of a polyline to P (the first of equal distances): its index, t and
// the nearest point Q (x and z; Q.y stays as it was). Draws four times when a segment is
// found; a polyline of fewer than two points finds none (index -1, the largest distance).
WideFixed ClosestPointOnPolyline(const std::vector<FixedVector>& points, const FixedVector& p, FixedVector& q,
                                 int& index, Fixed& t);

// The unit tangent at t of segment i, turning from the previous segment's direction at
// t = 0 to this segment's at t = 1 (x and z; dir.y stays as it was). No draw.
void PolylineTangent(const std::vector<FixedVector>& points, FixedVector& dir, int i, Fixed t);

} // namespace g
