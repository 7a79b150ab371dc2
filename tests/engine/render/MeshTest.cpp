/*
 * Exercises software meshes, the vertex layouts derived from them, and their copies in device
 * buffers. `Strip` builds the predictable source mesh that many of the tests start from, so
 * expected offsets, bounds and byte counts can be worked out by hand. The `HardwareMeshes` fixture
 * copies such meshes into shared buffers and then reads the script's record of device calls. Those
 * tests depend on creation order: a mesh's first index and base vertex follow from the meshes made
 * before it that are still held.
 */
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoMeshBuffers.h"
#include "engine/render/zoMeshLayout.h"
#include "platform/fx/pfMeshHelpers.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace pf;

// A triangle list of `vertices` XYZ vertices at (i, 2i, -i) and `triangles` triangles.
x::H<zo::SWMesh> Strip(uint32_t vertices, uint32_t triangles, uint32_t fvf = D3DFVF_XYZ)
{
    x::H<zo::SWMesh> mesh = new zo::SWMesh;
    mesh->SetFVF(fvf);
    // The index count comes first, then the vertex count.
    mesh->Resize(triangles * 3, vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        const float p[3] = {float(i), float(2 * i), -float(i)};
        // Just the 12 position bytes are written; a wider vertex keeps whatever `Resize` left in
        // the rest.
        std::memcpy(mesh->Vertex(i), p, 12);
    }
    // Indices wrap so that they stay below the vertex count: 4 vertices and 2 triangles give 0 1 2
    // 3 0 1. The zero check avoids a modulo by zero for a mesh without vertices.
    for (uint32_t i = 0; i < triangles * 3; ++i)
        mesh->indices[i] = uint16_t(vertices ? i % vertices : 0);
    return mesh;
}

// Stands in for the owner of a mesh's matrices: it answers any index with the same `world`, and
// keeps the indices asked for and the number of commits so that a test can check how `Render` used
// it.
class Holder : public zo::IMatrixHolder {
public:
    void GetMatrix(int32_t index, x::Matrix4x4& out) override
    {
        asked.push_back(index);
        out = world;
    }
    void Commit() override { ++commits; }
    x::Matrix4x4 world = x::Matrix4x4::Identity;
    std::vector<int32_t> asked;
    int commits = 0;
};

TEST(SoftwareMesh, SavesItsBinaryFormAndReadsItBack)
{
    x::H<zo::SWMesh> mesh = Strip(3, 1, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Marks the colour of the second vertex, so the round trip also compares bytes outside the
    // positions.
    std::memset(mesh->Vertex(1) + 12, 0xAB, 4);
    x::mStream out;
    mesh->Save(out);
    // Two 4-byte words, a 2-byte index count, three 2-byte indices, a 4-byte vertex count and
    // three vertices of 16 bytes (12 position, 4 colour): 68 bytes.
    ASSERT_EQ(out.size, 4u + 4 + 2 + 3 * 2 + 4 + 3 * 16);
    const uint8_t head[] = {4, 0, 0, 0, 0x42, 0, 0, 0, 3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out.buffer, head, sizeof head), 0);

    zo::SWMesh back;
    // A stale group from an earlier use; loading has to drop it, since its offsets belong to
    // another format.
    back.blendGroups.push_back({0, 1, 4});
    x::mStream in(out.buffer, out.size, true);
    back.Load(in);
    EXPECT_EQ(back.vertexFormat, 0x42u);
    EXPECT_EQ(back.vertexSize, 16u);
    EXPECT_EQ(back.indexCount, 3u);
    EXPECT_EQ(back.vertexCount, 3u);
    EXPECT_EQ(back.indices, mesh->indices);
    EXPECT_EQ(back.vertices, mesh->vertices);
    EXPECT_TRUE(back.blendGroups.empty());
}

