/*
 * Checks an effect's texture parameters: which class their annotations give, how a file texture
 * reaches the effect through a parameter or a material, and how a dynamic texture is rendered.
 * Tests write small effect files, load them through the fixture and find parameters by name. For a
 * dynamic texture the order is Prepare with an owner, then a position and a budget, then
 * NextFrame, as the budget grows once per frame. A recording scene notes the faces drawn through a
 * pipeline, while mesh mode draws an instance made by MakeNoted. The scene, the factories and the
 * maker are global, so they are unset afterwards.
 */
#include "base/xScopeExit.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoCameraGenerator.h"
#include "engine/render/zoEffectDynamicTextureParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectTextureParam.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderer.h"
#include "tests/engine/render/PipelineTestSupport.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/RecordingSceneServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using test::Narrow;

// An object that owns a copy of a dynamic texture: it stands somewhere and has a material.
class Owner : public zo::RenderQueueElement {
public:
    x::Vector3_<float> GetPosition() override { return position; }
    zo::Material* GetMaterial() override { return material.GetPtr(); }

    x::Vector3_<float> position{0, 0, 0};
    // Null unless a test assigns one, which only the mesh mode test does.
    x::H<zo::Material> material;
};

// The current scene: what each batch saw of the camera, the target and the owners.
class RecordingScene : public zo::CurrentScene {
public:
    // The matrices are copies, because the camera changes for the next face and is restored after
    // the last.
    struct Batch {
        x::Matrix4x4 view, projection;
        zo::Pipeline* pipeline;
        bool ownerExcluded;
    };
    // Construction makes this the current scene and destruction leaves none, so two must not
    // overlap: the first to go would unset the other.
    RecordingScene() { zo::SetCurrentScene(this); }
    ~RecordingScene() override { zo::SetCurrentScene(nullptr); }
    void BuildBatch() override
    {
        const zo::CurrentCamera* camera = zo::GetCurrentCamera();
        // Without a current camera default matrices are noted, and without an owner the flag is
        // false, so a test that only counts batches needs neither.
        batches.push_back({camera ? camera->GetView() : x::Matrix4x4(), camera ? camera->GetProjection() : x::Matrix4x4(),
                           zo::GetGlobalPipeline(), owner && owner->IsExcluded()});
    }

    std::vector<Batch> batches;
    Owner* owner = nullptr;
};

// GoogleTest builds a new fixture object for each test, so the owner starts at the origin without
// a material every time.
class TextureParams : public rendertest::PipelineFixture {
protected:
    void SetUp() override
    {
        PipelineFixture::SetUp();
        zo::SetEffectParamFactories(new zo::EffectPartFactoryGroup<zo::EffectParam>);
        zo::RegisterEffectPartFactories();
        folder.MakeFolder("textures");
        // wood.dds lies in both effects and textures, so the name a parameter reports tells which
        // folder its path was taken from.
        folder.Write("effects/wood.dds", DdsFile());
        folder.Write("effects/raw.dds", DdsFile());
        folder.Write("textures/wood.dds", DdsFile());
        folder.Write("effects/pipeline/cube.xml", test::kOpaquePipeline);
    }
    void TearDown() override
    {
        effects.clear();
        zo::SetEffectParamFactories(nullptr);
        // The quality switches are global; the defaults come back here even when a failed
        // assertion ended the test early.
        zo::Texture::QualitySwitches() = zo::Texture::Quality();
        PipelineFixture::TearDown();
    }
    zo::EffectParam* Find(zo::Effect& effect, const std::u16string& name)
    {
        // The list from GetParameters is searched first and the first match wins. Null entries are
        // skipped.
        for (const auto* list : {&effect.GetParameters(), &effect.GetEffectParameters()})
            for (const x::H<zo::EffectParam>& p : *list)
                if (p && p->GetName() == name)
                    return p.GetPtr();
        return nullptr;
    }
    // A cube texture rendered from the scene, one face a frame at the defaults.
    zo::EffectDynamicTextureParam& CubeParam(const std::string& annotations = "")
    {
        // The caller's annotations land inside the angle brackets after the common ones, so each
        // must end with its own semicolon.
        Write("cube.fx",
              R"(textureCUBE env < string Pipeline = "effects\\\\pipeline\\\\cube.xml"; string Camera = "Cubemap"; )"
              "float2 AbsoluteSize = {8, 8}; " +
                  annotations + " >;\n" + rendertest::Technique("T", ""),
              "");
        zo::Effect& effect = Load(u"cube.fx");
        auto* param = x::DynamicCast<zo::EffectDynamicTextureParam>(Find(effect, u"env"));
        EXPECT_NE(param, nullptr);
        return *param;
    }
    // The camera's eye at the origin, the owner at that distance along +Z.
    void PlaceOwner(float distance)
    {
        owner->position = {0, 0, distance};
        // An identity view puts the eye at the origin, so the owner's z is its whole distance.
        Device().state.SetViewMatrix(x::Matrix4x4());
    }
    void NextFrame(zo::EffectDynamicTextureParam& param)
    {
        // Render adds to the budget only when the frame count has moved, so the count is raised
        // first. Calling Render alone repeats the same frame.
        ++program->frameCount;
        param.Render();
    }

