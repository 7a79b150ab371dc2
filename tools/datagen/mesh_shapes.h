#pragma once
// Simple solids added to a triangle list of positions, normals and texture coordinates.
#include "tools/datagen/table_meshes.h"

namespace datagen {

// An axis-aligned box's faces, its texture repeating `tile` times a unit; its bottom
// only when asked (what stands on the floor never shows it).
void AddBox(MeshBuilder& mesh, float x0, float y0, float z0, float x1, float y1, float z1, float tile = 1.0f,
            bool bottom = false);
// A closed cylinder of the radius about the axis through the two points.
void AddCylinder(MeshBuilder& mesh, const float from[3], const float to[3], float radius, int sides = 12);
// A ball about the centre.
void AddSphere(MeshBuilder& mesh, const float centre[3], float radius, int segments = 12, int rings = 8);

} // namespace datagen
