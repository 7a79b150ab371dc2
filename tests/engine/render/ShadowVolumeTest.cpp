/*
 * Runs the shadow volume filter over small meshes built in code and checks the geometry it writes
 * back and the messages it logs. Apply works in place: each face gets its own three corners, and
 * an edge that a second face runs in the opposite direction gets a quad of two triangles.
 * Tetrahedron shares corners by index, while Triangles shares none, so there faces can only be
 * joined by position.
 */
#include "base/xException.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshLayout.h"
#include "engine/render/zoShadowVolumeMeshFilter.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace pf;
using V3 = x::Vector3_<float>;

// A mesh of position and normal per corner; each triangle's normal is given.
zo::SWMesh Triangles(const std::vector<std::array<V3, 3>>& triangles, const std::vector<V3>& normals)
{
    zo::SWMesh mesh;
    mesh.SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    mesh.Resize(uint32_t(triangles.size()) * 3, uint32_t(triangles.size()) * 3);
    for (uint32_t t = 0; t < triangles.size(); ++t)
        for (uint32_t k = 0; k < 3; ++k) {
            // Position fills bytes 0 to 11 and the normal bytes 12 to 23, the order this FVF
            // prescribes.
            std::memcpy(mesh.Vertex(3 * t + k), &triangles[t][k].x, 12);
            std::memcpy(mesh.Vertex(3 * t + k) + 12, &normals[t].x, 12);
            mesh.indices[3 * t + k] = uint16_t(3 * t + k);
        }
    return mesh;
}

// A tetrahedron wound consistently (outward), corners shared by index.
zo::SWMesh Tetrahedron()
{
    zo::SWMesh mesh;
    mesh.SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    mesh.Resize(12, 4);
    const V3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        V3 n = p[i] - V3{0.25f, 0.25f, 0.25f};
        std::memcpy(mesh.Vertex(i), &p[i].x, 12);
        std::memcpy(mesh.Vertex(i) + 12, &n.x, 12);
    }
    // Each edge is run once in each direction: 0-1 goes from 1 to 0 in the first face and from 0
    // to 1 in the second. Flipping one face would leave its three edges unpaired.
    mesh.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    return mesh;
}

class ShadowVolumes : public test::DeviceFixture {};

TEST_F(ShadowVolumes, ClosedTetrahedronGetsAQuadOnEveryEdge)
{
    zo::SWMesh mesh = Tetrahedron();
    // Not used by name, but it has to be alive during Apply: the summary line is expected here and
    // expected to be absent in the test without a panel.
    test::RecordingDebugPanel panel;
    zo::ShadowVolumeMeshFilter filter;
    filter.Apply(mesh);
    EXPECT_EQ(mesh.vertexFormat, 18u);
    // Three corners for each of 4 faces make 12 vertices. The 6 edges add 12 triangles to the 4
    // faces, giving 16 triangles or 48 indices.
    EXPECT_EQ(mesh.vertexCount, 12u);
    EXPECT_EQ(mesh.indexCount, 48u);
    EXPECT_TRUE(program->Holding(u"mesh not closed").empty());
    EXPECT_EQ(program->Holding(u"ShadowVolumeMeshFilter: 4 faces, 4 verts   become  16 faces, 12 verts\n").size(), 1u);
    // The first face was 0, 2, 1 in the source; it becomes 0, 1, 2 because vertices are written
    // out face by face.
    EXPECT_EQ(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.begin() + 3),
              (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(ShadowVolumes, SingleTriangleReportsItsFreeEdges)
{
    zo::SWMesh mesh = Triangles({{V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}}}, {{0, 0, 1}});
    zo::ShadowVolumeMeshFilter().Apply(mesh);
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.indexCount, 3u);
    EXPECT_EQ(program->Holding(u"^1mesh not closed (free edges = 3, total triangles = 1)\n").size(), 1u);
    EXPECT_EQ(program->Holding(u"vertex#").size(), 3u);
    EXPECT_TRUE(program->Holding(u"ShadowVolumeMeshFilter: ").empty());   // no panel
}

TEST_F(ShadowVolumes, InconsistentWindingLeavesTheEdgeFree)
{
    // Both triangles run from (0,0,0) to (1,0,0).
    zo::SWMesh mesh = Triangles({{V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}}, {V3{0, 0, 0}, V3{1, 0, 0}, V3{0, -1, 0}}},
                                {{0, 0, 1}, {0, 0, -1}});
    zo::ShadowVolumeMeshFilter().Apply(mesh);
    EXPECT_EQ(mesh.indexCount, 6u);
    EXPECT_EQ(program->Holding(u"free edges = 5").size(), 1u);   // the shared one once

    // Consistent winding with ends off by less than the tolerance closes the quad.
    zo::SWMesh near = Triangles(
        {{V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}}, {V3{1.00005f, 0, 0}, V3{0.00005f, 0, 0}, V3{0, -1, 0}}},
        {{0, 0, 1}, {0, 0, 1}});
    zo::ShadowVolumeMeshFilter().Apply(near);
    // Two triangles give 6 indices and the one quad 6 more, although the ends differ by 0.00005 in
    // x.
    EXPECT_EQ(near.indexCount, 12u);
}

