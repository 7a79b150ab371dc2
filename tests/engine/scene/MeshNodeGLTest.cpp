#include "tests/engine/render/EffectGlFixture.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PipelineFakes.h"

#include "base/xMemoryStream.h"
#include "base/xStr.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// Mesh nodes and a skin drawn through the pipeline on OpenGL under Xvfb, read back.
namespace {

using nodetest::Translate;

constexpr int kSize = 32;

// Lit by a light towards the camera, textured by a 2x2 picture of four colours.
constexpr const char* kCubeEffect = R"(
float4x4 place : matWorldViewProj;
float4x4 world : matWorld;
texture Tex < string filename = "checker.bmp"; >;
sampler Picture = sampler_state { Texture = <Tex>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; };
struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; float light : TEXCOORD1; };
Out Vs(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    Out o;
    o.position = mul(position, place);
    o.uv = uv;
    o.light = saturate(dot(normalize(mul(normal, (float3x3)world)), float3(0, 0, -1)));
    return o;
}
float4 Ps(float2 uv : TEXCOORD0, float light : TEXCOORD1) : COLOR { return tex2D(Picture, uv) * light; }
technique Lit { pass P { CullMode = NONE; ZEnable = TRUE; ZWriteEnable = TRUE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

constexpr const char* kSkinEffect = R"(
float4x4 viewProj : matViewProj;
float4x4 bones[25] : WORLDMATRIXARRAY;
struct Out { float4 position : POSITION; float4 colour : COLOR0; };
Out Vs(float4 position : POSITION, float weight : BLENDWEIGHT, uint4 bone : BLENDINDICES, float4 colour : COLOR0)
{
    float4 p = mul(bones[bone.x], position) * weight + mul(bones[bone.y], position) * (1 - weight);
    Out o;
    o.position = mul(p, viewProj);
    o.colour = colour;
    return o;
}
float4 Ps(float4 colour : COLOR0) : COLOR { return colour; }
technique Skinned { pass P { CullMode = NONE; ZEnable = TRUE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

constexpr uint32_t kBackground = 0x000000;
// The picture's texels: top row red, green; bottom row blue, white.
constexpr uint32_t kTexels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A 2x2 24-bit picture, rows bottom-up as the format stores them.
std::vector<uint8_t> CheckerBmp()
{
    std::vector<uint8_t> bmp(54 + 16, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, 16);
    const uint32_t rows[2][2] = {{kTexels[2], kTexels[3]}, {kTexels[0], kTexels[1]}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const uint32_t v = rows[r][c];
            uint8_t* p = &bmp[54 + size_t(r) * 8 + size_t(c) * 3];
            p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
        }
    return bmp;
}

// A cube of half-size 1 about its origin; uv (0, 0) at the top left of each face as
// the camera looking along +z sees the near one.
x::H<zo::SWMesh> Cube()
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL | pf::D3DFVF_TEX1);
    mesh->Resize(36, 24);
    for (uint32_t f = 0; f < 6; ++f) {
        const int axis = int(f / 2);
        const float side = f % 2 ? 1.0f : -1.0f;
        for (uint32_t c = 0; c < 4; ++c) {
            const float u = float(c & 1), v = float((c >> 1) & 1);
            float p[3], n[3] = {0, 0, 0};
            p[axis] = side;
            n[axis] = side;
            p[(axis + 1) % 3] = u * 2 - 1;
            p[(axis + 2) % 3] = 1 - v * 2;
            if (axis == 2)
                p[0] = u * 2 - 1, p[1] = 1 - v * 2;
            const float uv[2] = {u, v};
            uint8_t* out = mesh->Vertex(4 * f + c);
            std::memcpy(out, p, 12);
            std::memcpy(out + 12, n, 12);
            std::memcpy(out + 24, uv, 8);
        }
        const uint16_t b = uint16_t(4 * f);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh->indices[6 * f], quad, sizeof quad);
    }
    return mesh;
}

// Six unit quads along x from -3 to 3, y from -0.5 to 0.5: corners left of x = 0.5 follow
// bone 0, the others bone 1, each at full weight.
x::H<zo::SWMesh> Tube()
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(pf::D3DFVF_XYZB2 | pf::D3DFVF_LASTBETA_UBYTE4 | pf::D3DFVF_DIFFUSE);
    mesh->Resize(36, 24);
    for (uint32_t q = 0; q < 6; ++q) {
        for (uint32_t c = 0; c < 4; ++c) {
            const float x = -3 + float(q + (c & 1));
            const float p[3] = {x, (c & 2) ? -0.5f : 0.5f, 0}, weight = 1;
            // Every byte names the bone: the blend hangs neither on the weight nor on the
            // order in which the device hands the bytes over.
            const uint8_t bone = x > 0.5f ? 1 : 0;
            const uint8_t bones[4] = {bone, bone, bone, bone};
            const uint32_t colour = 0xFFFFFFFF;
            uint8_t* v = mesh->Vertex(4 * q + c);
            std::memcpy(v, p, 12);
            std::memcpy(v + 12, &weight, 4);
            std::memcpy(v + 16, bones, 4);
            std::memcpy(v + 20, &colour, 4);
        }
        const uint16_t b = uint16_t(4 * q);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh->indices[6 * q], quad, sizeof quad);
    }
    return mesh;
}

