// The texture effects binder: its target and grid, the read-back sums and the choice of
// a group, then a scene bound on OpenGL under Xvfb and read back as the command reads it.
#include "DeviceFixture.h"
#include "tests/engine/frame/FrameTestSupport.h"
#include "tests/engine/render/EffectGlFixture.h"

#include "base/xObjectXml.h"
#include "base/xStr.h"
#include "engine/console/zoExtendedEffects.h"
#include "engine/devices/zoSeasonAndDayTextureManager.h"
#include "engine/devices/zoTexture.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using zo::utilbind::ChannelSums;
using zo::utilbind::Region;
using zo::utilbind::Regions;

// Turns the outcome of an action into text for comparison. Exceptions of other types than
// x::Exception pass through and fail the test on their own.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const x::Exception& e) {
        return x::ToNarrow(e.GetText());
    }
    return "no error";
}

class TextureEffectRegions : public test::DeviceFixture {};

TEST_F(TextureEffectRegions, NeedTheDeviceAndATargetHalfAsTallAsTheBackBufferIsWide)
{
    // This must come before MakeAll: no device exists yet, and the constructor has to throw.
    EXPECT_EQ(ErrorOf([] { Regions regions; }), "zo::gfx_device not initialized");
    MakeAll();
    Regions regions;
    EXPECT_EQ(regions.GetWidth(), 960);
    EXPECT_EQ(regions.GetHeight(), 480);
    // Only whole cells count: 960 / 50 gives 19 columns and 480 / 50 gives 9 rows, leaving strips
    // of 10 and 30 pixels uncovered.
    ASSERT_EQ(regions.GetRegions().size(), 19u * 9u);
    const Region& last = regions.GetRegions().back();
    // The last cell is column 18 of row 8, so it starts at 18 * 50 = 900 and 8 * 50 = 400.
    EXPECT_EQ(std::vector<int32_t>({last.x, last.y, last.width, last.height}), std::vector<int32_t>({900, 400, 50, 50}));
    EXPECT_EQ(regions.GetRegions()[19].y, 50);   // row by row
    EXPECT_EQ(last.flags, 0u);
    EXPECT_EQ(last.weight, 1.0f);
    // Red, green and blue each have a mask and the shift that brings it down to the low byte. The
    // fourth channel has mask 0 and so can never add to a sum, though it still owns a texture.
    const uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0}, shifts[4] = {16, 8, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(regions.GetChannels()[i].mask, masks[i]);
        EXPECT_EQ(regions.GetChannels()[i].shift, shifts[i]);
        EXPECT_NE(regions.GetChannels()[i].texture->GetInterface(), nullptr);
    }

    struct Case {
        int32_t width, height, cell;
        size_t count;
    };
    // 120 by 60 holds two columns and one row of 50; 49 is too narrow for one column; a cell size
    // of 0 gives an empty grid; 100 by 100 in cells of 25 gives 4 * 4 = 16.
    for (const Case& c : {Case{120, 60, 50, 2}, Case{49, 100, 50, 0}, Case{200, 100, 0, 0}, Case{100, 100, 25, 16}}) {
        // Build replaces the grid: the first case reports 2 cells although the constructor had
        // already made 171.
        regions.Build(c.width, c.height, c.cell);
        EXPECT_EQ(regions.GetRegions().size(), c.count) << c.width << "x" << c.height << " by " << c.cell;
    }

    for (const auto& [call, text] : {std::pair{"CreateRenderTarget", "Create render target failed"},
                                     std::pair{"CreateOffscreenPlainSurface", "Create offscreen surface failed"}}) {
        // One creation call is made to fail at a time, and the failure is erased afterwards so
        // that the second case gets past the render target and reaches the offscreen surface.
        script->failures[call] = pf::D3DERR_OUTOFVIDEOMEMORY;
        EXPECT_EQ(ErrorOf([] { Regions failed; }), text);
        script->failures.erase(call);
    }
}

TEST(TextureEffectPixels, ArgbGivesEachChannelOverTwoHundredFiftyFive)
{
    // The bytes from the top are alpha 0x80 = 128, red 0xFF, green 0x33 = 51 and blue 0, while the
    // colour takes red first and alpha last.
    const x::Color4_<float> colour = zo::utilbind::ColorFromArgb(0x80FF3300);
    EXPECT_EQ(colour, x::Color4_<float>(1.0f, 51.0f / 255.0f, 0.0f, 128.0f / 255.0f));
}

