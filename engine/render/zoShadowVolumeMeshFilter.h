#pragma once
#include "engine/render/zoMeshFilter.h"

namespace zo {

// Shadow-volume geometry of a closed mesh: three vertices of its own per triangle, a
// degenerate quad on every shared edge, all pulled inwards along the smoothed normals.
class ShadowVolumeMeshFilter : public MeshFilter {
public:
    bool IsSameKind(const MeshFilter& other) const override;
    // One word: the inset distance.
    void SetParameters(const std::vector<std::u16string>& words) override;
    void Apply(SWMesh& mesh) override;

    float inset = 0.1f;
};

} // namespace zo
