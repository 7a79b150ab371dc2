/*
 * Checks how mesh filters are found by name, grouped and compared, and what the plane generator
 * and the tangent-space filter do to a mesh. The filters work in place on a software mesh, so the
 * tests apply one and then read vertices back as raw floats at offsets that follow from the vertex
 * format. The plane tests run on the device fixture, whose recorded log they also check; the
 * others need no fixture.
 */
#include "base/xException.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshFilter.h"
#include "engine/render/zoMeshFilterPlane.h"
#include "engine/render/zoMeshFilterTangentSpace.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

using namespace pf;

// A name that is not registered gives an empty handle and no exception.
x::H<zo::MeshFilter> Make(const char16_t* name)
{
    return zo::CreateMeshFilter(name);
}

TEST(MeshFilterRegistry, NamesAreExact)
{
    EXPECT_NE(dynamic_cast<zo::TangentSpaceMeshFilter*>(Make(u"TangentSpace").GetPtr()), nullptr);
    EXPECT_NE(dynamic_cast<zo::PlaneGeneratorMeshFilter*>(Make(u"PlaneGenerator").GetPtr()), nullptr);
    EXPECT_EQ(Make(u"tangentspace").GetPtr(), nullptr);
    EXPECT_EQ(Make(u"Nothing").GetPtr(), nullptr);
}

TEST(MeshFilterGroup, EmptyGroupsAndKinds)
{
    x::H<zo::MeshFilterGroup> group = new zo::MeshFilterGroup;
    EXPECT_TRUE(group->IsEmpty());
    x::H<zo::MeshFilterGroup> inner = new zo::MeshFilterGroup;
    // Emptiness looks through nesting: a group that holds only an empty group and a null entry
    // still counts as empty.
    group->Add(inner);
    group->Add(nullptr);
    EXPECT_TRUE(group->IsEmpty());

    x::H<zo::MeshFilterGroup> a = new zo::MeshFilterGroup, b = new zo::MeshFilterGroup, c = new zo::MeshFilterGroup;
    a->Add(Make(u"TangentSpace"));
    a->Add(Make(u"PlaneGenerator"));
    b->Add(Make(u"TangentSpace"));
    b->Add(Make(u"PlaneGenerator"));
    c->Add(Make(u"TangentSpace"));
    EXPECT_TRUE(a->IsSameKind(*b));
    EXPECT_FALSE(a->IsSameKind(*c));   // fewer filters
    EXPECT_FALSE(c->IsSameKind(*a));   // more filters
    // A group is not the same kind as a single filter, even one of a type it contains.
    EXPECT_FALSE(a->IsSameKind(*Make(u"TangentSpace")));
    EXPECT_FALSE(Make(u"TangentSpace")->IsSameKind(*Make(u"PlaneGenerator")));
    x::H<zo::MeshFilterGroup> none = new zo::MeshFilterGroup;
    // Members that are empty do not count in the comparison either, so this group matches one to
    // which nothing was added.
    EXPECT_TRUE(group->IsSameKind(*none));
}

class PlaneGenerators : public test::DeviceFixture {};

