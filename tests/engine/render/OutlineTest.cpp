/*
 * Runs the outline filter on tiny meshes and checks the fins it puts in place of their faces. A
 * fin is a quad of four vertices and six indices built on one edge. It carries the normals of the
 * two adjacent faces in texture sets 0 and 1 and the edge's midpoint in set 2; a skinned fin adds
 * merged bone weights in set 3. `Indexed` builds the input, and a `VertexLayout` made from the
 * filtered mesh's new format tells where to read the results. The merging of weights is also
 * tested by itself.
 */
#include "base/xException.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/render/zoOutlineMeshFilter.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using namespace pf;
using V3 = x::Vector3_<float>;

// Copies the bytes instead of casting the pointer, as vertex data is a plain byte array.
V3 Read(const uint8_t* at)
{
    V3 v;
    std::memcpy(&v.x, at, 12);
    return v;
}

// Corners shared by index; `fvf` holds a position and a normal at 12 when not skinned.
zo::SWMesh Indexed(const std::vector<V3>& points, const std::vector<uint16_t>& indices,
                   uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL)
{
    zo::SWMesh mesh;
    mesh.SetFVF(fvf);
    mesh.Resize(uint32_t(indices.size()), uint32_t(points.size()));
    // Offsets come from the format the mesh stored, because they move with it: a normal behind one
    // weight and its indices is at 20, not 12.
    const zo::VertexLayout layout(mesh.vertexFormat);
    for (uint32_t i = 0; i < points.size(); ++i) {
        const V3 normal{0, 0, 1};
        std::memcpy(mesh.Vertex(i) + layout.position, &points[i].x, 12);
        std::memcpy(mesh.Vertex(i) + layout.normal, &normal.x, 12);
        // Alpha is the last byte of a colour in memory. Corners start opaque, since the filter
        // leaves out edges whose two ends both have alpha 0.
        if (layout.diffuse >= 0)
            mesh.Vertex(i)[layout.diffuse + 3] = 0xFF;
    }
    mesh.indices = indices;
    return mesh;
}

const std::vector<V3> kTetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// All faces wind outwards, so two neighbours run along their common edge in opposite directions:
// 0-2 in the first face, 2-0 in the third.
const std::vector<uint16_t> kTetraIndices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

class Outlines : public test::DeviceFixture {};

