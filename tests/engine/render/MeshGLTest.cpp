#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoMesh.h"
#include "engine/render/zoSplitMesh.h"
#include "platform/os/pfFiles.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/EngineGl.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <cstring>

// Meshes drawn from the shared buffers by the OpenGL backend under Xvfb, read back.
namespace {

using namespace pf;

constexpr int kSize = 8;

class MeshOnOpenGL : public test::EngineGlTest<kSize> {};

class Identity : public zo::IMatrixHolder {
public:
    void GetMatrix(int32_t, x::Matrix4x4& out) override { out = x::Matrix4x4::Identity; }
    void Commit() override {}
};

// Quads in clip space, each from (x0, y0) to (x1, y1) in one colour; beyond the edges,
// so that the half-pixel shift of the device leaves no row out.
x::H<zo::SWMesh> Quads(const std::vector<std::array<float, 4>>& quads, const std::vector<uint32_t>& colours)
{
    x::H<zo::SWMesh> mesh = new zo::SWMesh;
    mesh->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    mesh->Resize(uint32_t(quads.size()) * 6, uint32_t(quads.size()) * 4);
    for (uint32_t q = 0; q < quads.size(); ++q) {
        const auto& r = quads[q];
        const float corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[0], r[3]}, {r[2], r[3]}};
        for (uint32_t c = 0; c < 4; ++c) {
            const float p[3] = {corners[c][0], corners[c][1], 0.5f};
            std::memcpy(mesh->Vertex(4 * q + c), p, 12);
            std::memcpy(mesh->Vertex(4 * q + c) + 12, &colours[q], 4);
        }
        const uint16_t base = uint16_t(4 * q);
        const uint16_t indices[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1),
                                     uint16_t(base + 3), uint16_t(base + 2)};
        std::memcpy(&mesh->indices[6 * q], indices, sizeof indices);
    }
    return mesh;
}

TEST_F(MeshOnOpenGL, RangesOfTheSharedBuffersDrawTheirOwnTriangles)
{
    // A mesh ahead in the shared buffers: the one drawn starts past base vertex and index 0.
    x::H<zo::HWMesh> ahead = zo::HWMesh::Create(Quads({{-1, -1, 1, 1}}, {0xFF00FF00}).GetPtr(), false);
    x::H<zo::HWMesh> halves =
        zo::HWMesh::Create(Quads({{-1.5f, -1.5f, 0, 1.5f}, {0, -1.5f, 1.5f, 1.5f}}, {0xFFFF0000, 0xFF0000FF}).GetPtr(), false);
    ASSERT_EQ(static_cast<zo::SolidHWMesh&>(*halves).baseVertex, 4);
    D3D()->SetRenderState(D3DRS_LIGHTING, 0);
    D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Identity holder;
    device_->state.SetViewMatrix(x::Matrix4x4::Identity);
    device_->state.SetProjectionMatrix(x::Matrix4x4::Identity);

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    halves->Render(holder, 2, 0);   // the right half alone
    device_->EndScene();
    const std::vector<std::string> right(kSize, "....BBBB");
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()), right, {{'.', 0x000000}, {'B', 0x0000FF}}));
    device_->Present();

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    halves->Render(holder);
    device_->EndScene();
    const std::vector<std::string> both(kSize, "RRRRBBBB");
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()), both, {{'R', 0xFF0000}, {'B', 0x0000FF}}));
    device_->Present();
}

// Two small effects placed by the engine's matrices: a solid one for coloured vertices and
// a skinned one whose one-weight vertices blend two bones of the palette.
constexpr const char* kBodies = R"(
float4x4 place : matWorldViewProj;
float4x4 bones[25] : WORLDMATRIXARRAY;
struct VsOut { float4 position : POSITION; float4 colour : COLOR0; };
VsOut Solid(float4 position : POSITION, float4 colour : COLOR0)
{
    VsOut o;
    o.position = mul(position, place);
    o.colour = colour;
    return o;
}
VsOut Skinned(float4 position : POSITION, float weight : BLENDWEIGHT, float4 index : BLENDINDICES,
              float4 colour : COLOR0)
{
    int4 bone = int4(index.zyxw * 255.001953);
    float4 p = mul(bones[bone.x], position) * weight + mul(bones[bone.y], position) * (1 - weight);
    VsOut o;
    o.position = mul(p, place);
    o.colour = colour;
    return o;
}
float4 Ps(float4 colour : COLOR0) : COLOR { return colour; }
)";