TEST_F(ShadowVolumes, InsetMovesAgainstTheSmoothedNormal)
{
    struct Case {
        const char* word;
        float z;
    };
    for (const Case& c : {Case{"0", 0.0f}, Case{"0.5", -0.5f}}) {
        // A normal of length 2 shows whether it is normalised first: an inset of 0.5 must move z
        // to -0.5, not -1.
        zo::SWMesh mesh = Triangles({{V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}}}, {{0, 0, 2}});
        zo::ShadowVolumeMeshFilter filter;
        filter.SetParameters({x::ToWide(c.word)});
        filter.Apply(mesh);
        for (uint32_t v = 0; v < 3; ++v)
            EXPECT_FLOAT_EQ(mesh.Position(v).z, c.z) << c.word;
        float normal[3];
        std::memcpy(normal, mesh.Vertex(0) + 12, 12);
        EXPECT_FLOAT_EQ(normal[2], 1.0f);   // the face normal
    }
    zo::ShadowVolumeMeshFilter kept;
    kept.SetParameters({u"1", u"2"});
    EXPECT_FLOAT_EQ(kept.inset, 0.1f);
    EXPECT_EQ(program->Holding(u"^1ShadowVolumeMeshFilter: invalid parameter count").size(), 1u);
    EXPECT_TRUE(kept.IsSameKind(zo::ShadowVolumeMeshFilter()));
}

TEST_F(ShadowVolumes, SkinnedFormatsAndRefusals)
{
    zo::SWMesh mesh;
    // The stride is 32: position at 0, one weight at 12, four bone bytes at 16, normal at 20.
    mesh.SetFVF(D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL);   // 1 weight
    mesh.Resize(3, 3);
    const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        const float weight = 0.25f * float(i + 1), normal[3] = {0, 0, 1};
        std::memcpy(mesh.Vertex(i), positions[i], 12);
        std::memcpy(mesh.Vertex(i) + 12, &weight, 4);
        const uint8_t bones[4] = {uint8_t(10 + i), uint8_t(20 + i), 0, 0};
        std::memcpy(mesh.Vertex(i) + 16, bones, 4);
        std::memcpy(mesh.Vertex(i) + 20, normal, 12);
    }
    mesh.indices = {0, 1, 2};
    zo::ShadowVolumeMeshFilter filter;
    filter.inset = 0;
    filter.Apply(mesh);
    EXPECT_EQ(mesh.vertexFormat, 232593096u - D3DFVF_LASTBETA_UBYTE4 + D3DFVF_LASTBETA_D3DCOLOR);
    EXPECT_FALSE(mesh.usesFormatWeights);
    const zo::VertexLayout out(mesh.vertexFormat);
    ASSERT_EQ(mesh.blendGroups.size(), 3u);
    // Corner A has its weight at texture[5] and its bones at byte 16, where the checks below read
    // them. Corner B follows with texture[1] and diffuse.
    EXPECT_EQ(mesh.blendGroups[0], (zo::BlendGroup{out.texture[5], 1, 16}));
    EXPECT_EQ(mesh.blendGroups[1], (zo::BlendGroup{out.texture[1], 1, out.diffuse}));
    // Vertex 1 stands for corner A = 1, B = 2, C = 0.
    const uint8_t* v = mesh.Vertex(1);
    // The first bone is 10 plus the source vertex: 11 for A, 12 for B, 10 for C.
    EXPECT_EQ(v[16], 11);
    EXPECT_EQ(v[out.diffuse], 12);
    EXPECT_EQ(v[out.specular], 10);
    float b[3], weightA;
    std::memcpy(b, v + out.texture[0], 12);
    std::memcpy(&weightA, v + out.texture[5], 4);
    // Corner B is source vertex 2 at (0, 1, 0), so its y is 1. Corner A keeps the weight of vertex
    // 1, 0.25 * 2 = 0.5.
    EXPECT_EQ(b[1], 1.0f);
    EXPECT_EQ(weightA, 0.5f);

    zo::SWMesh four;
    four.SetFVF(D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL);
    four.Resize(3, 3);
    EXPECT_THROW(zo::ShadowVolumeMeshFilter().Apply(four), x::Exception);
    zo::SWMesh flat;
    flat.SetFVF(D3DFVF_XYZ);
    EXPECT_THROW(zo::ShadowVolumeMeshFilter().Apply(flat), x::Exception);
    // 21846 * 3 = 65538 corners, more than 16-bit indices can number; 21845 triangles would give
    // 65535.
    zo::SWMesh big = Triangles(std::vector<std::array<V3, 3>>(21846), std::vector<V3>(21846));
    EXPECT_THROW(zo::ShadowVolumeMeshFilter().Apply(big), x::Exception);
}

TEST(ShadowVolumeRegistry, MadeByName)
{
    x::H<zo::MeshFilter> filter = zo::CreateMeshFilter(u"ShadowVolume");
    auto* shadow = dynamic_cast<zo::ShadowVolumeMeshFilter*>(filter.GetPtr());
    ASSERT_NE(shadow, nullptr);
    EXPECT_FLOAT_EQ(shadow->inset, 0.1f);
}

} // namespace