    x::H<Owner> owner{new Owner};
};

TEST_F(TextureParams, TheAnnotationsChooseTheParameter)
{
    // A filename gives a file texture, Pipeline or Effect a dynamic one, and no annotation a
    // material parameter without a texture. A leading semicolon takes the path from the root
    // instead of the effect's folder, and a path that climbs out of the root loads nothing.
    const char* declarations = R"(
texture plain;
texture beside < string filename = "wood.dds"; >;
texture fromRoot < string filename = ";textures\\\\wood.dds"; >;
texture leaving < string filename = ";..\\\\wood.dds"; >;
texture missing < string filename = "none.dds"; >;
texture raw < string filename = "raw.dds"; bool ignoreCompression = true; >;
textureCUBE scene < string Pipeline = "effects\\\\pipeline\\\\cube.xml"; string Camera = "Cubemap"; >;
texture noCamera < string Pipeline = "effects\\\\pipeline\\\\cube.xml"; string Camera = "Nothing"; >;
texture mirror < string Effect = "effects\\\\mirror.fx"; >;
texture noPipeline < string Pipeline = "effects\\\\pipeline\\\\none.xml"; >;
float4 notTexture < string filename = "wood.dds"; >;
)";
    Write("kinds.fx", std::string(declarations) + rendertest::Technique("T", ""), "");
    zo::Effect& effect = Load(u"kinds.fx");
    // Loading raw skips compression for its own texture only; a switch left on would carry over to
    // textures loaded later.
    EXPECT_FALSE(zo::Texture::QualitySwitches().skipCompression);   // put back

    struct Case {
        const char16_t* name;
        const char16_t* className;
        zo::EffectParamScope scope;
        const char16_t* texture;   // file texture parameters only
    } cases[] = {
        {u"plain", u"EffectTextureParam", zo::EffectParamScope::Material, u""},
        {u"beside", u"EffectTextureParam", zo::EffectParamScope::Effect, u"effects\\wood.dds"},
        {u"fromRoot", u"EffectTextureParam", zo::EffectParamScope::Effect, u"textures\\wood.dds"},
        {u"leaving", u"EffectTextureParam", zo::EffectParamScope::Effect, u""},
        {u"missing", u"EffectTextureParam", zo::EffectParamScope::Effect, u""},
        {u"raw", u"EffectTextureParam", zo::EffectParamScope::Effect, u"effects\\raw.dds"},
        {u"scene", u"EffectDynamicTextureParam", zo::EffectParamScope::Effect, nullptr},
        {u"noCamera", u"EffectDynamicTextureParam", zo::EffectParamScope::Effect, nullptr},
        {u"mirror", u"EffectDynamicTextureParam", zo::EffectParamScope::Effect, nullptr},
        {u"noPipeline", u"EffectDynamicTextureParam", zo::EffectParamScope::Effect, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        zo::EffectParam* param = Find(effect, c.name);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetClass()->GetName(), c.className);
        EXPECT_EQ(param->GetScope(), c.scope);
        // The dynamic rows hold null in the texture column, so only file texture parameters may
        // reach the comparison.
        if (auto* file = x::DynamicCast<zo::EffectTextureParam>(param)) {
            EXPECT_EQ(file->GetTextureName(), c.texture);
        }
    }
    EXPECT_EQ(x::DynamicCast<zo::EffectTextureParam>(Find(effect, u"notTexture")), nullptr);

    // Uncompressed only where asked.
    auto texture = [&](const char16_t* name) {
        return dynamic_cast<zo::Texture*>(x::DynamicCast<zo::EffectTextureParam>(Find(effect, name))->GetTexture());
    };
    ASSERT_NE(texture(u"raw"), nullptr);
    ASSERT_NE(texture(u"beside"), nullptr);
    EXPECT_TRUE(texture(u"raw")->GetQuality().skipCompression);
    EXPECT_FALSE(texture(u"beside")->GetQuality().skipCompression);

    auto dynamic = [&](const char16_t* name) {
        return x::DynamicCast<zo::EffectDynamicTextureParam>(Find(effect, name));
    };
    EXPECT_NE(dynamic(u"scene")->GetPipeline(), nullptr);
    EXPECT_NE(x::DynamicCast<zo::CubemapCameraGenerator>(dynamic(u"scene")->GetCameraGenerator()), nullptr);
    // An unknown camera name costs only the generator; the pipeline still loads. A missing
    // pipeline file likewise leaves a dynamic parameter, just without a pipeline.
    EXPECT_NE(dynamic(u"noCamera")->GetPipeline(), nullptr);
    EXPECT_EQ(dynamic(u"noCamera")->GetCameraGenerator(), nullptr);
    EXPECT_EQ(dynamic(u"mirror")->GetPipeline(), nullptr);
    EXPECT_EQ(dynamic(u"mirror")->GetEffectName(), u"effects\\mirror.fx");
    EXPECT_EQ(dynamic(u"noPipeline")->GetPipeline(), nullptr);
    EXPECT_EQ(Count(u"leaves the data folders"), 1u);
}

