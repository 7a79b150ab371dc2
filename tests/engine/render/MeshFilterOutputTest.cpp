/*
 * Runs the shadow volume and outline filters over spheres built in memory and compares vertex
 * count, index count and one checksum with stored numbers. Sphere makes the input from a shape, a
 * filter changes the mesh in place, and Checksum folds the result and the logged lines into a
 * single CRC. The log is cleared before each case so that the sum covers that case's report alone.
 * The sums depend on exact float bytes, so a change to the arithmetic in Sphere moves them just as
 * a change to a filter does.
 */
#include "base/xCRC.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/render/zoOutlineMeshFilter.h"
#include "engine/render/zoShadowVolumeMeshFilter.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

// The filters' whole output over generated meshes, pinned by checksum: any change of
// a byte, of the order of vertices or fins, or of the report shows here.
namespace {

using namespace pf;

struct SphereShape {
    // The grid has (segments + 1) * (rings + 1) vertices, 17 * 11 = 187 for 16 by 10. That product
    // has to fit the 16-bit indices.
    uint32_t segments, rings;
    bool skinned;   // two stored weights, bone bytes and a colour whose alpha varies
    bool open;      // a band of triangles left out, so that edges stay free
};

// A latitude-longitude sphere whose seam and poles repeat their positions in vertices
// of their own; the seam's copies sit a little off, inside the weld tolerance.
zo::SWMesh Sphere(const SphereShape& shape)
{
    zo::SWMesh mesh;
    // With the last beta stored as four bytes, three betas mean two float weights followed by the
    // bone bytes.
    mesh.SetFVF(shape.skinned ? D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_DIFFUSE
                              : D3DFVF_XYZ | D3DFVF_NORMAL);
    // Made after SetFVF, since the offsets used below come from the format.
    const zo::VertexLayout layout(mesh.vertexFormat);
    const uint32_t columns = shape.segments + 1;
    std::vector<uint16_t> indices;
    for (uint32_t r = 0; r < shape.rings; ++r)
        for (uint32_t s = 0; s < shape.segments; ++s) {
            // For 16 by 10 this leaves out five quads of row 5, which takes the index count from
            // 960 to 930.
            if (shape.open && r == shape.rings / 2 && s < shape.segments / 3)
                continue;
            // The first quad of 17 columns has corners 0, 1, 17 and 18 and gives the triangles 0,
            // 17, 1 and 1, 17, 18. In the rows at the poles two corners nearly coincide, so one
            // triangle of each quad has almost no area.
            const uint16_t a = uint16_t(r * columns + s), b = uint16_t(a + 1), c = uint16_t(a + columns),
                           d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh.Resize(uint32_t(indices.size()), columns * (shape.rings + 1));
    mesh.indices = indices;
    for (uint32_t r = 0; r <= shape.rings; ++r)
        for (uint32_t s = 0; s <= shape.segments; ++s) {
            const float phi = 3.1415927f * float(r) / float(shape.rings);
            const float theta = 6.2831855f * float(s) / float(shape.segments);
            float p[3] = {std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
            const float n[3] = {p[0], p[1], p[2]};
            // The normal was taken before this shift, so only the position differs at the seam, by
            // 0.00005 in length.
            if (s == shape.segments)
                p[0] += 0.00004f, p[2] -= 0.00003f;
            uint8_t* v = mesh.Vertex(r * columns + s);
            std::memcpy(v + layout.position, p, 12);
            std::memcpy(v + layout.normal, n, 12);
            if (!shape.skinned)
                continue;
            // The two weights add up to at most 0.75 + 0.25 = 1, so the implied third weight does
            // not go below zero.
            const float weights[2] = {0.5f + 0.25f * std::cos(theta), 0.125f * float(r % 3)};
            // The first and third influence name the same bone, which gives the filters a repeated
            // bone to handle.
            const uint8_t bones[4] = {uint8_t(r % 4), uint8_t(4 + s % 3), uint8_t(r % 4), 0};
            std::memcpy(v + layout.blendGroups[0].weightsOffset, weights, 8);
            std::memcpy(v + layout.blendGroups[0].indicesOffset, bones, 4);
            // Copies at the seam may differ in alpha: with 12 segments, ring 0 has alpha 0 at
            // column 0 and 0xFF at column 12.
            const uint8_t colour[4] = {uint8_t(s), uint8_t(r), 0x40, uint8_t((r + s) % 5 == 0 ? 0 : 0xFF)};
            std::memcpy(v + layout.diffuse, colour, 4);
        }
    return mesh;
}

uint32_t Checksum(const zo::SWMesh& mesh, const std::vector<std::u16string>& log)
{
    const uint32_t head[6] = {mesh.vertexFormat, mesh.vertexSize, mesh.vertexCount, mesh.indexCount,
                              uint32_t(mesh.primitiveType), mesh.usesFormatWeights ? 1u : 0u};
    uint32_t crc = x::Crc32(0, head, sizeof head);
    for (const zo::BlendGroup& g : mesh.blendGroups) {
        // The fields are copied into plain integers so that no padding of the struct can enter the
        // sum.
        const int32_t group[3] = {g.weightsOffset, g.weights, g.indicesOffset};
        crc = x::Crc32(crc, group, sizeof group);
    }
    crc = x::Crc32(crc, mesh.indices.data(), int32_t(mesh.indices.size() * 2));
    crc = x::Crc32(crc, mesh.vertices.data(), int32_t(mesh.vertices.size()));
    for (const std::u16string& line : log)
        crc = x::Crc32(crc, line.data(), int32_t(line.size() * 2));
    return crc;
}

class FilterOutput : public test::DeviceFixture {};

TEST_F(FilterOutput, GeneratedSpheresGiveThePinnedBytes)
{
    struct Case {
        const char* name;
        SphereShape shape;
        std::function<void(zo::SWMesh&)> apply;
        // The shadow counts add up as one vertex per triangle corner and six more indices per
        // shared edge: 960 + 480 * 6 = 3840 when closed, and 930 + 459 * 6 = 3684 when open, where
        // the 12 free edges add none. The outline counts are four vertices and six indices a quad,
        // 434 quads for the closed sphere.
        uint32_t vertices, indices, crc;
    };
    const auto shadow = [](zo::SWMesh& mesh) { zo::ShadowVolumeMeshFilter().Apply(mesh); };
    const auto outline = [](zo::SWMesh& mesh) { zo::OutlineMeshFilter().Apply(mesh); };
    const Case cases[] = {
        {"shadow volume, closed", {16, 10, false, false}, shadow, 960, 3840, 0x33bd4eee},
        {"shadow volume, open", {16, 10, false, true}, shadow, 930, 3684, 0xe65cc765},
        {"shadow volume, skinned", {12, 6, true, false}, shadow, 432, 1728, 0xec74bf3e},
        {"outline, closed", {16, 10, false, false}, outline, 1736, 2604, 0xca29bf1a},
        {"outline, skinned", {12, 6, true, true}, outline, 656, 984, 0xf4b912c3},
    };
    test::RecordingDebugPanel panel;
    for (const Case& c : cases) {
        program->lines.clear();
        zo::SWMesh mesh = Sphere(c.shape);
        c.apply(mesh);
        EXPECT_EQ(mesh.vertexCount, c.vertices) << c.name;
        EXPECT_EQ(mesh.indexCount, c.indices) << c.name;
        const uint32_t crc = Checksum(mesh, program->lines);
        // A mismatch prints the new sum in hex, in the form the table uses.
        EXPECT_EQ(crc, c.crc) << c.name << std::hex << ": 0x" << crc;
    }
}

} // namespace
