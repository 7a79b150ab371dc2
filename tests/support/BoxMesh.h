#pragma once
#include "engine/render/zoMesh.h"
#include "base/xSmartPtr.h"

#include <cstdint>
#include <cstring>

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

} // namespace test