// A level gives 2^level cells a side. The default of 2 makes 4 * 4 = 16 cells, hence 5 * 5 = 25
// vertices and 16 * 6 = 96 indices.
TEST_F(PlaneGenerators, LevelTwoGridInHilbertOrder)
{
    zo::PlaneGeneratorMeshFilter filter;
    zo::SWMesh mesh;
    filter.Apply(mesh);
    EXPECT_EQ(mesh.vertexFormat, 0x12u);
    EXPECT_EQ(mesh.vertexCount, 25u);
    ASSERT_EQ(mesh.indexCount, 96u);
    EXPECT_EQ(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // Every cell once: the quads' lower-left corners are all distinct.
    std::set<std::pair<float, float>> corners;
    for (uint32_t q = 0; q < 16; ++q) {
        // Each cell takes six indices in a row and the first one is its lower-left corner.
        const x::Vector3_<float> p = mesh.Position(mesh.indices[6 * q]);
        corners.insert({p.x, p.y});
    }
    EXPECT_EQ(corners.size(), 16u);

    auto normal = [&](uint32_t v) {
        x::Vector3_<float> n;
        // The format is position and normal only, so the normal starts after the 12 bytes of the
        // position.
        std::memcpy(&n.x, mesh.Vertex(v) + 12, 12);
        return n;
    };
    EXPECT_EQ(mesh.Position(0).x, -1.0f);
    EXPECT_EQ(mesh.Position(0).y, -1.0f);
    EXPECT_NEAR(normal(0).z, -1.0f, 1e-6);
    EXPECT_NEAR(normal(0).x, 0.0f, 1e-6);
    // The opposite corner is searched for by position, because its number depends on the order in
    // which the cells are visited.
    for (uint32_t v = 0; v < 25; ++v)
        if (mesh.Position(v).x == 1.0f && mesh.Position(v).y == 1.0f) {
            EXPECT_NEAR(normal(v).z, 1.0f, 1e-6);
            EXPECT_NEAR(normal(v).y, 0.0f, 1e-6);
        }
}

TEST_F(PlaneGenerators, LevelWords)
{
    struct Case {
        std::vector<std::u16string> words;
        uint32_t level;
    };
    // A single word is held to the range 2 to 7, so 1 becomes 2 and 9 becomes 7, and hex is
    // accepted. An empty list or two words leave the level at the 3 set beforehand.
    const Case cases[] = {{{u"1"}, 2}, {{u"9"}, 7}, {{u"0x5"}, 5}, {{}, 3}, {{u"4", u"5"}, 3}};
    for (const Case& c : cases) {
        zo::PlaneGeneratorMeshFilter filter;
        filter.level = 3;
        filter.SetParameters(c.words);
        EXPECT_EQ(filter.level, c.level) << c.words.size();
    }
    // Of the five word lists just one is reported.
    EXPECT_EQ(program->Holding(u"^PlaneGeneratorMeshFilter: invalid parameter count").size(), 1u);

    zo::PlaneGeneratorMeshFilter top;
    top.level = 7;
    zo::SWMesh mesh;
    top.Apply(mesh);
    // Level 7 has 128 cells a side: 129 * 129 = 16641 vertices and 128 * 128 * 6 = 98304 indices.
    // The highest vertex number, 16640, still fits 16 bits.
    EXPECT_EQ(mesh.vertexCount, 16641u);
    ASSERT_EQ(mesh.indexCount, 98304u);
    std::set<uint16_t> used(mesh.indices.begin(), mesh.indices.end());
    // Together with the highest index below, this shows that the vertices are numbered without
    // gaps and that none is left unused.
    EXPECT_EQ(used.size(), 16641u);
    EXPECT_EQ(*used.rbegin(), 16640);
}

// A unit quad in the xy plane, u along x and v along y, normals along +z.
zo::SWMesh TexturedQuadMesh()
{
    zo::SWMesh mesh;
    mesh.SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    mesh.Resize(6, 4);
    // Each row is position, normal and texture coordinates, 32 bytes. The normals have length 2 so
    // that a test can see whether the filter normalises them.
    const float v[4][8] = {{0, 0, 0, 0, 0, 2, 0, 0}, {1, 0, 0, 0, 0, 2, 1, 0}, {0, 1, 0, 0, 0, 2, 0, 1},
                           {1, 1, 0, 0, 0, 2, 1, 1}};
    for (uint32_t i = 0; i < 4; ++i)
        std::memcpy(mesh.Vertex(i), v[i], 32);
    mesh.indices = {0, 1, 2, 1, 3, 2};
    return mesh;
}

TEST(TangentSpace, FramesOfAQuad)
{
    zo::SWMesh mesh = TexturedQuadMesh();
    zo::TangentSpaceMeshFilter().Apply(mesh);
    // The filter adds texture sets 1 to 3 of three floats each, which the bits at 18, 20 and 22
    // declare; set 0 keeps its default of two. That is 3 * 12 = 36 bytes more per vertex.
    EXPECT_EQ(mesh.vertexFormat, uint32_t(D3DFVF_XYZ | D3DFVF_NORMAL | (4u << 8) | (1u << 18) | (1u << 20) | (1u << 22)));
    ASSERT_EQ(mesh.vertexSize, 32u + 36);
    for (uint32_t i = 0; i < 4; ++i) {
        // The 17 floats are position 0 to 2, normal 3 to 5, set 0 at 6 and 7, then the three added
        // sets from 8, 11 and 14.
        float f[17];
        std::memcpy(f, mesh.Vertex(i), sizeof f);
        EXPECT_NEAR(f[5], 1.0f, 1e-6);   // the normal normalised
        // Tangent along +x (u), binormal along +y (v).
        EXPECT_NEAR(f[8], 1.0f, 1e-5);
        EXPECT_NEAR(f[9], 0.0f, 1e-5);
        EXPECT_NEAR(f[10], 0.0f, 1e-5);
        EXPECT_NEAR(f[11], 0.0f, 1e-5);
        EXPECT_NEAR(f[12], 1.0f, 1e-5);
        EXPECT_NEAR(f[13], 0.0f, 1e-5);
        for (int k = 14; k < 17; ++k)
            EXPECT_EQ(f[k], 0.0f);   // the spare set
    }
}

// The filter has to check the format before it changes anything. Six sets are too many because
// three more would make nine, and a vertex format holds at most eight.
TEST(TangentSpace, RefusalsLeaveTheMeshAsItWas)
{
    struct Case {
        const char* name;
        uint32_t fvf;
    };
    const Case cases[] = {
        {"no texture set", D3DFVF_XYZ | D3DFVF_NORMAL},
        {"six sets", D3DFVF_XYZ | D3DFVF_NORMAL | (6u << 8)},
        {"no normal", D3DFVF_XYZ | D3DFVF_TEX1},
        {"set 0 of one float", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 | (3u << 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zo::SWMesh mesh;
        mesh.SetFVF(c.fvf);
        mesh.Resize(3, 3);
        const std::vector<uint8_t> before = mesh.vertices;
        try {
            zo::TangentSpaceMeshFilter().Apply(mesh);
            // Reached only if Apply did not throw; it ends the test at once.
            FAIL();
        } catch (const x::Exception& e) {
            // Only the start of the text is compared, so the line number in the message may
            // change.
            EXPECT_EQ(e.GetText().rfind(u"Release Assertion Failed (file = zoMeshFilter, line = ", 0), 0u);
        }
        EXPECT_EQ(mesh.vertexFormat, c.fvf);
        EXPECT_EQ(mesh.vertices, before);
    }
}

} // namespace
