/*
 * Draws a box on a plane with one light, in one test a spot light and in the other a point light,
 * and reads pixels back to see that the shadow maps are filled and used. SavedAndLoaded sends the
 * scene through a file first, so the light and meshes drawn are the loaded ones. Shadows are then
 * enabled on the light record, ClearedMaps prepares the maps, and Frame renders the light's pass
 * before the main pass. The fixture sets the global pipeline and camera and clears them, with the
 * current scene, in TearDown.
 */
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/support/GfxFrames.h"

#include "engine/devices/zoRenderTarget.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoLight.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <gtest/gtest.h>

#include <cstring>

// Shadow maps rendered on OpenGL under Xvfb and the scene drawn with them, read back.
namespace {

using V3 = x::Vector3_<float>;
using nodetest::Translate;

constexpr int kSize = 32;

// The shadow technique writes the light's depth; the lit one compares against it.
constexpr const char* kShadowEffect = R"(
float4x4 place : matWorldViewProj;
float4x4 world : matWorld;
float4x4 shadowMatrix : matLightShadowMap;
texture ShadowTex : texLightShadowMap;
sampler Shadow = sampler_state { Texture = <ShadowTex>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; AddressU = CLAMP; AddressV = CLAMP; };
struct DepthOut { float4 position : POSITION; float2 depth : TEXCOORD0; };
DepthOut DepthVs(float4 position : POSITION)
{
    DepthOut o;
    o.position = mul(position, place);
    o.depth = o.position.zw;
    return o;
}
float4 DepthPs(float2 depth : TEXCOORD0) : COLOR { float d = depth.x / depth.y; return float4(d, d, 0, 1); }
struct LitOut { float4 position : POSITION; float4 light : TEXCOORD0; };
LitOut LitVs(float4 position : POSITION)
{
    LitOut o;
    o.position = mul(position, place);
    o.light = mul(mul(position, world), shadowMatrix);
    return o;
}
float4 LitPs(float4 light : TEXCOORD0) : COLOR
{
    float2 uv = light.xy / light.w * float2(0.5, -0.5) + 0.5;
    float stored = tex2D(Shadow, uv).r;
    float shade = light.z / light.w <= stored + 0.0005 ? 0.8 : 0.2;
    return float4(shade, shade, shade, 1);
}
technique Lit { pass P { CullMode = NONE; ZEnable = TRUE; ZWriteEnable = TRUE; VertexShader = compile vs_2_0 LitVs(); PixelShader = compile ps_2_0 LitPs(); } }
technique Depth < string Type = "Shadow"; > { pass P { CullMode = NONE; ZEnable = TRUE; ZWriteEnable = TRUE; VertexShader = compile vs_2_0 DepthVs(); PixelShader = compile ps_2_0 DepthPs(); } }
)";

// The two pipelines differ in techniqueType: Shadow matches the Type annotation on technique
// Depth, while the default one draws with Lit.
constexpr const char* kPipeline = R"(<Pipeline techniqueType="Default" techniqueLodBias="0" defaultPhaseName="Opaque">
  <Phases><MeshRenderPhase name="Opaque"><Queue><RenderQueue/></Queue></MeshRenderPhase></Phases>
</Pipeline>
)";
constexpr const char* kShadowPipeline = R"(<Pipeline techniqueType="Shadow" techniqueLodBias="0" defaultPhaseName="Shadow">
  <Phases><MeshRenderPhase name="Shadow"><Queue><RenderQueue/></Queue></MeshRenderPhase></Phases>
</Pipeline>
)";

// Writes 32 bytes in the order the vertex format asks for: position at 0, normal at 12, texture
// coordinate at 24. The layout has to stay in step with SetFVF in Box and Plane, and Resize has to
// come first.
void PutVertex(zo::SWMesh& mesh, uint32_t index, const float p[3], const float n[3])
{
    uint8_t* out = mesh.Vertex(index);
    const float uv[2] = {0, 0};
    std::memcpy(out, p, 12);
    std::memcpy(out + 12, n, 12);
    std::memcpy(out + 24, uv, 8);
}