TEST(TextureEffectPixels, SumsSkipEmptyPixelsAndStayInsideTheSurface)
{
    // Three by two pixels, stored blue, green, red, alpha, in rows of 16 bytes.
    uint8_t bits[2 * 16] = {};
    // Copying the word on a little-endian machine stores blue first and alpha last. A row holds
    // three pixels, 12 bytes, but is 16 bytes long, so rows must be stepped by the pitch and not
    // by the width.
    auto put = [&](int x, int y, uint32_t argb) { std::memcpy(&bits[y * 16 + x * 4], &argb, 4); };
    put(0, 0, 0xFF102030);
    put(1, 0, 0xFF000000);   // alpha alone still counts, for nothing
    // Alpha 0 does not make a pixel empty: its 1, 2 and 3 appear in the expected sums.
    put(2, 0, 0x00010203);
    put(0, 1, 0x00FFFFFF);
    zo::utilbind::Channels channels;
    const uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0}, shifts[4] = {16, 8, 0, 0};
    for (size_t i = 0; i < 4; ++i)
        channels[i].mask = masks[i], channels[i].shift = shifts[i];
    // The region reaches past the surface on every side.
    const ChannelSums sums = zo::utilbind::SumPixels(bits, 16, 3, 2, Region{-1, -1, 10, 10}, channels);
    // Red is 16 + 1 + 255 = 272, green 32 + 2 + 255 = 289 and blue 48 + 3 + 255 = 306. The region
    // is clipped to the three by two pixels, and the fourth sum stays 0 because its mask is 0.
    EXPECT_EQ(sums, (ChannelSums{0x10 + 0x01 + 0xFF, 0x20 + 0x02 + 0xFF, 0x30 + 0x03 + 0xFF, 0}));
    // One column wide from x = 1, the region holds the black pixel and an empty one. The coloured
    // neighbours at x = 0 and x = 2 must not leak in.
    EXPECT_EQ(zo::utilbind::SumPixels(bits, 16, 3, 2, Region{1, 0, 1, 2}, channels), (ChannelSums{0, 0, 0, 0}));
}

TEST(TextureEffectPixels, TheLargestSumChoosesWithRedLastAndNothingForAllZero)
{
    struct Case {
        ChannelSums sums;
        int32_t chosen;
    };
    // A tie goes to the lower index: 5, 6, 6 picks 1 and 5, 5 picks 0. The fourth sum can win as
    // well, as in 1, 1, 1, 2, and -1 means that no sum was above zero.
    for (const Case& c : {Case{{0, 0, 0, 0}, -1}, Case{{5, 0, 0, 0}, 0}, Case{{5, 6, 0, 0}, 1}, Case{{5, 6, 6, 0}, 1},
                          Case{{5, 5, 0, 0}, 0}, Case{{0, 0, 1, 0}, 2}, Case{{1, 1, 1, 2}, 3}, Case{{3, 3, 3, 0}, 0}})
        EXPECT_EQ(zo::utilbind::ChooseChannel(c.sums), c.chosen)
            << c.sums[0] << " " << c.sums[1] << " " << c.sums[2] << " " << c.sums[3];
}

// A part drawn in its own texture space: uv (0, 0) at the target's top left. Texture A
// shows left of u = 0.5, B to the right above v = 0.5, C below it.
constexpr const char* kBindEffect = R"(
texture TexA;
texture TexB;
texture TexC;
sampler A = sampler_state { Texture = <TexA>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; };
sampler B = sampler_state { Texture = <TexB>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; };
sampler C = sampler_state { Texture = <TexC>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; };
struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; };
Out Vs(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    Out o;
    // Half a pixel of the 200 by 100 target left and up, so that cell edges fall on pixel
    // borders.
    o.position = float4(uv.x * 2 - 1 - 1.0 / 200, 1 - uv.y * 2 + 1.0 / 100, 0.5, 1);
    o.uv = uv;
    return o;
}
float4 Ps(float2 uv : TEXCOORD0) : COLOR
{
    float left = step(uv.x, 0.5), top = step(uv.y, 0.5);
    return tex2D(A, uv) * left + (1 - left) * (tex2D(B, uv) * top + tex2D(C, uv) * (1 - top));
}
float4 Black() : COLOR { return float4(0, 0, 0, 1); }
technique Plain { pass P { CullMode = NONE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Black(); } }
technique RenderTextureEffects < int complexity = 1; >
{ pass P { CullMode = NONE; ZEnable = FALSE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

// Compiles and draws, but has no RenderTextureEffects technique, which makes it the case that the
// binder has to pass over.
constexpr const char* kPlainEffect = R"(
float4 Vs(float4 position : POSITION) : POSITION { return position; }
float4 Ps() : COLOR { return float4(1, 1, 1, 1); }
technique Only { pass P { VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

// Two quads in texture space: the left half, and the top of the right half.
x::H<zo::SWMesh> TextureSpaceQuads()
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    // A vertex is a position of 12 bytes followed by one uv pair of 8 bytes, which is the layout
    // the copies below rely on.
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_TEX1);
    // Two quads take 2 * 6 = 12 indices and 2 * 4 = 8 vertices.
    mesh->Resize(12, 8);
    const float quads[2][4] = {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 0.5f}};   // u0, v0, u1, v1
    for (uint32_t q = 0; q < 2; ++q) {
        for (uint32_t c = 0; c < 4; ++c) {
            // The position can stay zero for all vertices because the vertex shader of the bind
            // effect places them by uv alone.
            const float p[3] = {0, 0, 0};
            // Bit 0 of the corner number picks the right edge and bit 1 the bottom one. Corner 3
            // of the second quad therefore gets u1 = 1 and v1 = 0.5.
            const float uv[2] = {quads[q][(c & 1) ? 2 : 0], quads[q][(c & 2) ? 3 : 1]};
            uint8_t* v = mesh->Vertex(4 * q + c);
            std::memcpy(v, p, 12);
            std::memcpy(v + 12, uv, 8);
        }
        const uint16_t b = uint16_t(4 * q);
        // Two triangles share the edge between corners 1 and 2; for the second quad, with b = 4,
        // the indices are 4, 5, 6 and 5, 7, 6.
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh->indices[6 * q], quad, sizeof quad);
    }
    return mesh;
}

