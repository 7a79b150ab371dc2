#include "platform/fx/pfEffect.h"
#include "tests/support/GfxFrames.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

// An HLSL effect drawn by the OpenGL backend under Xvfb with Mesa's software renderer.
namespace {

using namespace pf;

constexpr uint32_t kFrameSize = 8;

// Two passes over one quad: the texture times a colour, then the same added on top.
const char* kTwoPass = R"(
float4x4 worldViewProjection : WORLDVIEWPROJECTION;
float4 colour;
texture diffuse;
sampler2D diffuseSampler = sampler_state {
    Texture = <diffuse>; MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut Vs(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    VsOut o;
    o.position = mul(position, worldViewProjection);
    o.uv = uv;
    return o;
}
float4 Ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(diffuseSampler, uv) * colour; }
technique TwoPass
{
    pass Base { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); }
    pass Add
    {
        VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps();
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
    }
}
)";

struct TexturedVertex {
    float x, y, z, u, v;
};

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

class EffectGl : public test::GlDeviceTest {
protected:
    EffectGl() : GlDeviceTest(kFrameSize) {}
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        if (!Ready())
            return;
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    void TearDown() override
    {
        if (effect_)
            effect_->Release();
        if (texture_)
            texture_->Release();
        GlDeviceTest::TearDown();
    }

    // A 4 by 4 texture of four 2 by 2 blocks: red, green over blue, white.
    void MakeTexture()
    {
        ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t colour = y < 2 ? (x < 2 ? 0xFFFF0000 : 0xFF00FF00) : (x < 2 ? 0xFF0000FF : 0xFFFFFFFF);
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
            }
        texture_->UnlockRect(0);
    }

    IDirect3DTexture9* texture_ = nullptr;
    ID3DXEffect* effect_ = nullptr;
};

TEST_F(EffectGl, TwoPassQuadMatchesItsPictureAndEndPutsTheBlendBack)
{
    MakeTexture();
    ID3DXBuffer* errors = nullptr;
    const HResult hr = D3DXCreateEffect(device_, kTwoPass, uint32_t(std::strlen(kTwoPass)), nullptr, nullptr, 0, nullptr,
                                        &effect_, &errors);
    const std::string log = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors)
        errors->Release();
    ASSERT_EQ(hr, D3D_OK) << log;

    // Row vectors: a quarter of the size, then half a pixel right and down in the last
    // row, so world (-2..2, 2..-2) covers the pixel centres of columns and rows 3 to 6.
    D3DXMATRIX wvp{{{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}, {0.125f, -0.125f, 0.5f, 1}}};
    ASSERT_EQ(effect_->SetMatrix("worldViewProjection", &wvp), D3D_OK);
    const D3DXVECTOR4 colour{0.25f, 0.5f, 1.0f, 1.0f};
    ASSERT_EQ(effect_->SetVector(effect_->GetParameterByName(nullptr, "colour"), &colour), D3D_OK);
    ASSERT_EQ(effect_->SetTexture("diffuse", texture_), D3D_OK);
    ASSERT_EQ(effect_->SetTechnique("TwoPass"), D3D_OK);
    ASSERT_EQ(effect_->ValidateTechnique("TwoPass"), D3D_OK);

    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    const TexturedVertex quad[4] = {{-2, 2, 0, 0, 0}, {2, 2, 0, 1, 0}, {-2, -2, 0, 0, 1}, {2, -2, 0, 1, 1}};
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    uint32_t passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 2u);
    for (uint32_t p = 0; p < passes; ++p) {
        ASSERT_EQ(effect_->BeginPass(p), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
        effect_->EndPass();
    }
    ASSERT_EQ(effect_->End(), D3D_OK);

    // After End the blend is off again and the fixed-function stage draws: this square
    // replaces what is under it.
    const D3DCOLOR grey = 0xFF404040;
    const ScreenVertex square[4] = {{2.5f, 2.5f, 0, 1, grey}, {3.5f, 2.5f, 0, 1, grey}, {2.5f, 4.5f, 0, 1, grey},
                                    {3.5f, 4.5f, 0, 1, grey}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->SetTexture(0, nullptr);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenVertex)), D3D_OK);
    device_->EndScene();

    // Each pass adds the texel times (0.25, 0.5, 1): red comes to 128, the rest saturate.
    const std::map<char, uint32_t> colours = {{'.', 0x000000}, {'r', 0x800000}, {'g', 0x00FF00},
                                              {'b', 0x0000FF}, {'w', 0x80FFFF}, {'d', 0x404040}};
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"........",
                                                                   "........",
                                                                   "........",
                                                                   "...drgg.",
                                                                   "...drgg.",
                                                                   "...bbww.",
                                                                   "...bbww.",
                                                                   "........"},
                                   colours, 1));
}

} // namespace