// Pixels of a world rectangle under the camera below: x and y from -4 to 4 over the 32
// pixels, y up.
struct Rect {
    int x0, y0, x1, y1;   // columns [x0, x1), rows [y0, y1)
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
Rect Projected(const x::Box_<float>& box)
{
    return {int(4 * box.min.x + 16), int(16 - 4 * box.max.y), int(4 * box.max.x + 16), int(16 - 4 * box.min.y)};
}

class MeshNodesOnOpenGL : public test::EffectGlFixture<kSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        if (!Ready())
            return;
        zo::RegisterMeshNodeKinds();
        folder_.Write("effects/cube.fx", kCubeEffect);
        folder_.Write("effects/skin.fx", kSkinEffect);
        folder_.Write("effects/checker.bmp", CheckerBmp());
        folder_.Write("effects/pipeline.xml", test::kOpaquePipeline);
        OpenPacks();
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        // Orthographic along +z: x and y from -4 to 4, z from 0 to 10, half a pixel left
        // and up so that edges on pixel borders cover whole pixels.
        x::Matrix4x4 projection;
        projection.m[0][0] = 0.25f, projection.m[1][1] = 0.25f, projection.m[2][2] = 0.1f;
        projection.m[3][0] = -1.0f / kSize, projection.m[3][1] = 1.0f / kSize;
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
        zo::Camera::current->Apply();
    }
    void TearDown() override
    {
        zo::pvs::samplingFlag = false;
        zo::Camera::current = nullptr;
        zo::SetGlobalPipeline(nullptr);
        EffectGlFixture::TearDown();
    }
    x::H<zo::Material> MakeMaterial(const std::u16string& name)
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, name, false, true);
        EXPECT_TRUE(effect && effect->GetDefaultTechnique());
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(effect);
        return material;
    }
    // The tree updated, queued, sorted and drawn as a scene does, read back.
    std::vector<uint32_t> Frame(zo::Node& root)
    {
        root.Update();
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        device_->BeginScene();
        device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
        pipeline.Clear();
        root.RenderPass();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        device_->EndScene();
        return test::ReadBackBuffer(device_->GetInterface());
    }
    static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y * kSize + x)] & 0xFFFFFF; }
};

x::H<zo::MeshNode> CubeNode(const std::u16string& name, float x, float y, float z, zo::Material* material,
                            zo::FilteredMeshManager* cache)
{
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->name = name;
    node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
    node->GetControl()->SetMatrix(Translate(x, y, z));
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(cache);
    instance->SetMaterial(material);
    node->AddInstance(instance.GetPtr());
    return node;
}