// Makes two triangles for each group of four vertices, where bit 0 of the corner number is one
// direction and bit 1 the other. Quad 1 starts at vertex 4 and gets 4, 5, 6 and 5, 7, 6. The index
// array must already hold 6 entries per quad.
void PutQuads(zo::SWMesh& mesh, uint32_t quads)
{
    for (uint32_t q = 0; q < quads; ++q) {
        const uint16_t b = uint16_t(4 * q);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh.indices[6 * q], quad, sizeof quad);
    }
}

// A cube of half-size 1 about its origin.
x::H<zo::SWMesh> Box()
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL | pf::D3DFVF_TEX1);
    mesh->Resize(36, 24);
    for (uint32_t f = 0; f < 6; ++f) {
        const int axis = int(f / 2);
        for (uint32_t c = 0; c < 4; ++c) {
            float p[3], n[3] = {0, 0, 0};
            // Face 3 has axis 1 and sign +, so its corner 1 is (-1, 1, 1) with normal (0, 1, 0).
            // Opposite faces use the same corner order and so wind opposite ways; the effect's
            // CullMode = NONE draws both.
            p[axis] = n[axis] = f % 2 ? 1.0f : -1.0f;
            p[(axis + 1) % 3] = (c & 1) ? 1.0f : -1.0f;
            p[(axis + 2) % 3] = (c & 2) ? 1.0f : -1.0f;
            PutVertex(*mesh, 4 * f + c, p, n);
        }
    }
    PutQuads(*mesh, 6);
    return mesh;
}

// The ground: y 0, x and z from -10 to 10.
x::H<zo::SWMesh> Plane()
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL | pf::D3DFVF_TEX1);
    mesh->Resize(6, 4);
    for (uint32_t c = 0; c < 4; ++c) {
        const float p[3] = {(c & 1) ? 10.0f : -10.0f, 0, (c & 2) ? 10.0f : -10.0f}, n[3] = {0, 1, 0};
        PutVertex(*mesh, c, p, n);
    }
    PutQuads(*mesh, 1);
    return mesh;
}

