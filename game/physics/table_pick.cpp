/*
 * Turns a point on the virtual screen into a unit world direction by undoing the projection's
 * scale and then the view's rotation.
 */
#include "game/physics/table_pick.h"

#include "base/xMatrix.h"

#include <cmath>

namespace g {

float* GetPickRayDirection(float out[3], const float screenPoint[2], const x::Matrix4x4& projection,
                           const x::Matrix4x4& view)
{
    // Maps the screen to -1..1 with y upwards: the point (480, 120) gives nx = 0.5 and ny about
    // 0.5.
    const float nx = (screenPoint[0] - 320.0f) * 0.003125f;
    const float ny = (240.0f - screenPoint[1]) * 0.004166667f;
    const float a = nx / projection.m[0][0];
    const float b = ny / projection.m[1][1];
    const auto& v = view.m;
    const float d[3] = {v[0][2] + a * v[0][0] + b * v[0][1], v[1][2] + a * v[1][0] + b * v[1][1],
                        v[2][2] + a * v[2][0] + b * v[2][1]};
    const float k = 1.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    out[0] = d[0] * k;
    out[1] = d[1] * k;
    out[2] = d[2] * k;
    return out;
}

} // namespace g
