#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhase.h"
#include "platform/os/pfFiles.h"
#include "tests/support/EngineGl.h"
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

// The shipped pipeline drawing made-up scenes on OpenGL under Xvfb, read back by pixels:
// an opaque and a transparent textured quad lit by one light, and two quads through the
// lighting phase under two lights.
namespace {

constexpr int kFrameSize = 8;

// Both quads: the texture times the first directional light's colour. The transparent
// one asks for alpha blending, which routes it to the transparent phase.
constexpr const char* kQuad = R"(
float4x4 place : matWorldViewProj;
float4 lightColour[1] : vecLightDirectDiffuse;
texture Tex;
sampler Picture = sampler_state { Texture = <Tex>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; };
struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; };
Out Vs(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    Out o;
    o.position = mul(position, place);
    o.uv = uv;
    return o;
}
float4 Ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(Picture, uv) * lightColour[0]; }
)";
constexpr const char* kOpaque = R"(
technique Lit { pass P { CullMode = NONE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";
constexpr const char* kTransparent = R"(
technique Glass < bool alphaBlend = true; >
{
    pass P
    {
        CullMode = NONE; ZWriteEnable = FALSE;
        AlphaBlendEnable = TRUE; SrcBlend = SRCALPHA; DestBlend = INVSRCALPHA;
        VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps();
    }
}
)";

// A quad given in clip space (the camera is the identity) with its own texture; it
// draws itself as a mesh would: world set, per-object parameters applied, committed.
class TexturedQuad : public zo::RenderQueueElement {
public:
    struct Vertex {
        float x, y, z, u, v;
    };
    TexturedQuad(zo::Material* material, pf::IDirect3DTexture9* texture, float left, float top, float right,
                 float bottom, float z)
        : material_(material), texture_(texture)
    {
        vertices_[0] = {left, top, z, 0, 0};
        vertices_[1] = {right, top, z, 1, 0};
        vertices_[2] = {left, bottom, z, 0, 1};
        vertices_[3] = {right, bottom, z, 1, 1};
    }
    zo::Material* GetMaterial() override { return material_.GetPtr(); }
    x::Vector3_<float> GetPosition() override { return {0, 0, vertices_[0].z}; }
    void Render() override
    {
        zo::GfxDevice* device = zo::GetGfxDevice();
        zo::Effect* effect = GetEffect();
        device->state.world = x::Matrix4x4::Identity;
        for (const auto& p : effect->GetParameters())
            if (p->GetScope() == zo::EffectParamScope::Instance)
                p->Apply();
        effect->SetTexture(effect->GetInterface()->GetParameterByName(nullptr, "Tex"), texture_);
        effect->CommitChanges();
        device->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_TEX1);
        device->DrawPrimitiveUP(pf::D3DPT_TRIANGLESTRIP, 2, vertices_, sizeof(Vertex));
    }

private:
    x::H<zo::Material> material_;
    pf::IDirect3DTexture9* texture_;
    Vertex vertices_[4];
};

class PipelineOnOpenGL : public test::EffectGlFixture<kFrameSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        if (!Ready())
            return;
        folder_.MakeFolder("effects/pipeline");
        const char* source = std::getenv("VK_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        for (const char* file : {"effects/pipeline/pipeline.xml", "effects/pipeline/farthest first.fx"}) {
            std::ifstream in(std::string(source) + "/data/" + file, std::ios::binary);
            folder_.Write(file, std::string(std::istreambuf_iterator<char>(in), {}));
        }
        folder_.Write("effects/opaque.fx", std::string(kQuad) + kOpaque);
        folder_.Write("effects/transparent.fx", std::string(kQuad) + kTransparent);
        OpenPacks();
    }
    void TearDown() override
    {
        quads_.clear();
        zo::SetGlobalPipeline(nullptr);
        for (pf::IDirect3DTexture9* texture : textures_)
            texture->Release();
        EffectGlFixture::TearDown();
    }

    // A texture of two columns: left and right texel as 0xAARRGGBB.
    pf::IDirect3DTexture9* MakeTexture(uint32_t left, uint32_t right)
    {
        pf::IDirect3DTexture9* made = nullptr;
        EXPECT_EQ(device_->GetInterface()->CreateTexture(2, 2, 1, 0, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, &made,
                                                         nullptr),
                  pf::D3D_OK);
        pf::D3DLOCKED_RECT locked{};
        EXPECT_EQ(made->LockRect(0, &locked, nullptr, 0), pf::D3D_OK);
        for (int y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            row[0] = left;
            row[1] = right;
        }
        made->UnlockRect(0);
        textures_.push_back(made);
        return made;
    }
    zo::Material* MakeMaterial(const std::u16string& effectName)
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, effectName, false, true);
        EXPECT_TRUE(effect && effect->GetDefaultTechnique());
        materials_.emplace_back(new zo::Material(effect));
        return materials_.back().GetPtr();
    }

    std::vector<pf::IDirect3DTexture9*> textures_;
    std::vector<x::H<zo::Material>> materials_;
    std::vector<x::H<TexturedQuad>> quads_;
};

