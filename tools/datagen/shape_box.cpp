/*
 * Generates a box two units wide on each axis that stands on y = 0, as 24 vertices and 36 indices,
 * and passes them to MakeShapeMesh.
 */
#include "tools/datagen/datagen.h"

namespace datagen {

// Four corners a face, so that each face has its own normal.
x::H<zo::SWMesh> MakeBoxMesh()
{
    std::vector<ShapeVertex> vertices;
    std::vector<uint16_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const float sign = side ? 1.0f : -1.0f;
            const uint16_t first = uint16_t(vertices.size());
            for (int corner = 0; corner < 4; ++corner) {
                float p[3], n[3] = {0, 0, 0};
                p[axis] = sign;
                n[axis] = sign;
                // The two remaining axes take their signs from the corner's low bits, so corner 2
                // gives -1 and +1.
                p[(axis + 1) % 3] = corner & 1 ? 1.0f : -1.0f;
                p[(axis + 2) % 3] = corner & 2 ? 1.0f : -1.0f;
                // Across -1..1, upwards 0..2.
                p[1] += 1;
                // The lift changes the position alone: the top face lies at y = 2 with normal (0,
                // 1, 0).
                vertices.push_back({{p[0], p[1], p[2]}, {n[0], n[1], n[2]}});
            }
            indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 1),
                                           uint16_t(first + 3), uint16_t(first + 2)});
        }
    return MakeShapeMesh(vertices, indices);
}

} // namespace datagen