namespace {

// A pass may set one shader and leave the other stage to the device: a pixel shader
// over pre-transformed vertices, a vertex shader whose colour the fixed stage draws.
const char* kOneStage = R"(
float4 colour;
float4 Ps(float4 diffuse : COLOR0, float2 uv : TEXCOORD0) : COLOR { return diffuse * colour + float4(0, uv.x, 0, 0); }
float4x4 shift;
struct VsOut { float4 position : POSITION; float4 diffuse : COLOR0; };
VsOut Vs(float4 position : POSITION)
{
    VsOut o;
    o.position = mul(position, shift);
    o.diffuse = float4(0, 0, 1, 1);
    return o;
}
technique PixelOnly { pass P { PixelShader = compile ps_2_0 Ps(); } }
technique VertexOnly { pass P { VertexShader = compile vs_1_1 Vs(); } }
)";

struct LitScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

TEST_F(EffectGl, APassWithOneShaderLeavesTheOtherStageToTheDevice)
{
    ID3DXBuffer* errors = nullptr;
    const HResult hr = D3DXCreateEffect(device_, kOneStage, uint32_t(std::strlen(kOneStage)), nullptr, nullptr, 0,
                                        nullptr, &effect_, &errors);
    const std::string log = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors)
        errors->Release();
    ASSERT_EQ(hr, D3D_OK) << log;
    const D3DXVECTOR4 half{0.5f, 0.5f, 0.5f, 1};
    effect_->SetVector("colour", &half);
    // Moves the square of the vertex shader two pixels to the right.
    const D3DXMATRIX shift{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0, 0, 1}}};
    effect_->SetMatrix("shift", &shift);

    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    // Columns 1 and 2, rows 1 and 2, in screen pixels: red halved, the texture
    // coordinate u = 1 in green.
    const LitScreenVertex square[4] = {{0.5f, 0.5f, 0, 1, 0xFFFF0000, 1, 0}, {2.5f, 0.5f, 0, 1, 0xFFFF0000, 1, 0},
                                       {0.5f, 2.5f, 0, 1, 0xFFFF0000, 1, 0}, {2.5f, 2.5f, 0, 1, 0xFFFF0000, 1, 0}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    effect_->SetTechnique("PixelOnly");
    ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(LitScreenVertex)), D3D_OK);
    effect_->EndPass();
    effect_->End();

    // Clip space -0.625..-0.125 by 0.125..-0.375, moved right by a quarter of the
    // width: edges between pixel centres, around columns 4 and 5, rows 4 and 5, in the
    // vertex shader's blue.
    struct Position {
        float x, y, z;
    };
    const Position quad[4] = {{-0.625f, 0.125f, 0.5f}, {-0.125f, 0.125f, 0.5f}, {-0.625f, -0.375f, 0.5f},
                              {-0.125f, -0.375f, 0.5f}};
    device_->SetFVF(D3DFVF_XYZ);
    effect_->SetTechnique("VertexOnly");
    ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Position)), D3D_OK);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();

    const std::map<char, uint32_t> colours = {{'.', 0x000000}, {'y', 0x80FF00}, {'b', 0x0000FF}};
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_), {"........",
                                                                   ".yy.....",
                                                                   ".yy.....",
                                                                   "........",
                                                                   "....bb..",
                                                                   "....bb..",
                                                                   "........",
                                                                   "........"},
                                   colours, 1));
}

} // namespace
