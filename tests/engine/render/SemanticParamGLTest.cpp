/*
 * Draws one quad through a real effect on the OpenGL device and compares the pixels read back. The
 * transform and the light direction reach the shader only through parameters bound by semantic, so
 * position and colour of the quad show whether the device state got there. The test loads the
 * effect, sets the state, applies the parameters between Begin and the first pass, and then draws.
 */
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "platform/os/pfFiles.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/EngineGl.h"
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

// An effect that takes its transform and its light from the engine's state by semantic,
// drawn on the OpenGL device under Xvfb and read back.
namespace {

// With 8 pixels across a clip range of 2, one pixel is 0.25 wide.
constexpr int kSize = 8;

constexpr const char* kLit = R"(
float4x4 place : matWorldViewProj;
float4 lightDir[1] : vecLightDirWorld;
float4 Vs(float4 position : POSITION) : POSITION { return mul(position, place); }
float4 Ps() : COLOR { return float4(-lightDir[0].xyz, 1); }
technique Lit { pass P { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

class OneLight : public zo::LightArray {
public:
    int32_t GetLightCount() const override { return 1; }
    // The index is ignored, as the count is fixed at 1.
    const zo::LightInfo& GetLight(int32_t) const override { return light; }
    zo::LightInfo light;
};

class SemanticsOnOpenGL : public test::EffectGlFixture<kSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        if (!Ready())
            return;
        folder_.Write("effects/lit.fx", kLit);
        OpenPacks();
    }
    void TearDown() override
    {
        // Released before the base fixture tears down; as a member it would otherwise live on
        // until the fixture's destructor.
        effect_ = nullptr;
        EffectGlFixture::TearDown();
    }

    x::H<zo::Effect> effect_;
};

TEST_F(SemanticsOnOpenGL, TheQuadIsPlacedAndLitFromTheDeviceState)
{
    zo::LoadEffect(effect_, u"effects\\lit.fx", false, true);
    ASSERT_TRUE(effect_ && effect_->GetDefaultTechnique());
    pf::IDirect3DDevice9* d3d = device_->GetInterface();
    d3d->SetRenderState(pf::D3DRS_CULLMODE, pf::D3DCULL_NONE);
    device_->SetFVF(pf::D3DFVF_XYZ);
    // World scales and moves half a pixel; view and projection are the identity.
    const float rows[4][4] = {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}, {-0.125f, 0.125f, 0.5f, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            device_->state.world.m[r][c] = rows[r][c];
    device_->state.view = x::Matrix4x4::Identity;
    device_->state.projection = x::Matrix4x4::Identity;
    OneLight lights;
    lights.light.light.Type = 3;
    // The shader negates this into (0.25, 0.5, 0), which reads back as 0x40, 0x80, 0x00, the '#'
    // colour below.
    lights.light.light.Direction = {-0.25f, -0.5f, 0};
    device_->state.currentLights = &lights;

    struct Vertex {
        float x, y, z;
    } quad[] = {{-2, -2, 0}, {-2, 2, 0}, {2, -2, 0}, {2, 2, 0}};
    device_->BeginScene();
    device_->Clear(0xFF0000FF, 1.0f, 0, true, true, true);
    effect_->Begin(true);
    // The per-object rows are the instance's to apply, once its world is set.
    for (const auto& p : effect_->GetParameters())
        p->Apply();
    while (effect_->NextPass()) {
        effect_->CommitChanges();
        // A strip of four vertices makes two triangles.
        device_->DrawPrimitiveUP(pf::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    }
    effect_->End();
    device_->EndScene();
    const std::vector<std::string> picture = {
        "........", "........", "..####..", "..####..", "..####..", "..####..", "........", "........",
    };
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(d3d), picture, {{'#', 0x408000}, {'.', 0x0000FF}}));
}

} // namespace
