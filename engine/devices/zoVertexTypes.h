#pragma once
#include "base/xColor.h"
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>

namespace zo {

// A float colour as a vertex colour, alpha in the top byte. Each channel is clamped to
// 0..1 first: a bright colour of 2 stays white instead of wrapping to its low byte.
uint32_t ColorToARGB(const x::Color4_<float>& colour);

// The vertices of the per-frame streams, laid out as their formats say.
struct VertexC {
    static constexpr uint32_t kFVF = pf::D3DFVF_XYZ | pf::D3DFVF_DIFFUSE | pf::D3DFVF_TEX1;
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(VertexC) == 24);

struct PointVertex {
    static constexpr uint32_t kFVF = pf::D3DFVF_XYZ | pf::D3DFVF_PSIZE | pf::D3DFVF_DIFFUSE;
    float x, y, z;
    float size;
    uint32_t colour;
};
static_assert(sizeof(PointVertex) == 20);

struct LineVertex {
    static constexpr uint32_t kFVF = pf::D3DFVF_XYZ | pf::D3DFVF_DIFFUSE;
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(LineVertex) == 16);

struct LineVertexRHW {
    static constexpr uint32_t kFVF = pf::D3DFVF_XYZRHW | pf::D3DFVF_DIFFUSE;
    float x, y, z, rhw;
    uint32_t colour;
};
static_assert(sizeof(LineVertexRHW) == 20);

} // namespace zo