TEST_F(TextureParams, ATextureParameterSetsItsTextureAndWritesItsFile)
{
    Write("apply.fx", "texture a < string filename = \"wood.dds\"; >;\ntexture b;\n" + rendertest::Technique("T", ""), "");
    zo::Effect& effect = Load(u"apply.fx");
    pf::ID3DXEffect* fx = effect.GetInterface();
    // GetTexture of ID3DXEffect adds a reference to the texture it returns, so it is released at
    // once and the pointer serves for comparison only.
    auto bound = [&](const char* name) {
        pf::IDirect3DBaseTexture9* texture = nullptr;
        fx->GetTexture(fx->GetParameterByName(nullptr, name), &texture);
        if (texture)
            texture->Release();
        return texture;
    };
    auto* a = x::DynamicCast<zo::EffectTextureParam>(Find(effect, u"a"));
    auto* b = x::DynamicCast<zo::EffectTextureParam>(Find(effect, u"b"));
    ASSERT_TRUE(a && b);
    a->Apply();
    b->Apply();
    EXPECT_EQ(bound("a"), a->GetTexture()->GetInterface());
    EXPECT_EQ(bound("b"), nullptr);   // nothing until a material gives one
    EXPECT_EQ(a->GetTypeName(), u"texture");
    EXPECT_EQ(a->GetAttributeCount(), 2);

    // The clone shares the texture; a texture of a material replaces none.
    x::H<zo::EffectParam> clone(a->Clone());
    EXPECT_EQ(x::DynamicCast<zo::EffectTextureParam>(clone.GetPtr())->GetTexture(), a->GetTexture());

    zo::Material material{x::H<zo::Effect>(&effect)};
    material.SetTexture(u"b", a->GetTexture());
    // The effect has no parameter of this name, and the next call passes null. Neither adds an
    // entry, so the count stays at one, and null does not clear the texture that b already has.
    material.SetTexture(u"nothing", a->GetTexture());
    material.SetTexture(u"b", nullptr);
    ASSERT_EQ(material.GetParamCount(), 1);
    auto* given = x::DynamicCast<zo::EffectTextureParam>(material.GetParam(0).GetPtr());
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->GetName(), u"b");
    material.Apply();
    EXPECT_EQ(bound("b"), a->GetTexture()->GetInterface());
}

