#pragma once
// The table's meshes, each a triangle list of positions, normals and one texture
// coordinate, in the node's own space.
#include "base/xSmartPtr.h"
#include "engine/render/zoMesh.h"
#include "tools/datagen/table/table_description.h"

#include <cstdint>
#include <vector>

namespace datagen {

struct TableVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// Gathers a triangle list; throws when a mesh would need more vertices than its 16-bit
// indices reach.
class MeshBuilder {
public:
    uint16_t Add(const TableVertex& vertex);
    void Triangle(uint16_t a, uint16_t b, uint16_t c);
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { Triangle(a, b, c), Triangle(a, c, d); }
    x::H<zo::SWMesh> Build() const;

    std::vector<TableVertex> vertices;
    std::vector<uint16_t> indices;
};

// The cloth over the bed and under the cushions, in table coordinates, with a round hole
// at each pocket; its coordinates run 0..1 over that area (the light map's).
x::H<zo::SWMesh> MakeClothMesh();
// The six cushions, their noses along the cushion lines and bending with the jaws.
x::H<zo::SWMesh> MakeCushionMesh();
// The wooden rails around the cushions at the cushions' height, with the pockets'
// holes, and their outer sides.
x::H<zo::SWMesh> MakeRailMesh();
// The pockets' round drops under the holes and the nets beneath them.
x::H<zo::SWMesh> MakePocketMesh();
// A ball about its centre: 20 segments by 11 rings, 400 triangles.
x::H<zo::SWMesh> MakeBallMesh();
// The blob under a ball: a square on the plane y = 0, a little wider than the ball.
x::H<zo::SWMesh> MakeShadowMesh();
// The cue: a tapered shaft of 1.45 with its tip at the origin and its butt along -z;
// the coordinate v runs from 0 at the tip to 1 at the butt.
x::H<zo::SWMesh> MakeCueMesh();
// The ball pointer: a cone whose tip at the origin points down.
x::H<zo::SWMesh> MakePointerMesh();

// The radius of the hole in the cloth and the rails at a pocket.
float PocketHoleRadius(const PocketShape& pocket);

} // namespace datagen
