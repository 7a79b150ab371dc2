/*
 * Translates a flexible vertex format code into a vertex size or an element list. The list is
 * built in one pass in the fixed order of the vertex data, with a running offset, so the order of
 * the steps is the memory layout.
 */
#include "platform/fx/pfMeshHelpers.h"

namespace pf {

uint32_t D3DXGetFVFVertexSize(uint32_t fvf)
{
    return FvfVertexSize(fvf);
}

HResult D3DXDeclaratorFromFVF(uint32_t fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE])
{
    uint32_t count = 0;
    uint16_t offset = 0;
    // Each offset is the sum of the sizes before it: position, normal and one 2D texture set lie
    // at 0, 12 and 24.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t bytes) {
        declaration[count++] = {0, offset, type, 0, usage, index};
        offset = uint16_t(offset + bytes);
    };
    const uint32_t position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    } else if (position == D3DFVF_XYZRHW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    } else if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        const uint32_t betas = (position - D3DFVF_XYZB1) / 2 + 1;
        const bool ubyte4 = fvf & D3DFVF_LASTBETA_UBYTE4, colour = fvf & D3DFVF_LASTBETA_D3DCOLOR;
        // The last beta may hold packed indices instead of a weight: four betas with UBYTE4 are
        // three floats and 4 index bytes.
        const uint32_t weights = ubyte4 || colour ? betas - 1 : betas;
        // No declaration type holds five floats.
        if (weights > 4)
            return D3DERR_INVALIDCALL;
        if (weights > 0)
            add(uint8_t(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0, uint16_t(4 * weights));
        if (ubyte4 || colour)
            add(ubyte4 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0, 4);
    } else {
        return D3DERR_INVALIDCALL;
    }
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    const uint32_t textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (textures > 8)
        return D3DERR_INVALIDCALL;
    for (uint32_t t = 0; t < textures; ++t) {
        // Two bits per set, starting at bit 16, select the float count; code 0 means the usual
        // two.
        static const uint32_t kFloats[4] = {2, 3, 4, 1};
        const uint32_t floats = kFloats[(fvf >> (16 + 2 * t)) & 3];
        add(uint8_t(D3DDECLTYPE_FLOAT1 + floats - 1), D3DDECLUSAGE_TEXCOORD, uint8_t(t), uint16_t(4 * floats));
    }
    declaration[count] = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
    return D3D_OK;
}

} // namespace pf