TEST_F(TextureParams, TheDistanceFillsTheBudget)
{
    zo::EffectDynamicTextureParam& param = CubeParam();
    EXPECT_FLOAT_EQ(param.GetDistanceFactor(), 1.0f / 95);
    param.Prepare(owner.GetPtr());
    ASSERT_NE(param.GetRenderTarget(), nullptr);
    EXPECT_EQ(param.GetRenderTarget()->GetFaceCount(), 6);
    RecordingScene scene;
    // A frame adds (100 - distance) / 95, held between 0 and 1. At 50 that is 50 / 95, at 2 it
    // would be 98 / 95 and becomes 1, at 100 it is 0, and at 150 the negative result becomes 0.
    struct Case {
        float distance;
        float perFrame;   // added to the budget each frame
    } cases[] = {{50, 50.0f / 95}, {2, 1}, {100, 0}, {150, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        PlaceOwner(c.distance);
        param.SetBudget(-1);   // short of a face even when near
        NextFrame(param);
        EXPECT_FLOAT_EQ(param.GetBudget(), c.perFrame - 1);
        param.Render();   // a second render in the same frame adds nothing
        EXPECT_FLOAT_EQ(param.GetBudget(), c.perFrame - 1);
    }
    EXPECT_TRUE(scene.batches.empty());
    // At 50 the second frame has a face's worth; beyond 100 nothing is ever rendered.
    PlaceOwner(50);
    param.SetBudget(0);
    // A face costs 1 here. The first frame brings the budget to 50 / 95, about 0.53, and the
    // second to 100 / 95, about 1.05, which pays for one face and leaves 5 / 95.
    NextFrame(param);
    EXPECT_TRUE(scene.batches.empty());
    NextFrame(param);
    EXPECT_EQ(scene.batches.size(), 1u);
    EXPECT_NEAR(param.GetBudget(), 100.0f / 95 - 1, 1e-6);
    PlaceOwner(150);
    scene.batches.clear();
    // The 5 / 95 left over cannot grow at this distance, so twenty frames do not reach a face
    // either.
    for (int i = 0; i < 20; ++i)
        NextFrame(param);
    EXPECT_TRUE(scene.batches.empty());
}

TEST_F(TextureParams, AFullTurnInOneFrameRendersEachFaceOnceFromTheGroupsPosition)
{
    zo::EffectDynamicTextureParam& param = CubeParam();
    test::RecordingCamera camera;
    x::Matrix4x4 ownView;
    // A view other than identity, so that a camera not put back would show in the comparison at
    // the end.
    ownView.m[3][0] = 1;
    ownView.m[3][1] = 2;
    ownView.m[3][2] = 3;
    camera.view = ownView;
    zo::Pipeline* before = zo::GetGlobalPipeline();
    param.Prepare(owner.GetPtr());
    RecordingScene scene;
    scene.owner = owner.GetPtr();
    PlaceOwner(2);
    owner->position = {0, 0, 2};
    // 100 would pay for many turns, yet one frame stops after six faces, and what is left of the
    // budget drops to 0 instead of being carried over. The face index wraps to 0.
    param.SetBudget(100);
    NextFrame(param);
    ASSERT_EQ(scene.batches.size(), 6u);
    EXPECT_FLOAT_EQ(param.GetBudget(), 0);
    EXPECT_EQ(param.GetFace(), 0u);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const RecordingScene::Batch& b = scene.batches[size_t(face)];
        EXPECT_EQ(b.pipeline, param.GetPipeline());
        EXPECT_TRUE(b.ownerExcluded);
        EXPECT_EQ(b.view, zo::GetCubeFaceViewMatrix(face, {0, 0, 2}));
        // A square 90-degree view.
        EXPECT_NEAR(b.projection.m[0][0], 1.0f, 1e-6);
        EXPECT_NEAR(b.projection.m[1][1], 1.0f, 1e-6);
    }
    // The pipeline, the owner's exclusion and the camera are changed only while the faces are
    // drawn; left set, they would affect whatever is rendered next.
    EXPECT_EQ(zo::GetGlobalPipeline(), before);
    EXPECT_FALSE(owner->IsExcluded());
    EXPECT_EQ(camera.view, ownView);
    EXPECT_EQ(camera.projection, x::Matrix4x4());
    // Each face became the colour target in turn, then the target before came back.
    EXPECT_EQ(script->Calls("SetRenderTarget(0,").size(), 7u);
}

