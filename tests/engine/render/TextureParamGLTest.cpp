/*
 * Draws coloured walls into a cube map through an effect's dynamic texture parameter and compares
 * each face with the wall it should show. Rendering the parameter runs the pipeline named in the
 * effect, which has the current scene build its batch; WallsScene then adds the Walls element, and
 * that draws itself with the walls effect. The scene has to be registered and the parameter
 * prepared before it is rendered.
 */
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectDynamicTextureParam.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "platform/os/pfFiles.h"
#include "tests/support/EngineGl.h"
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/RecordingSceneServices.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

// A cube texture rendered in scene mode on the OpenGL device under Xvfb: the scene is a
// box of six coloured walls around the eye, each face of the cube is read back.
namespace {

// Has to match the AbsoluteSize of 8 by 8 in kCube, or the pixel count check on each face fails.
constexpr int kSize = 8;

// Colours pass through both shaders unlit, so a pixel read back can be compared with the wall's
// vertex colour.
constexpr const char* kWalls = R"(
float4x4 place : matWorldViewProj;
struct Out { float4 position : POSITION; float4 colour : COLOR0; };
Out Vs(float4 position : POSITION, float4 colour : COLOR0) { Out o; o.position = mul(position, place); o.colour = colour; return o; }
float4 Ps(float4 colour : COLOR0) : COLOR { return colour; }
technique T { pass P { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

// The pass is empty because nothing is drawn with this effect; it is loaded for its texture
// parameter alone. The Pipeline path names the file that SetUp writes.
constexpr const char* kCube = R"(
textureCUBE env < string Pipeline = "effects\\\\pipeline\\\\cube.xml"; string Camera = "Cubemap"; float2 AbsoluteSize = {8, 8}; >;
technique T { pass P { } }
)";

// The wall each cube face looks at, in the cube's face order.
constexpr uint32_t kFaceColours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

// A box of half-size 1 around the origin, one colour a wall.
class Walls : public zo::RenderQueueElement {
public:
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };

    explicit Walls(zo::Material* material) : material_(material)
    {
        for (int face = 0; face < 6; ++face) {
            // Faces come in pairs per axis, positive side first: face 3 gives axis 1 and side -1,
            // the wall at y = -1.
            const int axis = face / 2;
            const float side = face % 2 ? -1.0f : 1.0f;
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3];
                p[axis] = side;
                // The other two axes span the wall; for axis 2 they wrap round to 0 and 1, that is
                // x and y.
                p[(axis + 1) % 3] = c[0];
                p[(axis + 2) % 3] = c[1];
                vertices_.push_back({p[0], p[1], p[2], 0xFF000000u | kFaceColours[face]});
            }
        }
    }
    zo::Material* GetMaterial() override { return material_.GetPtr(); }
    void Render() override
    {
        zo::GfxDevice* device = zo::GetGfxDevice();
        pf::IDirect3DDevice9* d3d = device->GetInterface();
        // Both sides of an axis use the same corner order, so opposite walls are wound opposite
        // ways as seen from inside; with culling on, some would vanish.
        d3d->SetRenderState(pf::D3DRS_CULLMODE, pf::D3DCULL_NONE);
        // From inside the box each line of sight meets one wall, so no depth test is needed.
        d3d->SetRenderState(pf::D3DRS_ZENABLE, 0);
        zo::Effect* effect = material_->GetEffect();
        // Sets the effect's values, the matrix among them, for the view being drawn. The commit
        // has to follow, as values changed during an active pass reach the shaders only then.
        for (const auto* list : {&effect->GetParameters(), &effect->GetEffectParameters()})
            for (const auto& p : *list)
                p->Apply();
        effect->CommitChanges();
        device->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(pf::D3DPT_TRIANGLELIST, uint32_t(vertices_.size() / 3), vertices_.data(), sizeof(Vertex));
    }

private:
    x::H<zo::Material> material_;
    std::vector<Vertex> vertices_;
};

