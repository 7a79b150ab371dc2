/*
 * Generates an upright cylinder of radius 1 from y = 0 to y = 1 and passes it to MakeShapeMesh.
 * The side and the caps share no vertices, since their normals differ at the rim.
 */
#include "tools/datagen/datagen.h"

#include <cmath>
#include <numbers>

namespace datagen {

namespace {

constexpr int kCylinderSegments = 24;

} // namespace

// The side with outward normals, then the bottom and top caps as fans about their
// centres, each with its own upright normal.
x::H<zo::SWMesh> MakeCylinderMesh()
{
    std::vector<ShapeVertex> vertices;
    std::vector<uint16_t> indices;
    // One column more than there are segments: the last repeats the first at the full turn, so the
    // final segment needs no wrap-around. Segment 23 uses vertices 46 to 49.
    for (int s = 0; s <= kCylinderSegments; ++s) {
        const double around = 2 * std::numbers::pi * s / kCylinderSegments;
        const float x = float(std::cos(around)), z = float(std::sin(around));
        vertices.push_back({{x, 0, z}, {x, 0, z}});
        vertices.push_back({{x, 1, z}, {x, 0, z}});
    }
    for (int s = 0; s < kCylinderSegments; ++s) {
        const uint16_t a = uint16_t(2 * s), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        indices.insert(indices.end(), {a, b, c, c, b, d});
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float y = float(cap), up = cap ? 1.0f : -1.0f;
        // Taken before the push, so it is the centre's own index: 50 for the bottom cap, 76 for
        // the top, with 25 rim vertices after each.
        const uint16_t centre = uint16_t(vertices.size());
        vertices.push_back({{0, y, 0}, {0, up, 0}});
        for (int s = 0; s <= kCylinderSegments; ++s) {
            const double around = 2 * std::numbers::pi * s / kCylinderSegments;
            vertices.push_back({{float(std::cos(around)), y, float(std::sin(around))}, {0, up, 0}});
        }
        for (int s = 0; s < kCylinderSegments; ++s)
            indices.insert(indices.end(), {centre, uint16_t(centre + 1 + s), uint16_t(centre + 2 + s)});
    }
    return MakeShapeMesh(vertices, indices);
}

} // namespace datagen
