// A hinge joint's mesh drawn by the physics server on OpenGL under Xvfb, read back and
// compared with a picture kept beside this test. VK_WRITE_REFERENCE_FRAMES=1 writes the
// picture anew.
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/engine/scene/MeshFixtures.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/PngPictures.h"

#include "base/xMemoryStream.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPhysicsServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kJointFrameSize = 32;

constexpr const char* kWhiteEffect = R"(
float4x4 place : matWorldViewProj;
float4 Vs(float4 position : POSITION) : POSITION { return mul(position, place); }
float4 Ps() : COLOR { return float4(1, 1, 1, 1); }
technique White { pass P { CullMode = NONE; ZEnable = FALSE; VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

class PhysicsServerOnOpenGL : public test::EffectGlFixture<kJointFrameSize> {
protected:
    void TearDown() override
    {
        if (zo::PhysicsServer* server = zo::GetPhysicsServer())
            server->OnReleasing();   // its mesh holds this device's buffers
        zo::Camera::current = nullptr;
        zo::SetGlobalPipeline(nullptr);
        EffectGlFixture::TearDown();
    }
};

TEST_F(PhysicsServerOnOpenGL, AHingeJointsMeshShowsWhiteWhereItProjects)
{
    if (!Ready())
        return;
    folder_.Write("effects/white.fx", kWhiteEffect);
    folder_.Write("effects/pipeline.xml", test::kOpaquePipeline);
    OpenPacks();
    zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
    ASSERT_NE(zo::GetGlobalPipeline(), nullptr);

    // The joint's mesh: a quad 2 wide and 1 high about its origin, written as the node
    // file the server reads.
    {
        x::H<zo::Effect> effect;
        zo::LoadEffect(effect, u"effects\\white.fx", false, true);
        ASSERT_TRUE(effect && effect->GetDefaultTechnique());
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(effect);
        x::H<zo::MeshNode> node(new zo::MeshNode);
        node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
        x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(meshtest::Triangles(
            {{-1, -0.5f, 0}, {1, -0.5f, 0}, {-1, 0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}})));
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMeshManager(cache.GetPtr());
        instance->SetMaterial(material.GetPtr());
        node->AddInstance(instance.GetPtr());
        x::H<x::mStream> stream(new x::mStream);
        {
            zo::SffWriter writer(stream.GetPtr(), u"engine\\physicsserver\\HingeJoint.sff");
            writer.OpenChunk(zo::SceneID);
            node->Save(writer);
            writer.CloseChunk();
        }
        folder_.MakeFolder("engine");
        folder_.MakeFolder("engine/physicsserver");
        folder_.Write("engine/physicsserver/HingeJoint.sff", sfftest::Written(*stream));
    }

    // Orthographic along +z: x and y from -4 to 4 over the 32 pixels, half a pixel left
    // and up so that edges on pixel borders cover whole pixels.
    x::Matrix4x4 projection;
    projection.m[0][0] = 0.25f, projection.m[1][1] = 0.25f, projection.m[2][2] = 0.1f;
    projection.m[3][0] = -1.0f / kJointFrameSize, projection.m[3][1] = 1.0f / kJointFrameSize;
    zo::Camera::current = new zo::Camera;
    zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
    zo::Camera::current->Apply();

    zo::PhysicsServer* server = zo::GetPhysicsServer();
    ASSERT_NE(server, nullptr);
    zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
    device_->BeginScene();
    device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
    pipeline.Clear();
    server->DrawHingeJoint(nodetest::Translate(1.5f, 1, 5), {1, 1, 1, 1});
    pipeline.Sort();
    pipeline.Render();
    pipeline.Clear();
    device_->EndScene();
    const std::vector<uint32_t> frame = test::ReadBackBuffer(device_->GetInterface());
    ASSERT_EQ(frame.size(), size_t(kJointFrameSize * kJointFrameSize));

    // The quad stands over x 0.5 to 2.5 and y 0.5 to 1.5: columns 18 to 25, rows 10 to 13.
    for (int y = 0; y < kJointFrameSize; ++y)
        for (int x = 0; x < kJointFrameSize; ++x) {
            const bool inside = x >= 18 && x < 26 && y >= 10 && y < 14;
            EXPECT_EQ(frame[size_t(y * kJointFrameSize + x)] & 0xFFFFFF, inside ? 0xFFFFFFu : 0u) << x << ", " << y;
        }
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/engine/scene/frames/hinge_joint.png", frame,
                                              kJointFrameSize, kJointFrameSize));
}

} // namespace
