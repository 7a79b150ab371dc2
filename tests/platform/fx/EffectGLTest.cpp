#include "platform/fx/pfEffect.h"
#include "tests/support/GfxFrames.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

// An HLSL effect drawn by the OpenGL backend under Xvfb with Mesa's software renderer.
// SDL's X11 video opens a session-bus connection whose read buffer libdbus keeps until
// the process ends; that one is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace pf;

constexpr uint32_t kSize = 8;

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

class EffectGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr) << SDL_GetError();
        window_ = SDL_CreateWindow("fx test", 0, 0, int(kSize), int(kSize), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = kSize;
        parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window_;
        parameters.Windowed = 1;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &device_),
                  D3D_OK);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    void TearDown() override
    {
        if (effect_)
            effect_->Release();
        if (texture_)
            texture_->Release();
        if (device_) {
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (window_)
            SDL_DestroyWindow(window_);
        if (d3d_)
            d3d_->Release();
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

    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    SDL_Window* window_ = nullptr;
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
