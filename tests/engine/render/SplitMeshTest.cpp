/*
 * Checks the splitting of skinned meshes into hardware parts with small bone palettes, and the
 * helpers that halve a mesh and order bounds. The strips tie the x of each vertex to its bone
 * number, so a renumbered bone byte can be traced through the part's palette to the original bone.
 * Vertices are read back from locked vertex buffers, and rendering is judged by the device state
 * and the recorded draw calls.
 */
#include "engine/render/zoMesh.h"
#include "engine/render/zoSplitMesh.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

using namespace pf;

// A vertex takes 12 + 4 + 4 = 20 bytes with the bone bytes at 16, which is why the part check
// below steps by 20.
constexpr uint32_t kSkinned = D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4;   // position, 1 weight, 4 bone bytes

// A strip of `pairs` vertex pairs along x; pair k is bound wholly to bone k.
x::H<zo::SWMesh> BoneStrip(uint32_t pairs)
{
    x::H<zo::SWMesh> mesh = new zo::SWMesh;
    mesh->SetFVF(kSkinned);
    const uint32_t vertices = 2 * pairs, triangles = vertices - 2;
    mesh->Resize(triangles * 3, vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        const float p[4] = {float(i / 2), float(i % 2), 0, 1.0f};
        std::memcpy(mesh->Vertex(i), p, 16);
        // With a weight of 1 the implicit second influence is 0, so bone 0x77 has no effect. It
        // must not count towards a palette, which is expected to stop at the last pair's bone.
        const uint8_t bones[4] = {uint8_t(i / 2), 0x77, 0, 0};
        std::memcpy(mesh->Vertex(i) + 16, bones, 4);
    }
    for (uint32_t t = 0; t < triangles; ++t)
        for (uint32_t c = 0; c < 3; ++c)
            mesh->indices[3 * t + c] = uint16_t(t + c);
    return mesh;
}

// Triangles of three equal corners at the points, in order.
x::H<zo::SWMesh> Dots(const std::vector<x::Vector3_<float>>& points)
{
    x::H<zo::SWMesh> mesh = new zo::SWMesh;
    mesh->SetFVF(D3DFVF_XYZ);
    mesh->Resize(uint32_t(points.size()) * 3, uint32_t(points.size()));
    for (uint32_t i = 0; i < points.size(); ++i) {
        std::memcpy(mesh->Vertex(i), &points[i].x, 12);
        // Equal corners shrink the triangle's bounds to a single point, so its centre is exactly
        // the dot.
        for (uint32_t c = 0; c < 3; ++c)
            mesh->indices[3 * i + c] = uint16_t(i);
    }
    return mesh;
}

// The vertices of a part's hardware mesh as the buffer holds them.
const uint8_t* PartVertices(const zo::SplittedHWMesh::Part& part)
{
    const zo::SolidHWMesh& hw = *part.hardware;
    void* data = nullptr;
    // Locks only this part's range, since baseVertex may place it behind other vertices in the
    // buffer.
    hw.vertexBuffer->GetInterface()->Lock(uint32_t(hw.baseVertex) * hw.vertexSize, hw.vertexCount * hw.vertexSize,
                                          &data, 0);
    return static_cast<const uint8_t*>(data);
}

class Bones : public zo::IMatrixHolder {
public:
    void GetMatrix(int32_t index, x::Matrix4x4& out) override
    {
        out = x::Matrix4x4::Identity;
        out.m[3][0] = float(index);   // a translation: transposed it lands in row 0
    }
    void Commit() override { ++commits; }
    int commits = 0;
};

class SplitMeshes : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll(true);
    }
};

TEST_F(SplitMeshes, TwentyFiveBonesStayOnePartWithTheirBytes)
{
    x::H<zo::SWMesh> mesh = BoneStrip(25);
    x::H<zo::HWMesh> hw = zo::HWMesh::Create(mesh.GetPtr(), false);
    auto* split = dynamic_cast<zo::SplittedHWMesh*>(hw.GetPtr());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetTriangleCount(), 0u);
    ASSERT_EQ(split->parts.size(), 1u);
    const zo::SplittedHWMesh::Part& part = split->parts[0];
    EXPECT_EQ(part.palette.size(), 25u);
    EXPECT_EQ(part.palette[24], 24);
    EXPECT_EQ(part.software.GetPtr(), nullptr);
    // A palette of 0 to 24 in order needs no renumbering, so the bytes match the source, the
    // unused 0x77 included.
    EXPECT_EQ(std::memcmp(PartVertices(part), mesh->vertices.data(), mesh->vertices.size()), 0);
}