class ShadowsOnOpenGL : public test::EffectGlFixture<kSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        if (!Ready())
            return;
        zo::RegisterMeshNodeKinds();
        zo::RegisterLightNodeKind();
        folder_.Write("effects/shadow.fx", kShadowEffect);
        folder_.Write("effects/pipeline.xml", kPipeline);
        folder_.MakeFolder("effects/pipeline");
        folder_.Write("effects/pipeline/shadow pipeline.xml", kShadowPipeline);
        OpenPacks();
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        // From above, looking down with +z up on the screen: x and z from -8 to 8 over the
        // 32 pixels, x to the right.
        x::Matrix4x4 view, projection;
        // Looking straight down, the usual y up would be parallel to the view direction, so z is
        // up. From height 20 the ground is at depth 20 and the box top at 18, both between 1 and
        // 40.
        view.SetLookAt({0, 20, 0}, {0, 0, 0}, {0, 0, 1});
        projection.SetOrthographic(8, 8, 1, 40);
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(view, projection);
        zo::Camera::current->Apply();
    }
    void TearDown() override
    {
        zo::Scene::current = nullptr;
        zo::Camera::current = nullptr;
        zo::SetGlobalPipeline(nullptr);
        EffectGlFixture::TearDown();
    }

    // A plane with a box on it and a light above, lit by its group, saved as a scene file
    // and loaded back.
    x::H<zo::Scene> SavedAndLoaded(int32_t type, const V3& at, const V3& aim)
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, u"effects\\shadow.fx", false, true);
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(effect && effect->GetDefaultTechnique());
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(effect);
        x::H<zo::Scene> scene(new zo::Scene);
        scene->fileName = u"effects\\shadow.sff";
        // The box has half-size 1, so at y = 1 it stands on the ground and its top is at 2.
        struct Part {
            const char16_t* name;
            x::H<zo::SWMesh> mesh;
            float y;
        } parts[] = {{u"ground", Plane(), 0}, {u"box", Box(), 1}};
        for (Part& part : parts) {
            x::H<zo::MeshNode> node(new zo::MeshNode);
            node->name = part.name;
            node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
            node->GetControl()->SetMatrix(Translate(0, part.y, 0));
            x::H<zo::MeshInstance> instance(new zo::MeshInstance);
            x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(part.mesh));
            instance->SetMeshManager(cache.GetPtr());
            instance->SetMaterial(material.GetPtr());
            node->AddInstance(instance.GetPtr());
            scene->GetRoot()->AddChild(node.GetPtr());
            node->SetLightFilter(u"sun");
        }
        x::H<zo::Light> light(new zo::Light);
        light->name = u"sun";
        light->SaveLightParams = true;
        light->light->light.Type = type;
        light->light->light.Attenuation2 = 30;
        light->offsetPos = at;
        light->offsetDir = aim;
        light->type = u"sun";   // a stored light's group
        scene->GetRoot()->AddChild(light.GetPtr());
        zo::SaveSceneFile(scene.GetPtr());
        EXPECT_TRUE(folder_.Exists("effects/shadow.sff"));
        x::H<zo::Scene> loaded = zo::LoadSceneFile(u"effects\\shadow.sff");
        EXPECT_NE(loaded, nullptr);
        return loaded;
    }
    static zo::Light* LightOf(zo::Scene& scene)
    {
        zo::NodeList found;
        scene.FindNodesByName(found, u"sun");
        return found.empty() ? nullptr : x::DynamicCast<zo::Light>(found[0].GetPtr());
    }
    // The maps made ahead and cleared to the far depth (the colour clear value), as the
    // shadow pipeline of the data does before it draws.
    void ClearedMaps(zo::LightInfoExt& record, pf::D3DCOLOR colour)
    {
        record.CreateShadowMaps();
        // The switcher covers the rest of the block. The depth buffer is handled apart from it,
        // set by Apply and put back by hand before the block ends.
        zo::RenderTargetSwitcher switcher(record.GetShadowMap(0));
        record.GetDepthBuffer()->Apply();
        device_->Clear(colour, 1.0f, 0, true, true, false);
        device_->RestoreDepthStencil();
    }
    // The light's shadow pass, then the scene through the main pipeline, read back.
    std::vector<uint32_t> Frame(zo::Scene& scene, zo::Light& light)
    {
        // Update comes first so that a light moved since the last frame is drawn from its new
        // place. The light's pass has to fill its maps before the main pass samples them, and the
        // back buffer is cleared between the two.
        scene.Update();
        device_->BeginScene();
        light.Render();
        device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        pipeline.Clear();
        scene.BuildBatch();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        device_->EndScene();
        return test::ReadBackBuffer(device_->GetInterface());
    }
    // The mean grey (0..255) of the 3 by 3 pixels about the ground's point (x, 0, z).
    static int GreyAt(const std::vector<uint32_t>& frame, float x, float z)
    {
        // Two pixels per unit about the centre (16, 16), with z up: (-2.5, 4) is column 11, row 8.
        // Points must stay a pixel away from the border, as the neighbours are read too. One
        // channel is enough because the shader writes grey.
        const int column = int(16 + 2 * x), row = int(16 - 2 * z);
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += int(frame[size_t((row + dy) * kSize + column + dx)] & 0xFF);
        return sum / 9;
    }
};

TEST_F(ShadowsOnOpenGL, ASpotLightsShadowFallsBehindTheBoxAndMovesWithTheLight)
{
    x::H<zo::Scene> scene = SavedAndLoaded(zo::LightInfoExt::kSpotLight, {6, 6, 0}, {0, 0, 0});
    ASSERT_NE(scene, nullptr);
    zo::Light* light = LightOf(*scene);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->light->light.Type, zo::LightInfoExt::kSpotLight);
    // Shadow settings are the record's own properties, not the light's chunk.
    light->light->SetEnableShadows(true);
    light->light->SetShadowMapSize(64);
    zo::Scene::current = scene;
    ClearedMaps(*light->light, 0xFFFFFFFF);

    // Lit pixels are 0.8 * 255 = 204 and shadowed ones 0.2 * 255 = 51, so the limit of 150 and a
    // gap of 80 leave room for a few mixed pixels.
    constexpr int kMargin = 80;
    // With the light at (6, 6), the ray over the box's far top edge (-1, 2) lands at x = -4.5, so
    // the shadow covers -4.5 to -1 and -2.5 lies inside it. The second case is the mirror image:
    // the spot that was lit must now be dark, so a shadow that stays put fails.
    struct Case {
        float lightX, shadowX;
    } cases[] = {{6, -2.5f}, {-6, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightX);
        light->offsetPos = {c.lightX, 6, 0};
        const std::vector<uint32_t> frame = Frame(*scene, *light);
        ASSERT_EQ(frame.size(), size_t(kSize * kSize));
        const int shadow = GreyAt(frame, c.shadowX, 0), lit = GreyAt(frame, -c.shadowX, 0);
        // Lit ground on the light's side, and beside the shadow.
        EXPECT_GT(lit, 150);
        EXPECT_GT(GreyAt(frame, c.shadowX, 4), 150);
        EXPECT_LT(shadow + kMargin, lit) << "shadow " << shadow << ", lit " << lit;
    }
}