TEST_F(TextureParams, CubeFacesAreSquareRightAnglesAndTheCameraComesBack)
{
    test::RecordingCamera camera;
    x::Matrix4x4 projection;
    projection.SetPerspectiveFov(0.5f, 0.75f, 1, 100);
    camera.projection = projection;
    zo::CubemapCameraGenerator generator;
    generator.Begin({4, 5, 6});
    // Runs two past the last face to show the wrap: 6 is face 0 again and 7 is face 1.
    for (int face = 0; face < 8; ++face) {
        SCOPED_TRACE(face);
        generator.SetFace(face);
        EXPECT_EQ(camera.view, zo::GetCubeFaceViewMatrix(face % 6, {4, 5, 6}));
        // A right angle gives a scale of 1 / tan(45 degrees) = 1, and a square view gives the same
        // on both axes.
        EXPECT_NEAR(camera.projection.m[0][0], 1.0f, 1e-6);
        EXPECT_NEAR(camera.projection.m[1][1], 1.0f, 1e-6);
        EXPECT_EQ(Device().state.view, camera.view);
    }
    generator.End();
    EXPECT_EQ(camera.projection, projection);
    EXPECT_EQ(camera.view, x::Matrix4x4());
    // Eight SetFace calls leave one application for Begin and End together.
    EXPECT_EQ(camera.applied, 9);
}

TEST_F(TextureParams, ACloneIsInertUntilPreparedAndPreparingRegisters)
{
    // The two distances are equal, so the span is 10 - 10 = 0 and one over it cannot be formed;
    // the factor has to come out as 0.
    zo::EffectDynamicTextureParam& param = CubeParam("float FramesPerFace = 2; float MinDistance = 10; float MaxDistance = 10;");
    EXPECT_FLOAT_EQ(param.GetFramesPerFace(), 2);
    EXPECT_FLOAT_EQ(param.GetDistanceFactor(), 0);   // no range to spread over
    EXPECT_GE(param.GetBudget(), 2.0f);               // (1 + a phase) frames per face
    EXPECT_LE(param.GetBudget(), 4.0f);
    const size_t registered = zo::GetRenderer()->GetRenderables().size();
    {
        // This handle is the clone's owner, so the end of the block destroys it. The renderer's
        // list must then be back to its old size, or it would keep a dead entry.
        x::H<zo::EffectParam> copy(param.Clone());
        auto* clone = x::DynamicCast<zo::EffectDynamicTextureParam>(copy.GetPtr());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetRenderTarget(), nullptr);
        EXPECT_EQ(clone->GetPipeline(), param.GetPipeline());
        EXPECT_FLOAT_EQ(clone->GetFramesPerFace(), 2);
        EXPECT_EQ(zo::GetRenderer()->GetRenderables().size(), registered);
        clone->Prepare(owner.GetPtr());
        EXPECT_EQ(zo::GetRenderer()->GetRenderables().size(), registered + 1);
        clone->Apply();
    }
    EXPECT_EQ(zo::GetRenderer()->GetRenderables().size(), registered);
}

} // namespace

namespace {

// The mesh instances the scene would make: each notes its material and parent, and its
// draws with the world matrix its parent gives.
class NotedInstance : public zo::RenderQueueElement {
public:
    zo::Material* GetMaterial() override { return material.GetPtr(); }
    // The matrix is read when drawing, so it shows where the group stands then, not where it stood
    // when the instance was made.
    void Render() override { drawnAt.push_back(parent->GetWorldMatrix()); }

