#pragma once
#include "engine/render/zoMesh.h"

#include <cstdint>
#include <vector>

namespace zo {

// Byte offsets inside one vertex of a format, -1 for what it lacks; always at least
// one blend group.
struct VertexLayout {
    static constexpr int32_t kTextureSets = 8;

    VertexLayout() { Reset(); }
    explicit VertexLayout(uint32_t fvf);
    // The format's layout with the mesh's own blend groups.
    explicit VertexLayout(const Mesh& mesh);
    void Reset();

    uint32_t vertexFormat = 0;
    int32_t position = -1;
    int32_t normal = -1;
    int32_t diffuse = -1;
    int32_t specular = -1;
    int32_t texture[kTextureSets];
    int32_t textureSize[kTextureSets];
    std::vector<BlendGroup> blendGroups;
};

} // namespace zo