TEST_F(MeshNodesOnOpenGL, ThreeLitTexturedCubesCoverTheirProjectedBoxesAndReloadAlike)
{
    x::H<zo::Material> material = MakeMaterial(u"effects\\cube.fx");
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(Cube()));
    x::H<zo::Node> root(new zo::Node);
    x::H<zo::MeshNode> a = CubeNode(u"a", -2.5f, 1.5f, 5, material.GetPtr(), cache.GetPtr());
    // b stands under a, moved with it.
    x::H<zo::MeshNode> b = CubeNode(u"b", 4.5f, 0, 0, material.GetPtr(), cache.GetPtr());
    x::H<zo::MeshNode> c = CubeNode(u"c", 0, -2, 4, material.GetPtr(), cache.GetPtr());
    root->AddChild(a.GetPtr());
    a->AddChild(b.GetPtr());
    root->AddChild(c.GetPtr());

    const std::vector<uint32_t> frame = Frame(*root);
    const Rect rects[3] = {Projected(a->GetWorldBox()), Projected(b->GetWorldBox()), Projected(c->GetWorldBox())};
    EXPECT_EQ(rects[1].x0, 20);
    EXPECT_EQ(rects[2].y0, 20);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rect* in = nullptr;
            for (const Rect& r : rects)
                if (r.Holds(x, y))
                    in = &r;
            uint32_t expected = kBackground;
            if (in) {
                const int column = (x - in->x0) * 2 / (in->x1 - in->x0), row = (y - in->y0) * 2 / (in->y1 - in->y0);
                expected = kTexels[row * 2 + column];
            }
            EXPECT_EQ(At(frame, x, y), expected) << x << ", " << y;
        }

    // Written with the tree's own writer and read back: the same picture.
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"effects\\cubes.sff");
        root->Save(writer);
    }
    auto reader = sfftest::ReaderOver(sfftest::Written(*stream), u"effects\\cubes.sff");
    reader->ReadChunkId();
    x::H<zo::Node> reloaded(new zo::Node);
    reloaded->LoadChunks(*reader);
    ASSERT_EQ(reloaded->CountNodes(), 4);
    EXPECT_EQ(Frame(*reloaded), frame);
}

TEST_F(MeshNodesOnOpenGL, ThreeCubesSavedAsASceneFileAndLoadedBackDrawAlike)
{
    x::H<zo::Material> material = MakeMaterial(u"effects\\cube.fx");
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(Cube()));
    x::H<zo::Scene> scene(new zo::Scene);
    scene->fileName = u"effects\\cubes.sff";
    x::H<zo::MeshNode> a = CubeNode(u"a", -2.5f, 1.5f, 5, material.GetPtr(), cache.GetPtr());
    x::H<zo::MeshNode> b = CubeNode(u"b", 4.5f, 0, 0, material.GetPtr(), cache.GetPtr());
    x::H<zo::MeshNode> c = CubeNode(u"c", 0, -2, 4, material.GetPtr(), cache.GetPtr());
    scene->GetRoot()->AddChild(a.GetPtr());
    a->AddChild(b.GetPtr());
    scene->GetRoot()->AddChild(c.GetPtr());
    const std::vector<uint32_t> frame = Frame(*scene->GetRoot());
    // Each cube shows its four texels over the 8 by 8 pixels of its box: the red corner of
    // every one is where its box starts.
    for (zo::MeshNode* node : {a.GetPtr(), b.GetPtr(), c.GetPtr()}) {
        const Rect r = Projected(node->GetWorldBox());
        EXPECT_EQ(At(frame, r.x0, r.y0), kTexels[0]) << x::ToNarrow(node->name);
        EXPECT_EQ(At(frame, r.x1 - 1, r.y1 - 1), kTexels[3]) << x::ToNarrow(node->name);
    }

    zo::SaveSceneFile(scene.GetPtr());
    ASSERT_TRUE(folder_.Exists("effects/cubes.sff"));
    x::H<zo::Scene> loaded = zo::LoadSceneFile(u"effects\\cubes.sff");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRoot()->CountNodes(), 4);
    EXPECT_EQ(Frame(*loaded->GetRoot()), frame);
}

