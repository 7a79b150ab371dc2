#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"
#include "platform/os/pfFiles.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/EngineGl.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

// An effect of the engine drawn on the OpenGL device under Xvfb, read back.
namespace {

constexpr int kSize = 8;

// A colour, then the same colour added on top by the second pass.
constexpr const char* kAdditive = R"(
float4x4 worldViewProjection;
float4 colour;
float4 Vs(float4 position : POSITION) : POSITION { return mul(position, worldViewProjection); }
float4 Ps() : COLOR { return colour; }
technique Twice
{
    pass Base { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); }
    pass Add
    {
        VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps();
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}
)";

class EffectOnOpenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        program_ = test::MakeGlProgram(kSize, kSize);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        device_ = test::CreateEngineDevice();
        pf::SetCurrentFolder(folder_.Native());
        folder_.MakeFolder("effects");
        folder_.Write("effects/additive.fx", kAdditive);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override
    {
        effect_ = nullptr;
        x::g_PackManager.Reset();
        test::ReleaseEngineDevice();
        program_.reset();
    }

    // The quad in world units -2..2, a quarter of the screen's size, moved half a pixel
    // so that it covers the centres of columns and rows 2 to 5.
    void Draw(int passes)
    {
        struct Vertex {
            float x, y, z;
        } quad[] = {{-2, -2, 0}, {-2, 2, 0}, {2, -2, 0}, {2, 2, 0}};
        device_->BeginScene();
        device_->Clear(0xFF0000FF, 1.0f, 0, true, true, true);
        effect_->Begin(false);
        for (int pass = 0; pass < passes && effect_->NextPass(); ++pass)
            device_->DrawPrimitiveUP(pf::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        effect_->End();
        device_->EndScene();
    }

    test::TempFolder folder_;
    std::unique_ptr<test::ScopedProgram<>> program_;
    zo::GfxDevice* device_ = nullptr;
    x::H<zo::Effect> effect_;
};

TEST_F(EffectOnOpenGL, TwoPassesAddAndEndPutsTheBlendBack)
{
    zo::LoadEffect(effect_, u"effects\\additive.fx", false, true);
    ASSERT_TRUE(effect_ && effect_->GetDefaultTechnique());
    pf::IDirect3DDevice9* d3d = device_->GetInterface();
    d3d->SetRenderState(pf::D3DRS_CULLMODE, pf::D3DCULL_NONE);
    device_->SetFVF(pf::D3DFVF_XYZ);
    x::Matrix4x4 wvp;
    const float rows[4][4] = {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}, {-0.125f, 0.125f, 0.5f, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            wvp.m[r][c] = rows[r][c];
    effect_->SetMatrix("worldViewProjection", wvp);
    effect_->SetVector("colour", {0.25f, 0.5f, 0.0f, 1.0f});

    const std::vector<std::string> picture = {
        "........", "........", "..####..", "..####..", "..####..", "..####..", "........", "........",
    };
    Draw(2);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(d3d), picture, {{'#', 0x80FF00}, {'.', 0x0000FF}}));
    // The first pass alone, after the blending pass of the last frame: nothing is added.
    Draw(1);
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(d3d), picture, {{'#', 0x408000}, {'.', 0x0000FF}}));
}

} // namespace