// Puts two effects and a small set of season textures on disk and loads a texture manager over
// them, so that a scene can be bound and drawn on a real OpenGL device. The back buffer width of
// 200 leads to a target of 200 by 100.
class TextureEffectsOnOpenGL : public test::EffectGlFixture<200> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        // Without a usable device the rest is left out, and manager_ stays empty.
        if (!Ready())
            return;
        folder_.Write("effects/bind.fx", kBindEffect);
        folder_.Write("effects/plain.fx", kPlainEffect);
        for (const char* made : {"textures", "textures/default", "textures/winter", "other"})
            folder_.MakeFolder(made);
        for (const char* file : {"textures/default/a.xml", "textures/winter/a.xml", "textures/default/b.xml",
                                 "textures/winter/b.xml", "other/c.xml"})
            folder_.Write(file, "<control/>");
        folder_.Write("manager.xml",
                      "<SeasonAndDayTextureManager Seasons=\"'winter' 'summer' \" DayParts=\"'day' \" "
                      "DefaultFolder='default'/>");
        OpenPacks();
        x::H<x::ManipulatedObject> object = x::LoadObject(u"manager.xml");
        manager_ = dynamic_cast<zo::SeasonAndDayTextureManager*>(object.GetPtr());
        ASSERT_TRUE(manager_);
        // Just the textures folder is scanned. The test relies on that: a and b get the season
        // indices 0 and 1, while other\c.xml lies outside and gets -1.
        manager_->Scan(u"textures\\");
    }
    void TearDown() override
    {
        // The scene, the manager and the texture index are globals or hold engine objects, so they
        // are let go before the base class takes its own state down.
        zo::Scene::current = nullptr;
        manager_.Reset();
        zo::SetTextureIndex(0);
        EffectGlFixture::TearDown();
    }
    // A texture that fails to load is reported here but still returned, so the caller may go on
    // with a null pointer.
    x::H<zo::Texture> Texture(const std::u16string& name)
    {
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, name, false, true);
        EXPECT_TRUE(texture) << x::ToNarrow(name);
        return texture;
    }
    // Each call makes its own material and mesh, so textures set on one instance's material do not
    // show up on another's.
    x::H<zo::MeshInstance> Instance(const std::u16string& effectName)
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, effectName, false, true);
        // Checking the default technique as well tells an effect that loaded without a usable
        // technique from one that is ready to draw.
        EXPECT_TRUE(effect && effect->GetDefaultTechnique()) << x::ToNarrow(effectName);
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(effect);
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMesh(TextureSpaceQuads().GetPtr());
        instance->SetMaterial(material.GetPtr());
        return instance;
    }

    x::H<zo::SeasonAndDayTextureManager> manager_;
};