std::string EffectOf(const char* vertexShader)
{
    return std::string(kBodies) + "technique T { pass P { VertexShader = compile vs_2_0 " + vertexShader +
           "(); PixelShader = compile ps_2_0 Ps(); ZEnable = true; CullMode = None; } }\n";
}

// Bones 20 and up (the last three quads) turn half a turn about z through the origin and
// move a quarter up, folding over above the other half; the others stay. The second part
// begins with bone 16, so the fold shows only where each vertex's own bone is read, and
// the move shows only where the palette's matrices are taken the way round they are given.
class BendingHolder : public zo::IMatrixHolder {
public:
    void GetMatrix(int32_t index, x::Matrix4x4& out) override
    {
        out = index < 20 ? x::Matrix4x4::Identity : x::Matrix4x4(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0.25f, 0, 1);
        asked.push_back(index);
    }
    void Commit() override {}
    std::vector<int32_t> asked;
};

class MeshFramesOnOpenGL : public MeshOnOpenGL {
protected:
    void SetUp() override
    {
        MeshOnOpenGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        zo::InstallEffectPartFactories();
        pf::SetCurrentFolder(folder_.Native());
        folder_.MakeFolder("effects");
        folder_.Write("effects/solid.fx", EffectOf("Solid"));
        folder_.Write("effects/skinned.fx", EffectOf("Skinned"));
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        device_->state.SetWorldMatrix(x::Matrix4x4::Identity);
        device_->state.SetViewMatrix(x::Matrix4x4::Identity);
        // Half a pixel left and up, so that edges on pixel borders cover whole pixels.
        x::Matrix4x4 shift;
        shift.m[3][0] = -0.125f, shift.m[3][1] = 0.125f;
        device_->state.SetProjectionMatrix(shift);
    }
    void TearDown() override
    {
        effects_.clear();
        x::g_PackManager.Reset();
        zo::SetEffectParamFactories(nullptr);
        zo::SetEffectPassConditionFactories(nullptr);
        MeshOnOpenGL::TearDown();
    }
    zo::Effect& Load(const std::u16string& name)
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, u"effects\\" + name, false, true);
        EXPECT_TRUE(effect && effect->GetDefaultTechnique());
        effects_.push_back(effect);
        return *effect;
    }
    // The mesh drawn through the effect, its per-object parameters applied once the mesh
    // has set the world and the palette.
    void Draw(zo::Effect& effect, zo::HWMesh& mesh, zo::IMatrixHolder& holder)
    {
        struct Apply : zo::IMatrixHolder {
            zo::IMatrixHolder* inner;
            zo::Effect* effect;
            void GetMatrix(int32_t index, x::Matrix4x4& out) override { inner->GetMatrix(index, out); }
            void Commit() override
            {
                for (const auto& p : effect->GetParameters())
                    p->Apply();
                effect->CommitChanges();
            }
        } applying;
        applying.inner = &holder;
        applying.effect = &effect;
        effect.Begin(true);
        while (effect.NextPass())
            mesh.Render(applying);
        effect.End();
    }

    test::TempFolder folder_;
    std::vector<x::H<zo::Effect>> effects_;
};