TEST(SoftwareMesh, StoredUbyteIndicesBecomeColourIndices)
{
    zo::SWMesh mesh;
    // Added before `SetFVF` on purpose: changing the format must clear the groups.
    mesh.blendGroups.push_back({12, 1, 16});
    mesh.SetFVF(D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL);
    EXPECT_EQ(mesh.vertexFormat, uint32_t(D3DFVF_XYZB2 | D3DFVF_LASTBETA_D3DCOLOR | D3DFVF_NORMAL));
    // 12 bytes of position, one 4-byte weight, 4 bytes of indices and 12 of normal. The last of
    // the two betas holds the indices, so one real weight is left.
    EXPECT_EQ(mesh.vertexSize, 32u);
    EXPECT_TRUE(mesh.blendGroups.empty());

    // Direct3D's own reading of the stored format has to agree: element 0 is the position, 1 the
    // weight and 2 the indices.
    D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(D3DXDeclaratorFromFVF(mesh.vertexFormat, elements), D3D_OK);
    EXPECT_EQ(elements[2].Usage, D3DDECLUSAGE_BLENDINDICES);
    EXPECT_EQ(elements[2].Type, D3DDECLTYPE_D3DCOLOR);

    const zo::VertexLayout layout(mesh);
    ASSERT_EQ(layout.blendGroups.size(), 1u);
    // Weights start at 12, there is one of them, and the indices follow at 16. The normal
    // therefore starts at 20.
    EXPECT_EQ(layout.blendGroups[0], (zo::BlendGroup{12, 1, 16}));
    EXPECT_EQ(layout.normal, 20);
}