TEST_F(ShadowsOnOpenGL, APointLightWritesTheCellsOfItsAtlas)
{
    x::H<zo::Scene> scene = SavedAndLoaded(zo::LightInfoExt::kPointLight, {0, 4, 0}, {0, 0, 0});
    ASSERT_NE(scene, nullptr);
    zo::Light* light = LightOf(*scene);
    ASSERT_NE(light, nullptr);
    light->light->SetEnableShadows(true);
    light->light->SetShadowMapSize(32);
    zo::Scene::current = scene;
    // Cleared to 0 and not to the far value, so a pixel that is not 0 was written by the shadow
    // pass.
    ClearedMaps(*light->light, 0);
    Frame(*scene, *light);

    zo::RenderTarget* atlas = light->light->GetShadowMap(0);
    ASSERT_NE(atlas, nullptr);
    // Cells of 32 in four columns and two rows; the six faces take three columns and the fourth
    // stays empty.
    ASSERT_EQ(atlas->GetWidth(), 128);
    ASSERT_EQ(atlas->GetHeight(), 64);
    EXPECT_EQ(atlas->GetFormat(), pf::D3DFMT_G16R16);
    // The camera's eye lies inside the light's reach: whole cells of 32.
    EXPECT_EQ(light->light->GetResolutionFactor(), 1.0f);
    auto* texture = static_cast<pf::IDirect3DTexture9*>(atlas->GetTexture());
    pf::IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), pf::D3D_OK);
    const std::vector<uint32_t> pixels = test::ReadTarget(device_->GetInterface(), surface);
    surface->Release();
    ASSERT_EQ(pixels.size(), size_t(128 * 64));
    auto written = [&](int column, int row) {
        int count = 0;
        for (int y = row * 32; y < row * 32 + 32; ++y)
            for (int x = column * 32; x < column * 32 + 32; ++x)
                count += pixels[size_t(y * 128 + x)] != 0;
        return count;
    };
    // +X, -X, +Z and -Z see the ground below their horizon, -Y sees only the ground (and
    // the box), +Y sees nothing.
    struct Cell {
        // The light is 4 above a ground that ends 10 away, so a side face of 90 degrees sees it
        // from slope 1 to slope 0.4: about 10 of its 32 rows, inside the bounds of 8 and 24.
        // Straight down, the face covers only 4 units each way, all ground or box, hence 32 * 32 =
        // 1024.
        const char* face;
        int column, row, least, most;
    } cells[] = {
        {"+X", 0, 0, 32 * 8, 32 * 24}, {"-X", 0, 1, 32 * 8, 32 * 24}, {"+Y", 1, 0, 0, 0},
        {"-Y", 1, 1, 1024, 1024},      {"+Z", 2, 0, 32 * 8, 32 * 24}, {"-Z", 2, 1, 32 * 8, 32 * 24},
    };
    for (const Cell& cell : cells)
        EXPECT_TRUE(written(cell.column, cell.row) >= cell.least && written(cell.column, cell.row) <= cell.most)
            << cell.face << ": " << written(cell.column, cell.row);
    // Nothing outside the six cells.
    EXPECT_EQ(written(3, 0) + written(3, 1), 0);
}

} // namespace
