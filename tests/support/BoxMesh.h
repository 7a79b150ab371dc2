#pragma once
#include "engine/render/zoMesh.h"
#include "base/xSmartPtr.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace test {

// A box of the half size about its origin: 24 vertices with their face normals, 36
// indices, for frames that want lit faces.
inline x::H<zo::SWMesh> BoxMesh(float half)
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL);
    mesh->Resize(36, 24);
    for (uint32_t f = 0; f < 6; ++f) {
        const int axis = int(f / 2);
        const float side = f % 2 ? 1.0f : -1.0f;
        for (uint32_t c = 0; c < 4; ++c) {
            float p[3], n[3] = {0, 0, 0};
            p[axis] = side * half;
            n[axis] = side;
            p[(axis + 1) % 3] = (c & 1 ? 1.0f : -1.0f) * half;
            p[(axis + 2) % 3] = (c & 2 ? 1.0f : -1.0f) * half;
            uint8_t* out = mesh->Vertex(4 * f + c);
            std::memcpy(out, p, 12);
            std::memcpy(out + 12, n, 12);
        }
        const uint16_t b = uint16_t(4 * f);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh->indices[6 * f], quad, sizeof quad);
    }
    return mesh;
}

// The effect that shows such a box's faces in shades of one colour: the colour (r, g, b)
// and the direction towards the light (x, y, z), as effect-script numbers.
inline std::string LitBoxEffect(const std::string& colour, const std::string& towardsLight)
{
    return R"(
float4x4 place : matWorldViewProj;
float4x4 world : matWorld;
struct Out { float4 position : POSITION; float light : TEXCOORD0; };
Out Vs(float4 position : POSITION, float3 normal : NORMAL)
{
    Out o;
    o.position = mul(position, place);
    o.light = saturate(dot(normalize(mul(normal, (float3x3)world)), normalize(float3()" +
           towardsLight + R"())));
    return o;
}
float4 Ps(float light : TEXCOORD0) : COLOR { return float4()" +
           colour + R"(, 1) * (0.3 + 0.7 * light); }
technique Lit { pass P { CullMode = NONE; ZEnable = TRUE; ZWriteEnable = TRUE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";
}

// A cube of half-size 1 about its origin, positions only: 8 vertices, 36 indices, for
// frames that want depth and coverage rather than light.
inline x::H<zo::SWMesh> CubeMesh()
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZ);
    mesh->Resize(36, 8);
    for (uint32_t c = 0; c < 8; ++c) {
        const float p[3] = {c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f};
        std::memcpy(mesh->Vertex(c), p, 12);
    }
    const uint16_t faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (uint32_t f = 0; f < 6; ++f) {
        const uint16_t* q = faces[f];
        const uint16_t tris[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
        std::memcpy(&mesh->indices[6 * f], tris, sizeof tris);
    }
    return mesh;
}

// The effect that fills such a cube with one colour (r, g, b as effect-script numbers),
// depth tested and written: technique "Solid".
inline std::string SolidEffect(const std::string& colour)
{
    return R"(
float4x4 place : matWorldViewProj;
float4 Vs(float4 position : POSITION) : POSITION { return mul(position, place); }
float4 Ps() : COLOR { return float4()" +
           colour + R"(, 1); }
technique Solid { pass P { CullMode = NONE; ZEnable = TRUE; ZWriteEnable = TRUE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";
}

} // namespace test
