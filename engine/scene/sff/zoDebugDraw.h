#pragma once
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

#include <cstdint>

namespace zo {

// Debug figures made of the installed panel's lines; each draws nothing without a panel.

// The twelve edges of a box whose corner index holds the x side in bit 0, the y side in
// bit 1 and the z side in bit 2; with diagonals also one diagonal across each face.
void DebugDrawBoxCorners(const x::Vector3_<float> corners[8], const x::Color4_<float>& colour, bool diagonals);

// A circle of `segments` pieces about the axis k (0 to 2): sine on axis (k + 1) mod 3,
// cosine on (k + 2) mod 3, with a diameter along (k + 1) mod 3 when asked; nothing for no
// segments or an axis outside 0..2.
void DebugDrawCircle(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                     const x::Color4_<float>& colour, bool diameter);

// The same circle with every point moved by the matrix; the flag adds both diameters.
void DebugDrawCircleTransformed(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                                const x::Color4_<float>& colour, bool diameters, const x::Matrix4x4& matrix);

} // namespace zo