// A cube of one colour per face: seen along z only its near face shows, drawn before the
// far one, so that the depth test has something to keep.
x::H<zo::SWMesh> Cube()
{
    x::H<zo::SWMesh> mesh = new zo::SWMesh;
    mesh->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    struct Face {
        int axis;
        float side;
        uint32_t colour;
    } faces[] = {{2, 0.25f, 0xFFFF0000}, {0, -0.5f, 0xFF00FF00}, {0, 0.5f, 0xFF00FF00},
                 {1, -0.5f, 0xFFFFFF00}, {1, 0.5f, 0xFFFFFF00}, {2, 0.75f, 0xFF0000FF}};
    mesh->Resize(36, 24);
    for (uint32_t f = 0; f < 6; ++f) {
        for (uint32_t c = 0; c < 4; ++c) {
            const float u = (c & 1) ? 0.5f : -0.5f, v = (c & 2) ? 0.5f : -0.5f;
            float p[3];
            const int a = faces[f].axis;
            p[a] = faces[f].side;
            p[(a + 1) % 3] = a == 1 ? (u + 1) * 0.25f : u;   // z runs from 0.25 to 0.75
            p[(a + 2) % 3] = a == 0 ? (v + 1) * 0.25f : v;
            if (a == 2)
                p[0] = u, p[1] = v;
            std::memcpy(mesh->Vertex(4 * f + c), p, 12);
            std::memcpy(mesh->Vertex(4 * f + c) + 12, &faces[f].colour, 4);
        }
        const uint16_t b = uint16_t(4 * f);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2),
                                  uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh->indices[6 * f], quad, sizeof quad);
    }
    return mesh;
}

// Eight quads side by side along row 4, each a column wide, each corner with its own bone
// (32 in all, too many for one part) at full weight, the other influence bone 0.
x::H<zo::SWMesh> Strip()
{
    x::H<zo::SWMesh> mesh = new zo::SWMesh;
    mesh->SetFVF(D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE);
    mesh->Resize(48, 32);
    for (uint32_t q = 0; q < 8; ++q) {
        const uint32_t colour = q < 4 ? 0xFFFFFFFF : 0xFF00FFFF;
        for (uint32_t c = 0; c < 4; ++c) {
            const float p[3] = {-1 + 0.25f * float(q + (c & 1)), (c & 2) ? 0.0f : -0.25f, 0.5f}, weight = 1;
            const uint8_t bones[4] = {uint8_t(4 * q + c), 0, 0, 0};
            uint8_t* v = mesh->Vertex(4 * q + c);
            std::memcpy(v, p, 12);
            std::memcpy(v + 12, &weight, 4);
            std::memcpy(v + 16, bones, 4);
            std::memcpy(v + 20, &colour, 4);
        }
        const uint16_t b = uint16_t(4 * q);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2),
                                  uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh->indices[6 * q], quad, sizeof quad);
    }
    return mesh;
}

TEST_F(MeshFramesOnOpenGL, CubeAndBentSkinnedStripThroughAnEffect)
{
    zo::Effect& solid = Load(u"solid.fx");
    zo::Effect& skinned = Load(u"skinned.fx");
    // A mesh ahead of the cube in the shared buffers of its format.
    x::H<zo::HWMesh> ahead = zo::HWMesh::Create(Quads({{-1, -1, 1, 1}}, {0xFFFFFFFF}).GetPtr(), false);
    x::H<zo::HWMesh> cube = zo::HWMesh::Create(Cube().GetPtr(), false);
    x::H<zo::HWMesh> strip = zo::HWMesh::Create(Strip().GetPtr(), false);
    auto* split = dynamic_cast<zo::SplittedHWMesh*>(strip.GetPtr());
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->parts.size(), 2u);
    Identity still;
    BendingHolder bending;

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    Draw(solid, *cube, still);
    device_->EndScene();
    const std::vector<std::string> front = {"........", "........", "..RRRR..", "..RRRR..",
                                            "..RRRR..", "..RRRR..", "........", "........"};
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()), front, {{'.', 0x000000}, {'R', 0xFF0000}}));
    device_->Present();

    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    Draw(skinned, *strip, bending);
    device_->EndScene();
    // The left half and the first cyan quad lie as made; the other three folded over above.
    const std::vector<std::string> bent = {"........", "........", "CCC.....", "........",
                                           "WWWWC...", "........", "........", "........"};
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(D3D()), bent,
                                   {{'.', 0x000000}, {'W', 0xFFFFFF}, {'C', 0x00FFFF}}));
    device_->Present();
    // Each part's palette in first-use order, then its world (index 0).
    std::vector<int32_t> asked;
    for (int32_t part = 0; part < 2; ++part) {
        for (int32_t bone = 16 * part; bone < 16 * part + 16; ++bone)
            asked.push_back(bone);
        asked.push_back(0);
    }
    EXPECT_EQ(bending.asked, asked);
}

} // namespace