TEST_F(TextureEffectsOnOpenGL, EachCellTakesTheTexturesOfTheColourThatCoversIt)
{
    const x::H<zo::Texture> a = Texture(u"textures\\winter\\a.xml"), b = Texture(u"textures\\default\\b.xml");
    const x::H<zo::Texture> c = Texture(u"other\\c.xml");
    // These are preconditions. The cells below are told apart by season 0 and 1, so a different
    // scan order would make the later comparisons meaningless.
    ASSERT_EQ(zo::FindSeasonTextureIndex(a.GetPtr()), 0);
    ASSERT_EQ(zo::FindSeasonTextureIndex(b.GetPtr()), 1);
    ASSERT_EQ(zo::FindSeasonTextureIndex(c.GetPtr()), -1);

    x::H<zo::MeshInstance> bound = Instance(u"effects\\bind.fx");
    zo::Material& material = *bound->GetMaterial();
    // Given in another order than the effect's: the groups follow the effect's.
    material.SetTexture(u"TexC", c.GetPtr());
    material.SetTexture(u"TexB", b.GetPtr());
    material.SetTexture(u"TexA", a.GetPtr());
    x::H<zo::MeshInstance> plain = Instance(u"effects\\plain.fx");
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->AddInstance(bound.GetPtr());
    node->AddInstance(plain.GetPtr());
    x::H<zo::Scene> scene(new zo::Scene);
    scene->GetRoot()->AddChild(node.GetPtr());

    zo::Effect& effect = *material.GetEffect();
    zo::EffectTechnique* technique = effect.GetCurrentTechnique();
    // GetRenderTarget adds a reference to the surface it returns, which is why both before and
    // after are released further down.
    pf::IDirect3DSurface9* before = nullptr;
    ASSERT_EQ(D3D()->GetRenderTarget(0, &before), pf::D3D_OK);
    x::Matrix4x4 view;
    // The 7 is a marker that an identity matrix would not contain, so it shows whether the view
    // matrix was really put back.
    view.m[3][0] = 7;
    device_->state.SetViewMatrix(view);
    // Kept as a copy, because the binder may change the state's own matrix while it draws.
    const x::Matrix4x4 projection = device_->state.projection;

    zo::BindExtendedEffects(*scene);

    // The target is 200 by 100 in cells of 50: A's red covers columns 0 and 1, B's green
    // the top of columns 2 and 3, and nothing was drawn below those.
    struct Cell {
        float u0, v0;
        const zo::Texture* texture;
        int32_t season;
    };
    const Cell expected[] = {{0, 0, a.GetPtr(), 0},    {0.25f, 0, a.GetPtr(), 0}, {0.5f, 0, b.GetPtr(), 1},
                             {0.75f, 0, b.GetPtr(), 1}, {0, 0.5f, a.GetPtr(), 0}, {0.25f, 0.5f, a.GetPtr(), 0}};
    // Four columns by two rows make eight cells, of which A covers four and B two. C would show in
    // the remaining two, but the mesh has no quad there, so no cell is made for them.
    ASSERT_EQ(bound->textureCells.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const zo::MeshInstance::TextureCell& cell = bound->textureCells[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(cell.min, x::Vector2_<float>(expected[i].u0, expected[i].v0));
        // A cell spans 50 / 200 = 0.25 in u and 50 / 100 = 0.5 in v.
        EXPECT_EQ(cell.max, x::Vector2_<float>(expected[i].u0 + 0.25f, expected[i].v0 + 0.5f));
        ASSERT_EQ(cell.textures.size(), 1u);
        EXPECT_EQ(cell.textures[0].GetPtr(), static_cast<const zo::BaseTexture*>(expected[i].texture));
        EXPECT_EQ(cell.seasonIndices, std::vector<int32_t>{expected[i].season});
    }
    // An effect without the technique is logged (in red) and, with under three, left unbound.
    EXPECT_TRUE(plain->textureCells.empty());
    EXPECT_NE(frametest::ReadLog((*program_)->runLog)
                  .find("Can't find technique 'RenderTextureEffects' for effect 'effects\\plain.fx'"),
              std::string::npos);

    // The frame's target, matrices and the part's own technique come back.
    pf::IDirect3DSurface9* after = nullptr;
    ASSERT_EQ(D3D()->GetRenderTarget(0, &after), pf::D3D_OK);
    // Both references are still held here, so equal pointers do mean the same surface and not a
    // reused address.
    EXPECT_EQ(after, before);
    after->Release();
    before->Release();
    EXPECT_EQ(device_->state.view.m[3][0], 7.0f);
    EXPECT_EQ(device_->state.projection.m[0][0], projection.m[0][0]);
    EXPECT_EQ(effect.GetCurrentTechnique(), technique);

    // Bound again: the cells are replaced, not added to.
    zo::BindExtendedEffects(*scene);
    // Six again; appending to the earlier cells would give twelve.
    EXPECT_EQ(bound->textureCells.size(), std::size(expected));
}

} // namespace
