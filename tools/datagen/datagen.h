#pragma once
// What every maker of a default data file has: the output folder and the written file.
#include "base/xSmartPtr.h"
#include "engine/render/zoMesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The debug panel's shapes: one mesh node over a unit mesh of positions and normals,
// drawn with the panel's shape effect. The panel's local matrices place them: the sphere
// has radius 1 about its origin, the box spans -1..1 across and 0..2 upwards, the
// cylinder has radius 1 and spans 0..1 upwards.
x::H<zo::SWMesh> MakeSphereMesh();
x::H<zo::SWMesh> MakeBoxMesh();
x::H<zo::SWMesh> MakeCylinderMesh();

struct ShapeVertex {
    float position[3];
    float normal[3];
};
// A triangle list of positions and normals.
x::H<zo::SWMesh> MakeShapeMesh(const std::vector<ShapeVertex>& vertices, const std::vector<uint16_t>& indices);

// The shapes' effect, which the node files name beside them.
extern const char* const kShapeEffectName;
void WriteShapeEffect(const std::string& folder);

// The mesh as the node file `name` (the engine's form of the name) at `path`.
void WriteShapeFile(const x::H<zo::SWMesh>& mesh, const std::u16string& name, const std::string& path);

} // namespace datagen
