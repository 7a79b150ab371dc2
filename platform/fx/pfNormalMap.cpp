/*
 * Derives a normal for each texel from the slope of its neighbours' red values, reading one plane
 * and writing another, so results never feed back.
 */
#include "platform/fx/pfNormalMap.h"

#include <algorithm>
#include <cmath>

namespace pf::image {

Plane ComputeNormalMap(const Plane& height, float amplitude)
{
    Plane normals(height.width, height.height);
    if (height.width == 0 || height.height == 0)
        return normals;
    // Signed 64-bit coordinates let x - 1 reach -1 at the left edge and be clamped, where unsigned
    // ones would wrap.
    auto red = [&height](int64_t x, int64_t y) {
        x = std::clamp<int64_t>(x, 0, int64_t(height.width) - 1);
        y = std::clamp<int64_t>(y, 0, int64_t(height.height) - 1);
        return height.At(uint32_t(x), uint32_t(y))[0];
    };
    for (uint32_t y = 0; y < height.height; ++y) {
        for (uint32_t x = 0; x < height.width; ++x) {
            const float dx = (red(int64_t(x) + 1, y) - red(int64_t(x) - 1, y)) * 0.5f * amplitude;
            const float dy = (red(x, int64_t(y) + 1) - red(x, int64_t(y) - 1)) * 0.5f * amplitude;
            // With z at 1 before scaling, the length is at least 1 and the divisions can't be by
            // 0.
            float nx = -dx, ny = -dy, nz = 1;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= length;
            ny /= length;
            nz /= length;
            float* texel = normals.At(x, y);
            texel[0] = nx * 0.5f + 0.5f;
            texel[1] = ny * 0.5f + 0.5f;
            texel[2] = nz * 0.5f + 0.5f;
            texel[3] = 1;
        }
    }
    return normals;
}

} // namespace pf::image
