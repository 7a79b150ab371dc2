#pragma once
#include "tests/support/SffBuilder.h"

#include "base/xSmartPtr.h"
#include "engine/render/zoMesh.h"
#include "engine/scene/sff/zoSffChunkID.h"

#include <array>
#include <cstring>
#include <vector>

namespace meshtest {

constexpr uint32_t kXyz = 0x002;

// A triangle list payload (after the mesh chunk's id) of the given corners.
inline test::SffBuilder& MeshPayload(test::SffBuilder& b, const std::vector<std::array<float, 3>>& corners)
{
    b.Int32(4).Int32(int32_t(kXyz)).Id(uint16_t(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i)
        b.Id(uint16_t(i));
    b.Int32(int32_t(corners.size()));
    for (const auto& c : corners)
        b.Vector(c[0], c[1], c[2]);
    return b;
}

// A mesh chunk with a triangle whose box is (0,0,0)..(size,size,size).
inline test::SffBuilder& Mesh(test::SffBuilder& b, float size = 2)
{
    b.Id(zo::MeshID);
    return MeshPayload(b, {{0, 0, 0}, {size, 0, 0}, {0, size, size}}).Close();
}

// An effect chunk naming no effect, with no records.
inline test::SffBuilder& Material(test::SffBuilder& b)
{
    return b.Id(zo::EffectID).WideString(u"").WideString(u"").Int32(0).Close();
}

// A software triangle list of the corners.
inline x::H<zo::SWMesh> Triangles(const std::vector<std::array<float, 3>>& corners)
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(kXyz);
    mesh->Resize(uint32_t(corners.size()), uint32_t(corners.size()));
    for (uint32_t i = 0; i < corners.size(); ++i) {
        mesh->indices[i] = uint16_t(i);
        std::memcpy(mesh->Vertex(i), corners[i].data(), 12);
    }
    return mesh;
}

} // namespace meshtest