TEST_F(Outlines, TetrahedronFinsCarryBothFaces)
{
    zo::SWMesh mesh = Indexed(kTetra, kTetraIndices);
    // Never used by name, but it has to exist while the filter runs: the summary checked at the
    // end is logged just when there is a panel.
    test::RecordingDebugPanel panel;
    zo::OutlineMeshFilter().Apply(mesh);
    EXPECT_EQ(mesh.vertexFormat, 1377024u | D3DFVF_XYZ);
    // 12 face sides make 6 shared edges, at 4 vertices and 6 indices per fin.
    EXPECT_EQ(mesh.vertexCount, 24u);
    EXPECT_EQ(mesh.indexCount, 36u);
    EXPECT_EQ(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    const zo::VertexLayout out(mesh.vertexFormat);
    for (uint32_t fin = 0; fin < 6; ++fin) {
        const V3 f1 = Read(mesh.Vertex(4 * fin) + out.texture[0]), f2 = Read(mesh.Vertex(4 * fin) + out.texture[1]);
        EXPECT_GT(x::Dot(f1, f1), 0.99f);
        // Two of the axis faces are perpendicular (dot 0), and the slanted face meets an axis face
        // at about -0.58, so both limits leave room.
        EXPECT_LT(x::Dot(f1, f2), 0.5f);   // two different faces, not opposite copies
        EXPECT_GT(x::Dot(f1, f2), -0.99f);
        const V3 p = mesh.Position(4 * fin), q = mesh.Position(4 * fin + 1);
        const V3 m = Read(mesh.Vertex(4 * fin + 3) + out.texture[2]);
        EXPECT_FLOAT_EQ(m.x, (p.x + q.x) * 0.5f);
    }
    EXPECT_EQ(program->Holding(u"OutlineMeshFilter: 4 faces, 4 verts   become  12 faces, 24 verts\n").size(), 1u);
}

TEST_F(Outlines, SingleTriangleAndHiddenEdges)
{
    zo::SWMesh mesh = Indexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    zo::OutlineMeshFilter().Apply(mesh);
    // None of the three edges is shared, and all of them get a fin. With no second face, the
    // second normal is the first one reversed.
    EXPECT_EQ(mesh.vertexCount, 12u);
    EXPECT_EQ(mesh.indexCount, 18u);
    const zo::VertexLayout out(mesh.vertexFormat);
    for (uint32_t v = 0; v < 12; ++v) {
        const V3 f1 = Read(mesh.Vertex(v) + out.texture[0]), f2 = Read(mesh.Vertex(v) + out.texture[1]);
        EXPECT_FLOAT_EQ(f2.z, -f1.z);
        EXPECT_FLOAT_EQ(f1.z, 1.0f);
    }
    // The outer corners stand 2 along the smoothed normal.
    EXPECT_FLOAT_EQ(mesh.Position(2).z, 2.0f);
    EXPECT_TRUE(program->Holding(u"OutlineMeshFilter").empty());   // no panel

    zo::SWMesh clear = Indexed(kTetra, kTetraIndices, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    for (uint32_t i = 0; i < 4; ++i)
        clear.Vertex(i)[24 + 3] = 0;
    // One visible end is enough to keep an edge: 0-3, 1-3 and 2-3 remain, which makes 3 fins and
    // 12 vertices.
    clear.Vertex(3)[24 + 3] = 0x80;   // edges to corner 3 keep their fins
    zo::OutlineMeshFilter().Apply(clear);
    EXPECT_EQ(clear.vertexCount, 12u);
    zo::SWMesh none = Indexed(kTetra, kTetraIndices, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    for (uint32_t i = 0; i < 4; ++i)
        none.Vertex(i)[24 + 3] = 0;
    zo::OutlineMeshFilter().Apply(none);
    // With every edge hidden the mesh ends up empty, without an error.
    EXPECT_EQ(none.vertexCount, 0u);
    EXPECT_EQ(none.indexCount, 0u);
}

TEST_F(Outlines, SkinnedOneWeightFormatAndGroup)
{
    const uint32_t fvf = D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL;
    zo::SWMesh mesh = Indexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, fvf);
    for (uint32_t i = 0; i < 3; ++i) {
        const float weight = 1.0f;
        std::memcpy(mesh.Vertex(i) + 12, &weight, 4);
        // Gives the corners bones 5, 6 and 7, so the two ends of an edge can be told apart.
        mesh.Vertex(i)[16] = uint8_t(5 + i);
    }
    zo::OutlineMeshFilter().Apply(mesh);
    EXPECT_EQ(mesh.vertexFormat, 1377344u | D3DFVF_XYZB2 | D3DFVF_LASTBETA_D3DCOLOR);
    const zo::VertexLayout out(mesh.vertexFormat);
    EXPECT_EQ(out.textureSize[3], 2);
    ASSERT_EQ(mesh.blendGroups.size(), 1u);
    // One weight is read from set 3, with the bone indices in the place of the diffuse colour.
    EXPECT_EQ(mesh.blendGroups[0], (zo::BlendGroup{out.texture[3], 1, out.diffuse}));
    // Each fin vertex keeps its own end's bone; the merged pair is the two ends' bones.
    const uint8_t* v0 = mesh.Vertex(0);
    const uint8_t* v1 = mesh.Vertex(1);
    // Compared as sets, because the order of the two bones is not part of the check.
    std::set<uint8_t> ends{v0[16], v1[16]};
    std::set<uint8_t> merged{v0[out.diffuse], v0[out.diffuse + 1]};
    EXPECT_EQ(ends, merged);
    float w;
    std::memcpy(&w, v0 + out.texture[3], 4);
    // Both ends weigh 1 on different bones, so each bone gets half.
    EXPECT_FLOAT_EQ(w, 0.5f);

    // Four weights per vertex are more than the filter takes, so it has to throw.
    zo::SWMesh four = Indexed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2},
                              D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL);
    try {
        zo::OutlineMeshFilter().Apply(four);
        FAIL();
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"OutlineMeshFilter: unsupported fvf");
    }
}

TEST(OutlineMerge, SharedBonesAreAveragedThenNormalised)
{
    // One weight is stored per end and the second bone takes the rest: 0.25 for bone 7 and 0 for
    // bone 9.
    const float first[1] = {0.75f}, second[1] = {1.0f};
    const uint8_t firstBones[4] = {3, 7, 0, 0}, secondBones[4] = {3, 9, 0, 0};
    const zo::MergedInfluences m = zo::MergeInfluences(first, firstBones, second, secondBones, 1);
    EXPECT_EQ(m.bones[0], 3);
    EXPECT_EQ(m.bones[1], 7);
    // Bone 3 occurs at both ends and is averaged to 0.875, while bone 7 keeps its 0.25. They add
    // up to 1.125, and dividing by that brings the sum back to 1.
    EXPECT_FLOAT_EQ(m.weights[0], (1.75f / 2) / 1.125f);
    EXPECT_FLOAT_EQ(m.weights[1], 0.25f / 1.125f);
}

} // namespace
