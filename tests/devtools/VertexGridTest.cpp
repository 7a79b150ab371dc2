// The vertex test's generated grid.
#include "devtools/zoVPTestGeometryGeneratorMeshFilter.h"
#include "engine/render/zoMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Five packed floats make the 20 bytes of one vertex, in the order the mesh stores them.
struct GridVertex {
    float x, y, z, u, v;
};

// Copies the bytes out instead of casting the pointer, so alignment does not matter. The vertex
// size has to be 20, which the caller asserts before its first read, and i has to be below the
// vertex count.
GridVertex ReadGridVertex(const zo::SWMesh& mesh, uint32_t i)
{
    GridVertex out{};
    std::memcpy(&out, mesh.Vertex(i), sizeof out);
    return out;
}

// Level 6: 65 by 65 points and two triangles a cell, each point (x, y) of the unit
// square at (0.2 x - 1, 0.2 y - 1, 0) with coordinates (x, 1 - y).
TEST(VertexGrid, LevelSixMakesTheCountsAndCornersOfTheGrid)
{
    zo::VPTestGeometryGeneratorMeshFilter filter;
    filter.SetParameters({u"6"});
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    filter.Apply(*mesh);
    EXPECT_EQ(filter.GetVertexFormat(), 258u);
    ASSERT_EQ(mesh->vertexSize, 20u);
    // Level 6 means 2^6 = 64 cells a side, so 65 * 65 = 4225 points and 64 * 64 * 2 = 8192
    // triangles.
    ASSERT_EQ(mesh->vertices.size() / mesh->vertexSize, 4225u);
    EXPECT_EQ(mesh->indexCount, 3u * 8192u);
    const GridVertex first = ReadGridVertex(*mesh, 0);
    EXPECT_EQ(first.x, -1.0f);
    EXPECT_EQ(first.y, -1.0f);
    EXPECT_EQ(first.z, 0.0f);
    EXPECT_EQ(first.u, 0.0f);
    EXPECT_EQ(first.v, 1.0f);
    // The far corner may stand at whatever index. Its place 0.2 - 1 is not exact in floats, hence
    // the tolerance.
    bool farCorner = false;
    for (uint32_t i = 0; i < 4225; ++i) {
        const GridVertex p = ReadGridVertex(*mesh, i);
        ASSERT_GE(p.x, -1.0f);
        ASSERT_LE(p.x, -0.8f + 1e-6f);
        farCorner |= p.u == 1.0f && p.v == 0.0f && std::abs(p.x + 0.8f) < 1e-6f && std::abs(p.y + 0.8f) < 1e-6f;
    }
    EXPECT_TRUE(farCorner);
}

TEST(VertexGrid, TheLevelIsHeldToTwoUpToSeven)
{
    // 1 is raised to 2, 9 is lowered to 7 and 4 passes unchanged.
    struct Case {
        const char16_t* word;
        uint32_t level;
    } cases[] = {{u"1", 2}, {u"4", 4}, {u"9", 7}};
    for (const Case& c : cases) {
        zo::VPTestGeometryGeneratorMeshFilter filter;
        filter.SetParameters({c.word});
        EXPECT_EQ(filter.level, c.level);
    }
}

} // namespace