TEST_F(MeshNodesOnOpenGL, HiddenNodesCountNoPixelsWhileSampling)
{
    x::H<zo::Material> material = MakeMaterial(u"effects\\cube.fx");
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(Cube()));
    x::H<zo::Node> root(new zo::Node);
    x::H<zo::MeshNode> front = CubeNode(u"front", 0, 0, 3, material.GetPtr(), cache.GetPtr());
    x::H<zo::MeshNode> behind = CubeNode(u"behind", 0, 0, 7, material.GetPtr(), cache.GetPtr());
    x::H<zo::MeshNode> apart = CubeNode(u"apart", -1.5f, 1.5f, 7, material.GetPtr(), cache.GetPtr());
    for (zo::MeshNode* node : {front.GetPtr(), behind.GetPtr(), apart.GetPtr()})
        root->AddChild(node);
    root->Update();

    zo::Effect& effect = *material->GetEffect();
    auto sample = [&](zo::MeshNode& node) {
        node.pixelCount = 0;
        effect.Begin(true);
        while (effect.NextPass())
            node.Render();
        effect.End();
        return node.pixelCount;
    };
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    zo::pvs::samplingFlag = true;
    EXPECT_EQ(sample(*front), 64);
    EXPECT_EQ(sample(*behind), 0);
    EXPECT_EQ(sample(*apart), 64 - 4);   // a corner of 2 by 2 pixels lies behind the front cube
    zo::pvs::samplingFlag = false;
    behind->pixelCount = 0;
    sample(*apart);
    EXPECT_EQ(apart->pixelCount, 0);   // not counted without the flag
    device_->EndScene();
}

TEST_F(MeshNodesOnOpenGL, ATwoBoneTubeBendsWithItsBones)
{
    x::H<zo::Material> material = MakeMaterial(u"effects\\skin.fx");
    x::H<zo::Skin> skin(new zo::Skin);
    skin->ResizeTable(2);
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMesh(Tube().GetPtr());
    instance->SetMaterial(material.GetPtr());
    skin->AddInstance(instance.GetPtr());
    ASSERT_NE(instance->GetHWMesh(), nullptr);

    x::H<zo::BoneNode> root(new zo::BoneNode), elbow(new zo::BoneNode);
    elbow->index = 1;
    root->SetSkin(skin.GetPtr());
    elbow->SetSkin(skin.GetPtr());
    root->AddChild(elbow.GetPtr());
    // The elbow turns a quarter about z through the origin: the right half points up. Taken
    // the wrong way round, the turn would point it down.
    const x::Matrix4x4 turn(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The tube lies at z 0: depth from z -5 to 5.
    x::Matrix4x4 projection = zo::Camera::current->GetProjection();
    projection.m[3][2] = 0.5f;
    zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
    zo::Camera::current->Apply();
    elbow->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
    elbow->GetControl()->SetMatrix(turn);

    const std::vector<uint32_t> frame = Frame(*root);
    // The left half lies as made (x -3..0, y -0.5..0.5); the right half stands from y 1
    // to 3 about x 0; where the straight tube would be, nothing.
    const Rect lying = Projected({{-3, -0.5f, 0}, {0, 0.5f, 0}});
    const Rect standing = Projected({{-0.5f, 1, 0}, {0.5f, 3, 0}});
    const Rect straight = Projected({{1, -0.5f, 0}, {3, 0.5f, 0}});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (lying.Holds(x, y) || standing.Holds(x, y)) {
                EXPECT_EQ(At(frame, x, y), 0xFFFFFFu) << x << ", " << y;
            } else if (straight.Holds(x, y)) {
                EXPECT_EQ(At(frame, x, y), kBackground) << x << ", " << y;
            }
        }
}

} // namespace