// A post-process pass: the frame so far copied into a texture of the back buffer's size,
// then drawn over the whole screen with its colours inverted.
constexpr const char* kInvert = R"(
texture texScene;
sampler Scene = sampler_state { Texture = <texScene>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE;
                                AddressU = CLAMP; AddressV = CLAMP; };
struct Quad { float4 position : POSITION; float2 uv : TEXCOORD0; };
Quad VsQuad(float4 position : POSITION, float2 uv : TEXCOORD0) { Quad o; o.position = position; o.uv = uv; return o; }
float4 PsInvert(float2 uv : TEXCOORD0) : COLOR { return float4(1 - tex2D(Scene, uv).rgb, 1); }
technique Invert < string Script = "RenderColorTarget=texScene; RenderColorTarget=; StretchRect=texScene; Pass=P0;"; >
{
    pass P0
    {
        CullMode = NONE; ZEnable = FALSE; AlphaBlendEnable = FALSE;
        VertexShader = compile vs_2_0 VsQuad(); PixelShader = compile ps_2_0 PsInvert();
    }
}
)";

class PipelineFrames : public PipelineOnOpenGL {
protected:
    // The scene through the pipeline file, read back: the opaque quad on columns 0-5 and
    // rows 0-3 (white, then red texels), the glass on columns 4-7 and rows 2-5, nearer,
    // white at half alpha; both lit by one light of colour (1, 0.5, 0.5).
    std::vector<uint32_t> Frame(const std::u16string& pipelineFile)
    {
        // The pipeline exists before the effects load: only then is an alpha-blended
        // technique one of the transparent order.
        zo::SetGlobalPipeline(zo::LoadPipeline(pipelineFile));
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        zo::Material* opaque = MakeMaterial(u"effects\\opaque.fx");
        zo::Material* glass = MakeMaterial(u"effects\\transparent.fx");
        device_->state.view = x::Matrix4x4::Identity;
        device_->state.projection = x::Matrix4x4::Identity;
        // Edges half a pixel outside the pixel centres they cover.
        quads_.emplace_back(new TexturedQuad(opaque, MakeTexture(0xFFFFFFFF, 0xFFFF0000), -1.125f, 1.125f, 0.375f,
                                             0.125f, 0.5f));
        quads_.emplace_back(new TexturedQuad(glass, MakeTexture(0x80FFFFFF, 0x80FFFFFF), -0.125f, 0.625f, 0.875f,
                                             -0.375f, 0.25f));
        test::FakeLight light;
        light.info.light.Type = 3;
        light.info.light.Direction = {0, 0, 1};
        light.info.light.Diffuse = {1, 0.5f, 0.5f, 1};

        device_->BeginScene();
        device_->Clear(0xFF0000FF, 1.0f, 0, true, true, true);
        pipeline.Clear();
        pipeline.AddLight(&light);
        // The glass is handed over first: the phases, not the scene, decide the order.
        pipeline.Add(quads_[1].GetPtr());
        pipeline.Add(quads_[0].GetPtr());
        EXPECT_EQ(pipeline.FindPhase(u"Transparent")->GetQueue()->GetElements().size(), 1u);
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        device_->EndScene();
        return test::ReadBackBuffer(device_->GetInterface());
    }
};

const std::vector<std::string> kScene = {
    "wwwrrr..", "wwwrrr..", "wwwrppgg", "wwwrppgg", "....gggg", "....gggg", "........", "........",
};

