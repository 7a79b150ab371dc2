#pragma once
#include "platform/gfx/pfGfxTypes.h"
#include "platform/os/pfResult.h"

#include <cstdint>

// The D3DX vertex-format helpers the meshes read: the size of a vertex of a flexible
// vertex format and its declaration, element by element.
namespace pf {

enum D3DDECLTYPE : uint8_t {
    D3DDECLTYPE_FLOAT1 = 0, D3DDECLTYPE_FLOAT2 = 1, D3DDECLTYPE_FLOAT3 = 2, D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4, D3DDECLTYPE_UBYTE4 = 5, D3DDECLTYPE_UNUSED = 17
};
enum D3DDECLUSAGE : uint8_t {
    D3DDECLUSAGE_POSITION = 0, D3DDECLUSAGE_BLENDWEIGHT = 1, D3DDECLUSAGE_BLENDINDICES = 2, D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4, D3DDECLUSAGE_TEXCOORD = 5, D3DDECLUSAGE_TANGENT = 6, D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_POSITIONT = 9, D3DDECLUSAGE_COLOR = 10
};

struct D3DVERTEXELEMENT9 {
    uint16_t Stream;   // 255 ends a declaration
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};

constexpr uint32_t MAX_FVF_DECL_SIZE = 65;

// Bytes a vertex of the format takes; 0 for a format without a known position.
uint32_t D3DXGetFVFVertexSize(uint32_t fvf);
// The elements in vertex order, ended by the stream-255 marker; D3DERR_INVALIDCALL for a
// format that cannot be described (no position, five weights without indices).
HResult D3DXDeclaratorFromFVF(uint32_t fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);

} // namespace pf
