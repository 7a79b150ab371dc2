/*
 * Turns a flexible vertex format into byte offsets per vertex element. The format is expanded into
 * a declaration, and each element of a supported type sets its offset; whatever is absent or of
 * another type stays at -1. Building from a mesh does the same and then merges the mesh's own
 * blend groups with the one read from the format.
 */
#include "engine/render/zoMeshLayout.h"

#include "engine/frame/zoDXException.h"
#include "platform/fx/pfMeshHelpers.h"

namespace zo {

void VertexLayout::Reset()
{
    position = normal = diffuse = specular = -1;
    for (int32_t i = 0; i < kTextureSets; ++i)
        texture[i] = textureSize[i] = -1;
    // One group without weights stands in until a real one replaces it.
    blendGroups.assign(1, BlendGroup{});
}

VertexLayout::VertexLayout(uint32_t fvf)
{
    Reset();
    vertexFormat = fvf;
    pf::D3DVERTEXELEMENT9 elements[pf::MAX_FVF_DECL_SIZE];
    const pf::HResult hr = pf::D3DXDeclaratorFromFVF(fvf, elements);
    SetLastDXResult(hr);
    // A format that cannot be expanded leaves the layout as Reset made it, with vertexFormat set.
    if (pf::FAILED(hr))
        return;
    BlendGroup group;
    // Stream 0xFF marks the declaration's end.
    for (uint32_t i = 0; i < pf::MAX_FVF_DECL_SIZE && elements[i].Stream != 0xFF; ++i) {
        const pf::D3DVERTEXELEMENT9& e = elements[i];
        const int32_t offset = e.Offset;
        switch (e.Usage) {
        case pf::D3DDECLUSAGE_POSITION:
            if (e.Type == pf::D3DDECLTYPE_FLOAT3)
                position = offset;
            break;
        case pf::D3DDECLUSAGE_NORMAL:
            if (e.Type == pf::D3DDECLTYPE_FLOAT3)
                normal = offset;
            break;
        case pf::D3DDECLUSAGE_COLOR:
            if (e.Type == pf::D3DDECLTYPE_D3DCOLOR && e.UsageIndex == 0)
                diffuse = offset;
            else if (e.Type == pf::D3DDECLTYPE_D3DCOLOR && e.UsageIndex == 1)
                specular = offset;
            break;
        case pf::D3DDECLUSAGE_TEXCOORD:
            if (e.UsageIndex < kTextureSets) {
                const bool floats = e.Type <= pf::D3DDECLTYPE_FLOAT4;
                texture[e.UsageIndex] = floats ? offset : -1;
                // The float types are numbered consecutively, so FLOAT2 gives a size of 2.
                if (floats)
                    textureSize[e.UsageIndex] = e.Type - pf::D3DDECLTYPE_FLOAT1 + 1;
            }
            break;
        case pf::D3DDECLUSAGE_BLENDWEIGHT:
            group.weightsOffset = offset;
            group.weights = e.Type <= pf::D3DDECLTYPE_FLOAT4 ? e.Type - pf::D3DDECLTYPE_FLOAT1 + 1 : 0;
            break;
        case pf::D3DDECLUSAGE_BLENDINDICES:
            group.indicesOffset = offset;
            break;
        default:
            break;
        }
    }
    blendGroups.assign(1, group);
}

VertexLayout::VertexLayout(const Mesh& mesh) : VertexLayout(mesh.vertexFormat)
{
    // Without groups of its own, such a mesh ends up with an empty list.
    if (!mesh.usesFormatWeights)
        blendGroups.clear();
    for (const BlendGroup& group : mesh.blendGroups) {
        // A group without weights is replaced, not kept. Mesh groups P and Q give [P, Q] when the
        // format has no weights and P has some, but [format's, P, Q] when the format has them.
        if (blendGroups.size() == 1 && blendGroups[0].weights == 0)
            blendGroups[0] = group;
        else
            blendGroups.push_back(group);
    }
}

} // namespace zo