TEST(SoftwareMesh, RefusesWhatItCannotStoreOrRead)
{
    // The index count is saved in 2 bytes, so 65535 indices (21845 triangles) is the most that
    // fits; this mesh has one triangle more.
    x::H<zo::SWMesh> big = Strip(3, 21846);   // 65538 indices
    x::mStream out;
    EXPECT_THROW(big->Save(out), x::Exception);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"indices beyond the end", {4, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 1, 0}},
        {"vertices beyond the end", {4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"negative vertex count", {4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"vertices without position", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"fifteen texture sets", {4, 0, 0, 0, 0x02, 0x0F, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"index past the vertices",
         {4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading goes into a mesh that already holds data, so a `Load` that changed the counts
        // before finding the error would show up below.
        x::H<zo::SWMesh> mesh = Strip(3, 1);
        x::mStream in(c.bytes.data(), uint32_t(c.bytes.size()), true);
        EXPECT_THROW(mesh->Load(in), x::Exception);
        EXPECT_EQ(mesh->vertexCount, 3u);   // unchanged
        EXPECT_EQ(mesh->indexCount, 3u);
    }
}

TEST(SoftwareMesh, CloneCopiesArraysAndBounds)
{
    x::H<zo::SWMesh> mesh = Strip(4, 2);
    // Groups and the weight flag are set by hand because `Strip` leaves them alone; otherwise a
    // clone that forgot them would pass.
    mesh->blendGroups.push_back({12, 1, -1});
    mesh->usesFormatWeights = false;
    x::H<zo::SWMesh> copy = mesh->Clone();
    // The first byte belongs to x = 0.0f of vertex 0 and so was 0. Changing it in the source after
    // cloning shows that the copy has an array of its own.
    mesh->vertices[0] = 0x7F;
    EXPECT_EQ(copy->vertices[0], 0);
    EXPECT_EQ(copy->blendGroups, mesh->blendGroups);
    EXPECT_FALSE(copy->usesFormatWeights);

    // The last of the 4 vertices is (3, 6, -3), which sets the far ends of the box; vertex 0 at
    // the origin sets the others.
    const zo::Bounds box = copy->GetBounds();
    EXPECT_EQ(box.min.x, 0.0f);
    EXPECT_EQ(box.max.y, 6.0f);
    EXPECT_EQ(box.min.z, -3.0f);
    // A mesh without vertices reports a box from 0 to 1, not an inverted or infinite one.
    const zo::Bounds empty = zo::SWMesh().GetBounds();
    EXPECT_EQ(empty.min.x, 0.0f);
    EXPECT_EQ(empty.max.x, 1.0f);
    EXPECT_EQ(empty.max.z, 1.0f);
}

// The bounds are walked several vertices a step: every count around the step, both a
// bare position and a wider vertex, and values that are not numbers, against a plain walk.
TEST(SoftwareMesh, BoundsMatchAPlainWalk)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The strides are 12 bytes for the bare position and 32 with a normal and one set of two
    // floats.
    for (const uint32_t fvf : {uint32_t(D3DFVF_XYZ), uint32_t(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1)})
        for (uint32_t n = 1; n <= 11; ++n)
            for (const int nanAt : {-1, 0, 3}) {
                SCOPED_TRACE(testing::Message() << "fvf " << fvf << ", " << n << " vertices, NaN at " << nanAt);
                zo::SWMesh mesh;
                mesh.SetFVF(fvf);
                mesh.Resize(0, n);
                float low[3], high[3];
                for (uint32_t v = 0; v < n; ++v) {
                    // The multipliers scatter the values so that the extremes of the axes fall on
                    // different vertices. Vertex 3, for example, is at (-1, 1, -3).
                    float p[3] = {float((v * 7) % 5) - 2, float((v * 3) % 4), -float((v * 5) % 6)};
                    if (int(v) == nanAt)
                        p[1] = nan;
                    std::memcpy(mesh.Vertex(v), p, sizeof p);
                    for (int k = 0; k < 3; ++k) {
                        // The argument order matters for NaN: `std::min` and `std::max` return the
                        // first argument when the comparison is false. A NaN in vertex 0 therefore
                        // stays to the end, while one in vertex 3 is passed over; `GetBounds` has
                        // to do the same.
                        low[k] = v == 0 ? p[k] : std::min(low[k], p[k]);
                        high[k] = v == 0 ? p[k] : std::max(high[k], p[k]);
                    }
                }
                const zo::Bounds box = mesh.GetBounds();
                const float got[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
                const float want[6] = {low[0], low[1], low[2], high[0], high[1], high[2]};
                for (int k = 0; k < 6; ++k) {
                    // NaN compares unequal to itself, so it needs a check of its own.
                    if (std::isnan(want[k]))
                        EXPECT_TRUE(std::isnan(got[k])) << k;
                    else
                        EXPECT_EQ(got[k], want[k]) << k;
                }
            }
}

TEST(VertexLayout, TextureSetsAndFormatsWithoutLayout)
{
    // Set 0 of 2 floats (code 0), set 1 of 3 floats (code 1).
    const uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | (1u << 18);
    const zo::VertexLayout layout(fvf);
    EXPECT_EQ(layout.position, 0);
    EXPECT_EQ(layout.normal, 12);
    EXPECT_EQ(layout.diffuse, 24);
    EXPECT_EQ(layout.specular, 28);
    // Position, normal and the two colours take 12 + 12 + 4 + 4 = 32 bytes. Set 0 then takes 8,
    // which puts set 1 at 40.
    EXPECT_EQ(layout.texture[0], 32);
    EXPECT_EQ(layout.texture[1], 40);
    EXPECT_EQ(layout.textureSize[0], 2);
    EXPECT_EQ(layout.textureSize[1], 3);
    EXPECT_EQ(layout.texture[2], -1);
    // A format without weights still yields one group, an empty one.
    ASSERT_EQ(layout.blendGroups.size(), 1u);
    EXPECT_EQ(layout.blendGroups[0], zo::BlendGroup{});

    const zo::VertexLayout none(0x10u);   // a normal without a position
    EXPECT_EQ(none.normal, -1);
    EXPECT_EQ(none.blendGroups.size(), 1u);
}

TEST(VertexLayout, MeshGroupsReplaceAnEmptyFormatGroupOrFollowIt)
{
    zo::SWMesh plain;
    plain.SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    plain.blendGroups = {{24, 2, 32}, {36, 1, 40}};
    const zo::VertexLayout a(plain);
    // The format has no weights, so its empty group gives way to the mesh's own two.
    EXPECT_EQ(a.blendGroups, plain.blendGroups);

    zo::SWMesh skinned;
    skinned.SetFVF(D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4);
    skinned.blendGroups = {{20, 1, 24}};
    const zo::VertexLayout b(skinned);
    // Here the format has a real group, which stays in front of the mesh's group until
    // `usesFormatWeights` is switched off.
    ASSERT_EQ(b.blendGroups.size(), 2u);
    EXPECT_EQ(b.blendGroups[0], (zo::BlendGroup{12, 1, 16}));
    skinned.usesFormatWeights = false;
    const zo::VertexLayout c(skinned);
    EXPECT_EQ(c.blendGroups, skinned.blendGroups);
}

// Adds a way to make device meshes to the device fixture. Set-up ends by clearing the recorded
// calls, so that a test sees none of those made while creating the devices.
class HardwareMeshes : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll(true);
        script->calls.clear();
    }
    x::H<zo::SolidHWMesh> Solid(uint32_t vertices, uint32_t triangles, bool software = false,
                                uint32_t fvf = D3DFVF_XYZ)
    {
        x::H<zo::SolidHWMesh> hw = new zo::SolidHWMesh;
        // The source mesh lives just until the end of this statement, so the device mesh cannot
        // lean on it afterwards.
        hw->CopyFrom(*Strip(vertices, triangles, fvf), software);
        return hw;
    }
    static uint32_t Capacity(const x::H<zo::VertexBuffer>& vb) { return uint32_t(vb->GetCapacity()); }
};

TEST_F(HardwareMeshes, SharedAndDedicatedVertexBuffers)
{
    x::H<zo::SolidHWMesh> a = Solid(50000, 1);
    // Exactly 50000 vertices still go into a shared buffer. One more gets a dedicated buffer of
    // its exact size, and the shared buffer's fill count stays at 50000.
    EXPECT_EQ(Capacity(a->vertexBuffer), 50000u);
    EXPECT_EQ(a->baseVertex, 0);
    x::H<zo::SolidHWMesh> b = Solid(50001, 1);
    EXPECT_EQ(Capacity(b->vertexBuffer), 50001u);
    EXPECT_EQ(b->baseVertex, 0);
    EXPECT_EQ(zo::VertexBufferManager::GetVertexBufferMaps()[0].buffers[D3DFVF_XYZ].used, 50000);
    // Both share the index buffer, one after the other.
    EXPECT_EQ(a->indexBuffer.GetPtr(), b->indexBuffer.GetPtr());
    // The one triangle of `a` took indices 0 to 2.
    EXPECT_EQ(b->firstIndex, 3);
    // The other pool has buffers of its own in system memory.
    x::H<zo::SolidHWMesh> c = Solid(10, 1, true);
    EXPECT_NE(c->indexBuffer.GetPtr(), a->indexBuffer.GetPtr());
    D3DVERTEXBUFFER_DESC desc{};
    c->vertexBuffer->GetInterface()->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY);
}