class WallsScene : public zo::CurrentScene {
public:
    // Keeps a bare pointer, so the walls have to outlive the scene; the fixture's walls_ does.
    explicit WallsScene(Walls* walls) : walls_(walls) { zo::SetCurrentScene(this); }
    ~WallsScene() override { zo::SetCurrentScene(nullptr); }
    void BuildBatch() override { zo::GetGlobalPipeline()->Add(walls_); }

private:
    Walls* walls_;
};

class DynamicTextureOnOpenGL : public test::EffectGlFixture<kSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        if (!Ready())
            return;
        folder_.MakeFolder("effects/pipeline");
        folder_.Write("effects/walls.fx", kWalls);
        folder_.Write("effects/cube.fx", kCube);
        folder_.Write("effects/pipeline/cube.xml", test::kOpaquePipeline);
        OpenPacks();
    }
    void TearDown() override
    {
        // These references are dropped before the base TearDown, so none of them outlives what it
        // takes down.
        walls_ = nullptr;
        cube_ = nullptr;
        wallsEffect_ = nullptr;
        zo::SetGlobalPipeline(nullptr);
        EffectGlFixture::TearDown();
    }

    x::H<zo::Effect> wallsEffect_, cube_;
    x::H<Walls> walls_;
};

TEST_F(DynamicTextureOnOpenGL, EachCubeFaceShowsTheWallItFaces)
{
    zo::LoadEffect(wallsEffect_, u"effects\\walls.fx", false, true);
    zo::LoadEffect(cube_, u"effects\\cube.fx", false, true);
    ASSERT_TRUE(wallsEffect_ && wallsEffect_->GetDefaultTechnique());
    ASSERT_TRUE(cube_ && cube_->GetInterface());
    zo::EffectDynamicTextureParam* param = nullptr;
    for (const auto* list : {&cube_->GetParameters(), &cube_->GetEffectParameters()})
        for (const auto& p : *list)
            if (auto* dynamic = x::DynamicCast<zo::EffectDynamicTextureParam>(p.GetPtr()))
                param = dynamic;
    ASSERT_NE(param, nullptr);
    ASSERT_NE(param->GetPipeline(), nullptr);

    walls_ = new Walls(new zo::Material(wallsEffect_));
    WallsScene scene(walls_.GetPtr());
    test::RecordingCamera camera;
    x::H<zo::RenderQueueElement> owner(new zo::RenderQueueElement);
    param->Prepare(owner.GetPtr());
    ASSERT_NE(param->GetRenderTarget(), nullptr);
    // An identity view puts the eye at the origin, the middle of the box.
    device_->state.view = x::Matrix4x4::Identity;

    // Allows all six faces in one Render; the face counter is back at 0 afterwards, as checked
    // below.
    param->SetBudget(6);
    ++(*program_)->frameCount;
    device_->BeginScene();
    param->Render();
    device_->EndScene();
    EXPECT_EQ(param->GetFace(), 0u);

    auto* cube = static_cast<pf::IDirect3DCubeTexture9*>(param->GetRenderTarget()->GetTexture());
    // The border pixels sit on the seams between walls; the inside is one wall's colour.
    const std::vector<std::string> inside(kSize - 2, std::string(kSize - 2, '#'));
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        pf::IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(pf::D3DCUBEMAP_FACES(face), 0, &surface), pf::D3D_OK);
        const std::vector<uint32_t> pixels = test::ReadTarget(device_->GetInterface(), surface);
        // GetCubeMapSurface added a reference. It is given back before the next assertion, which
        // would leave the test on failure and skip the release.
        surface->Release();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        std::vector<uint32_t> middle;
        // Rows and columns 1 to 6 are kept, 36 of the 64 pixels, starting at index 1 * 8 + 1 = 9.
        for (int y = 1; y < kSize - 1; ++y)
            for (int x = 1; x < kSize - 1; ++x)
                middle.push_back(pixels[size_t(y * kSize + x)]);
        // The six colours all differ, so swapped faces fail as well as empty ones.
        EXPECT_TRUE(test::FrameMatches(middle, inside, {{'#', kFaceColours[face]}}));
    }
}

} // namespace
