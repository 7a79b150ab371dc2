#pragma once
#include "engine/render/zoMeshFilter.h"

namespace zo {

// One fin per edge, standing out along the smoothed normals of the edge's ends and
// carrying the normals of the two faces that meet there and the edge's midpoint.
class OutlineMeshFilter : public MeshFilter {
public:
    bool IsSameKind(const MeshFilter& other) const override;
    void Apply(SWMesh& mesh) override;
};

// Bone influences of an edge's two ends merged into w + 1 weights that sum to 1: the
// weights of a bone both ends use are averaged first. Weights and bones come in the
// vertices' order (stored weights, then the implicit last one).
struct MergedInfluences {
    float weights[4];
    uint8_t bones[4];
};
MergedInfluences MergeInfluences(const float* firstWeights, const uint8_t* firstBones, const float* secondWeights,
                                 const uint8_t* secondBones, int32_t w);

} // namespace zo
