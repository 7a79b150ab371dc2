#pragma once
#include "engine/render/zoMeshFilter.h"

namespace zo {

// Adds a tangent, a binormal and a spare set of three floats behind the texture sets,
// computed from texture set 0.
class TangentSpaceMeshFilter : public MeshFilter {
public:
    bool IsSameKind(const MeshFilter& other) const override;
    void Apply(SWMesh& mesh) override;
};

} // namespace zo