    x::H<zo::Material> material;
    zo::MeshInstanceParent* parent = nullptr;
    std::vector<x::Matrix4x4> drawnAt;
};

// Holds no reference: it is valid only while someone keeps the handle that MakeNoted returned.
NotedInstance* lastMade = nullptr;

// The maker is passed as a function address and has no state of its own, so it hands the instance
// to the test through lastMade.
x::H<zo::RenderQueueElement> MakeNoted(zo::Material* material, zo::MeshInstanceParent* parent)
{
    lastMade = new NotedInstance;
    lastMade->material = material;
    lastMade->parent = parent;
    return x::H<zo::RenderQueueElement>(lastMade);
}

TEST_F(TextureParams, MeshModeDrawsItsOwnInstanceAtTheGroupIntoTheTarget)
{
    // tint has the same type in both effects, while shine is a float here and an int in the
    // owner's, so only tint may be taken over.
    Write("mirror.fx", "float4 tint = {1, 1, 1, 1};\nfloat shine = 2;\n" + rendertest::Technique("T", ""), "");
    Write("owner.fx", "float4 tint = {0, 1, 0, 1};\nint shine = 3;\n" + rendertest::Technique("T", ""), "");
    Write("mesh.fx",
          R"(texture env < string Effect = "effects\\\\mirror.fx"; float2 AbsoluteSize = {8, 8}; >;)"
          "\n" +
              rendertest::Technique("T", ""),
          "");
    zo::Effect& effect = Load(u"mesh.fx");
    auto* param = x::DynamicCast<zo::EffectDynamicTextureParam>(Find(effect, u"env"));
    ASSERT_NE(param, nullptr);
    ASSERT_EQ(param->GetPipeline(), nullptr);
    x::H<zo::Pipeline> pipeline(zo::LoadPipeline(u"effects\\pipeline\\cube.xml"));
    zo::SetGlobalPipeline(pipeline);
    zo::SetMeshInstanceMaker(&MakeNoted);
    // Runs on every way out of the test, including a failed ASSERT, which returns early.
    x::ScopeExit noMaker([] { zo::SetMeshInstanceMaker(nullptr); });

    owner->material = new zo::Material(x::H<zo::Effect>(&Load(u"owner.fx")));
    owner->material->SetEffect(x::H<zo::Effect>(owner->material->GetEffect()));
    x::H<Owner> second(new Owner);
    // The group stands midway between its owners: (2 + 4) / 2 = 3 and (0 + 2) / 2 = 1, the
    // translation the drawing is checked for below.
    owner->position = {2, 0, 0};
    second->position = {4, 2, 0};
    param->Prepare(owner.GetPtr());
    param->Prepare(second.GetPtr());
    ASSERT_EQ(param->GetMeshInstance(), lastMade);
    ASSERT_NE(param->GetRenderTarget(), nullptr);
    EXPECT_EQ(lastMade->parent, param->GetGroupParent());
    // Its own effect, with the owner's values of the same name and type.
    zo::Material& own = *lastMade->material;
    ASSERT_NE(own.GetEffect(), nullptr);
    EXPECT_EQ(own.GetEffect()->GetName(), u"effects\\mirror.fx");
    int tints = 0;
    for (int32_t i = 0; i < own.GetParamCount(); ++i)
        tints += own.GetParam(i)->GetName() == u"tint";
    EXPECT_EQ(tints, 2);   // the effect's own and the owner's, which wins
    // The effect's tint and shine and the owner's tint make three; a fourth would mean the int
    // shine came over despite its type.
    EXPECT_EQ(own.GetParamCount(), 3);

    // Drops the calls made while loading and preparing, so that the count below covers this render
    // alone.
    script->calls.clear();
    NextFrame(*param);
    ASSERT_EQ(lastMade->drawnAt.size(), 1u);
    EXPECT_EQ(lastMade->drawnAt[0].m[3][0], 3);
    EXPECT_EQ(lastMade->drawnAt[0].m[3][1], 1);
    // Into the target, then back.
    EXPECT_EQ(script->Calls("SetRenderTarget(0,").size(), 2u);
    param->Render();
    EXPECT_EQ(lastMade->drawnAt.size(), 1u);
    zo::SetGlobalPipeline(nullptr);
}

} // namespace
