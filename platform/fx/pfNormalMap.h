#pragma once
#include "platform/fx/pfImagePlane.h"

namespace pf::image {

// A normal map of the red channel taken as height: each texel's normal from the central
// differences of its neighbours (clamped at the edges) scaled by the amplitude, packed
// as x, y, z into red, green and blue (0.5 for 0) with alpha 1.
Plane ComputeNormalMap(const Plane& height, float amplitude);

} // namespace pf::image