TEST_F(PipelineFrames, TheDefaultPipelineDrawsTheOpaqueQuadThenBlendsTheTransparentOneOverIt)
{
    // Lit white; lit red; the half-transparent lit white over red and over the blue
    // background.
    EXPECT_TRUE(test::FrameMatches(Frame(u"effects\\pipeline\\pipeline.xml"), kScene,
                                   {{'w', 0xFF8080}, {'r', 0xFF0000}, {'p', 0xFF4040}, {'g', 0x8040C0},
                                    {'.', 0x0000FF}},
                                   3));
}

TEST_F(PipelineFrames, APostProcessPhaseAfterTheDefaultOnesCopiesTheFrameAndDrawsItInverted)
{
    const std::vector<uint8_t> bytes = folder_.Read("effects/pipeline/pipeline.xml");
    const std::string shipped(bytes.begin(), bytes.end());
    const size_t end = shipped.rfind("</Phases>");
    ASSERT_NE(end, std::string::npos);
    folder_.Write("effects/pipeline/post.xml",
                  shipped.substr(0, end) +
                      "<PostprocessPhase name=\"Post\"><Material><Material effect=\"effects\\invert.fx\"/></Material>"
                      "</PostprocessPhase>\n" +
                      shipped.substr(end));
    folder_.Write("effects/invert.fx", kInvert);
    EXPECT_TRUE(test::FrameMatches(Frame(u"effects\\pipeline\\post.xml"), kScene,
                                   {{'w', 0x007F7F}, {'r', 0x00FFFF}, {'p', 0x00BFBF}, {'g', 0x7FBF3F},
                                    {'.', 0xFFFF00}},
                                   3));
}

// Drawn through the shipped lighting phase: its technique names the phase.
constexpr const char* kLit = R"(
technique Lit < string renderPhase = "Lighting"; >
{ pass P { CullMode = NONE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

// A quad with a world box, so that a light's box can reach it or not.
class BoxedQuad : public TexturedQuad {
public:
    using TexturedQuad::TexturedQuad;
    x::Box_<float> GetBounds() override { return bounds; }
    x::Box_<float> bounds;
};

TEST_F(PipelineOnOpenGL, TheLightingPhaseAddsEachFurtherLightOnlyWhereItsBoxReaches)
{
    folder_.Write("effects/lit.fx", std::string(kQuad) + kLit);
    zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline\\pipeline.xml"));
    zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
    zo::Material* lit = MakeMaterial(u"effects\\lit.fx");
    device_->state.view = x::Matrix4x4::Identity;
    device_->state.projection = x::Matrix4x4::Identity;
    pf::IDirect3DTexture9* white = MakeTexture(0xFFFFFFFF, 0xFFFFFFFF);
    // Columns 0-3 and 4-7 over every row, edges half a pixel outside the centres.
    x::H<BoxedQuad> left(new BoxedQuad(lit, white, -1.125f, 1.125f, -0.125f, -0.875f, 0.5f));
    x::H<BoxedQuad> right(new BoxedQuad(lit, white, -0.125f, 1.125f, 0.875f, -0.875f, 0.5f));
    left->bounds = {{-1, -1, 0}, {-0.2f, 1, 1}};
    right->bounds = {{0, -1, 0}, {1, 1, 1}};
    // Red everywhere (the first light has no box test); green only where its box reaches.
    test::FakeLight red, green;
    for (test::FakeLight* light : {&red, &green}) {
        light->info.light.Type = 3;
        light->info.light.Direction = {0, 0, 1};
    }
    red.info.light.Diffuse = {1, 0, 0, 1};
    green.info.light.Diffuse = {0, 1, 0, 1};
    red.bounds = {{-10, -10, -10}, {10, 10, 10}};
    green.bounds = {{0.5f, -1, 0}, {2, 1, 1}};

    device_->BeginScene();
    device_->Clear(0xFF0000FF, 1.0f, 0, true, true, true);
    pipeline.Clear();
    pipeline.AddLight(&red);
    pipeline.AddLight(&green);
    pipeline.Add(left.GetPtr());
    pipeline.Add(right.GetPtr());
    EXPECT_EQ(pipeline.FindPhase(u"Lighting")->GetQueue()->GetElements().size(), 2u);
    pipeline.Sort();
    pipeline.Render();
    pipeline.Clear();
    device_->EndScene();
    const std::vector<std::string> picture(8, "rrrryyyy");
    EXPECT_TRUE(test::FrameMatches(test::ReadBackBuffer(device_->GetInterface()), picture,
                                   {{'r', 0xFF0000}, {'y', 0xFFFF00}}, 3));
}

} // namespace
