#include "tools/datagen/datagen.h"

#include <cmath>
#include <numbers>

namespace datagen {

namespace {

// Enough to look round at the panel's sizes and few enough for many shapes a frame.
constexpr int kSphereRings = 12;
constexpr int kSphereSegments = 24;

} // namespace

// Rings from the top pole to the bottom one, each with a seam vertex repeated.
x::H<zo::SWMesh> MakeSphereMesh()
{
    std::vector<ShapeVertex> vertices;
    for (int r = 0; r <= kSphereRings; ++r) {
        const double polar = std::numbers::pi * r / kSphereRings;
        for (int s = 0; s <= kSphereSegments; ++s) {
            const double around = 2 * std::numbers::pi * s / kSphereSegments;
            const float x = float(std::sin(polar) * std::cos(around));
            const float y = float(std::cos(polar));
            const float z = float(std::sin(polar) * std::sin(around));
            vertices.push_back({{x, y, z}, {x, y, z}});
        }
    }
    std::vector<uint16_t> indices;
    const int row = kSphereSegments + 1;
    for (int r = 0; r < kSphereRings; ++r)
        for (int s = 0; s < kSphereSegments; ++s) {
            const uint16_t a = uint16_t(r * row + s), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return MakeShapeMesh(vertices, indices);
}

} // namespace datagen