TEST_F(HardwareMeshes, AFullSharedBufferIsLeftAndAGoneOneStartsAgain)
{
    x::H<zo::SolidHWMesh> first = Solid(49900, 1, false, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // 49900 + 101 is one vertex over 50000, so a new shared buffer is started. The next 100
    // vertices follow in that one, not in the first, which would have had room for them.
    x::H<zo::SolidHWMesh> second = Solid(101, 1, false, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    EXPECT_NE(second->vertexBuffer.GetPtr(), first->vertexBuffer.GetPtr());
    EXPECT_EQ(second->baseVertex, 0);
    x::H<zo::SolidHWMesh> third = Solid(100, 1, false, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    EXPECT_EQ(third->vertexBuffer.GetPtr(), second->vertexBuffer.GetPtr());
    EXPECT_EQ(third->baseVertex, 101);

    // All the meshes have to go before the next one is made; while one is held, its buffer stays
    // in use and the offsets would not return to 0.
    first = nullptr;
    second = nullptr;
    third = nullptr;
    x::H<zo::SolidHWMesh> again = Solid(5, 1, false, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    EXPECT_EQ(again->baseVertex, 0);
    EXPECT_EQ(again->firstIndex, 0);
}

TEST_F(HardwareMeshes, CopyFromWritesTheRangesOfTheSharedBuffers)
{
    // Occupies 7 vertices and 6 indices, so the mesh under test does not start at offset 0.
    x::H<zo::SolidHWMesh> before = Solid(7, 2);
    x::H<zo::SWMesh> source = Strip(4, 2);
    x::H<zo::SolidHWMesh> hw = new zo::SolidHWMesh;
    script->calls.clear();
    hw->CopyFrom(*source, false);
    EXPECT_EQ(hw->firstIndex, 6);
    EXPECT_EQ(hw->baseVertex, 7);
    const std::vector<std::string> locks = script->Calls("Lock(");
    ASSERT_EQ(locks.size(), 2u);
    // Offsets and sizes are in bytes, indices first: 6 indices of 2 bytes are skipped and 6
    // written (12, 12), then 7 vertices of 12 bytes are skipped and 4 written (84, 48).
    EXPECT_NE(locks[0].find(",12,12,0x0)"), std::string::npos) << locks[0];
    EXPECT_NE(locks[1].find(",84,48,0x0)"), std::string::npos) << locks[1];
    void* data = nullptr;
    hw->vertexBuffer->GetInterface()->Lock(84, 48, &data, 0);
    EXPECT_EQ(std::memcmp(data, source->vertices.data(), 48), 0);
    hw->indexBuffer->GetInterface()->Lock(12, 12, &data, 0);
    EXPECT_EQ(std::memcmp(data, source->indices.data(), 12), 0);   // unchanged: the base vertex applies at draw time
}

TEST_F(HardwareMeshes, RangesDrawOnlyTheMeshsOwnTriangles)
{
    // Pushes the next mesh to base vertex 3 and first index 3.
    x::H<zo::SolidHWMesh> before = Solid(3, 1);
    x::H<zo::SolidHWMesh> hw = Solid(6, 4);
    struct Case {
        uint32_t first, last;
        const char* draw;   // type, base vertex, vertices, start index, primitives
    };
    // `last` is exclusive and is cut to the mesh's 4 triangles. For 2 to 5 the start index is 3 +
    // 2 * 3 = 9, and 4 - 2 = 2 triangles are drawn. A range that comes out empty draws nothing.
    const Case cases[] = {
        {2, 5, "DrawIndexedPrimitive(4,3,6,9,2)"},
        {0, 0, "DrawIndexedPrimitive(4,3,6,3,4)"},
        {1, 3, "DrawIndexedPrimitive(4,3,6,6,2)"},
        {1, 0, "DrawIndexedPrimitive(4,3,6,6,3)"},   // last 0 draws to the end
        {4, 0, nullptr},
        {3, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
        Holder holder;
        script->calls.clear();
        Device().primitiveCount = 0;
        hw->Render(holder, c.first, c.last);
        // Holds for the empty ranges too: the matrix is asked for and committed once even when no
        // draw follows.
        EXPECT_EQ(holder.asked, std::vector<int32_t>{0});
        EXPECT_EQ(holder.commits, 1);
        const std::vector<std::string> draws = script->Calls("DrawIndexedPrimitive");
        if (c.draw) {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0], c.draw);
        } else {
            EXPECT_TRUE(draws.empty());
        }
    }
}

TEST_F(HardwareMeshes, RenderSetsWorldCountsAndLogsItsCalls)
{
    x::H<zo::SolidHWMesh> hw = Solid(6, 2);
    Holder holder;
    holder.world = x::Matrix4x4::Identity;
    holder.world.m[3][0] = 5;
    int changes = 0;
    // Counts how often the device state announces a change; setting the world matrix has to do so
    // exactly once.
    struct Counter {
        int* n;
        void Changed() { ++*n; }
    } counter{&changes};
    Device().state.OnChange.Connect(&counter, &Counter::Changed);
    Device().primitiveCount = 0;
    Device().drawCallCount = 0;
    // Has to come before `Render`, whose log block is looked up below.
    environment->RequestLogRenderCalls();
    hw->Render(holder);
    // The counter is a local object, so it is disconnected before it goes out of scope.
    Device().state.OnChange.Disconnect(&counter, &Counter::Changed);
    EXPECT_EQ(Device().state.world.m[3][0], 5.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Device().primitiveCount, 2);
    EXPECT_EQ(Device().drawCallCount, 1);
    const auto block = program->Holding(u"Mesh::Render(): fvf = 2, triangleCount = 2, vertexCount = 6");
    EXPECT_EQ(block.size(), 1u);

    // A mesh that was never filled must be skipped without a draw call.
    zo::SolidHWMesh empty;
    script->calls.clear();
    empty.Render(holder);
    EXPECT_TRUE(script->Calls("Draw").empty());
}

TEST_F(HardwareMeshes, IndexBufferFormats)
{
    // Caught by hand because the text of the exception is checked as well as its type.
    try {
        zo::IndexBuffer bad(10, D3DFORMAT(100), 0, D3DPOOL_MANAGED);
        FAIL();
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"IndexBuffer::IndexBuffer() - invalid format");
    }
    zo::IndexBuffer wide(10, D3DFMT_INDEX32, 0, D3DPOOL_MANAGED);
    EXPECT_EQ(wide.GetCount(), 10);
    D3DINDEXBUFFER_DESC desc{};
    wide.GetInterface()->GetDesc(&desc);
    // 10 indices of 4 bytes.
    EXPECT_EQ(desc.Size, 40u);
}

} // namespace