TEST_F(SplitMeshes, SixtyBonesEndInPartsOfAtMostTwentyFive)
{
    x::H<zo::SWMesh> mesh = BoneStrip(60);
    const std::vector<uint8_t> original = mesh->vertices;
    zo::SplittedHWMesh split(mesh.GetPtr(), false);
    EXPECT_EQ(mesh->vertices, original);   // the source is only read
    // 60 bones at 25 a part need at least 3 parts. More are allowed, as triangles along a cut need
    // bones from both sides.
    ASSERT_GE(split.parts.size(), 3u);
    uint32_t triangles = 0;
    std::set<int32_t> covered;
    for (const zo::SplittedHWMesh::Part& part : split.parts) {
        ASSERT_TRUE(part.hardware);
        EXPECT_LE(part.palette.size(), 25u);
        triangles += part.hardware->GetTriangleCount();
        const uint8_t* v = PartVertices(part);
        uint32_t next = 0;   // first-use order: each new byte is the next number
        for (uint32_t i = 0; i < part.hardware->vertexCount; ++i, v += 20) {
            float x;
            std::memcpy(&x, v, 4);
            ASSERT_LT(v[16], part.palette.size());
            // Bytes 0, 0, 1, 1 pass while next goes 1, 1, 2, 2; a 2 straight after the zeros would
            // fail.
            EXPECT_LE(v[16], next);
            next = std::max(next, uint32_t(v[16]) + 1);
            EXPECT_EQ(part.palette[v[16]], int32_t(x));   // the palette names the original bone
            EXPECT_EQ(v[17], 0);   // the unused implicit influence
            covered.insert(int32_t(x));
        }
    }
    EXPECT_EQ(triangles, 118u);
    EXPECT_EQ(covered.size(), 60u);

    Bones holder;
    // Cleared so that the count checked below can only come from Render.
    Device().state.paletteCount = 0;
    split.Render(holder);
    const zo::SplittedHWMesh::Part& last = split.parts.back();
    // The device keeps what was set last, which is the palette of the last part.
    EXPECT_EQ(Device().state.paletteCount, int32_t(last.palette.size()));
    EXPECT_EQ(Device().state.palette[1].m[0][3], float(last.palette[1]));   // transposed
    EXPECT_GE(holder.commits, int(split.parts.size()));
}

TEST_F(SplitMeshes, OneTriangleIsNeverSplitAndRangesDrawNothing)
{
    x::H<zo::SWMesh> mesh = BoneStrip(2);
    mesh->Resize(3, 4);
    mesh->Vertex(3)[16] = 40;   // a palette of 41 entries
    // Bones 0, 0 and 40 are used. The palette still runs from 0 to 40 and exceeds 25, since a
    // single triangle can't be divided further.
    mesh->indices = {0, 1, 3};
    zo::SplittedHWMesh split(mesh.GetPtr(), false);
    ASSERT_EQ(split.parts.size(), 1u);
    EXPECT_EQ(split.parts[0].palette.size(), 41u);

    Bones holder;
    script->calls.clear();
    split.Render(holder, 0, 1);
    EXPECT_TRUE(script->Calls("Draw").empty());
    zo::SplittedHWMesh none(nullptr, false);
    EXPECT_TRUE(none.parts.empty());
    EXPECT_EQ(zo::HWMesh::Create(nullptr, false), nullptr);
}

TEST(Bisect, HalvesAtTheMedianInSourceOrder)
{
    x::H<zo::SWMesh> mesh = Dots({{4, 0, 0}, {0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    zo::SWMesh first, second;
    ASSERT_TRUE(zo::SWMesh::Bisect(mesh.GetPtr(), &first, &second));
    // The sorted centres are 0, 1, 2, 3, 4 and 5 / 2 = 2, so the lower half takes 0 and 1.
    EXPECT_EQ(first.GetTriangleCount(), 2u);
    EXPECT_EQ(second.GetTriangleCount(), 3u);
    EXPECT_EQ(first.vertexCount, 2u);
    EXPECT_EQ(first.Position(0).x, 0.0f);   // source order: dots at 0 then 1
    EXPECT_EQ(first.Position(1).x, 1.0f);
    // Sorted order would put 2 here; 4 shows that the halves keep the source order.
    EXPECT_EQ(second.Position(0).x, 4.0f);
    // Source vertices 1 and 3 are renumbered to 0 and 1.
    EXPECT_EQ(first.indices, (std::vector<uint16_t>{0, 0, 0, 1, 1, 1}));

    mesh->primitiveType = D3DPT_TRIANGLESTRIP;
    EXPECT_FALSE(zo::SWMesh::Bisect(mesh.GetPtr(), &first, &second));
    EXPECT_FALSE(zo::SWMesh::Bisect(nullptr, &first, &second));
}

TEST(Bisect, AxisTiesGoToYThenZ)
{
    struct Case {
        const char* name;
        std::vector<x::Vector3_<float>> dots;
        float firstHalfY;   // where the lower half's dot lies on y
    };
    const Case cases[] = {
        {"x and y equal", {{0, 1, 0}, {1, 0, 0}}, 0},   // split on y: the dot at y 0 first
        {"all equal", {{1, 0, 1}, {0, 1, 0}}, 1},       // split on z: the dot at z 0 first
        {"x longest", {{0, 1, 0}, {2, 0, 0}}, 1},
    };
    // The y of the first half reveals the axis: in the first case a split on x would give 1, in
    // the last a split on y would give 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zo::SWMesh first, second;
        ASSERT_TRUE(zo::SWMesh::Bisect(Dots(c.dots).GetPtr(), &first, &second));
        EXPECT_EQ(first.Position(0).y, c.firstHalfY);
    }
}

TEST(BalancedTree, SizesAndBoundsOrder)
{
    // Twice the count fits these sizes except 5, which needs 12 rather than 10.
    const int32_t sizes[][2] = {{1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 12}, {8, 16}};
    for (const auto& s : sizes)
        EXPECT_EQ(zo::GetBalancedTreeSize(s[0]), s[1]) << s[0];

    const zo::Bounds wide{{-10, 0, 0}, {12, 1, 1}}, narrow{{2, 0, 0}, {3, 1, 1}};
    zo::BoundsAxisLess onX{0};
    EXPECT_TRUE(onX(wide, narrow));   // centre 1 before centre 2.5, though wider
    EXPECT_FALSE(onX(narrow, wide));
    zo::BoundsAxisLess onY{1};
    // Both centres are 0.5 on y. A tie must not count as less, or the order would not be strict,
    // as sorting requires.
    EXPECT_FALSE(onY(wide, narrow));
}

} // namespace
