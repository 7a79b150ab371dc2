// The physics server on the recording device: the switches that choose what a physics
// object draws, the joint meshes and their visuals, and the switches kept across runs.
#include "tests/engine/render/EffectTestSupport.h"
#include "tests/engine/scene/MeshFixtures.h"
#include "tests/engine/scene/PhysicsFixtures.h"
#include "tests/engine/scene/SceneFixtures.h"
#include "tests/engine/scene/sff/SffTestSupport.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/RecordingDebugPanel.h"

#include "base/xContext.h"
#include "base/xMemoryStream.h"
#include "base/xStr.h"
#include "engine/devices/zoVertexTypes.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhase.h"
#include "engine/render/zoRenderQueue.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPhGeomKinds.h"
#include "engine/scene/zoPhysicsObject.h"
#include "engine/scene/zoPhysicsServer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Server = zo::PhysicsServer;

// Tests index this table with Server::JointMesh values such as kSlider and kUniversal, so its
// order must follow that enum. A swapped pair would put a mesh under the wrong joint's name.
const char* const kJointFiles[Server::kJointMeshCount] = {
    "engine/physicsserver/BallAndSocketJoint.sff", "engine/physicsserver/HingeJoint.sff",
    "engine/physicsserver/SliderJoint.sff", "engine/physicsserver/UniversalJoint.sff",
    "engine/physicsserver/Hinge2Joint.sff",
};

// Gives each test a pipeline, a camera, one shared material and the physics server. The server's
// switches are noted in SetUp and put back in TearDown, so a test may flip them freely.
class PhysicsServerOnRecording : public rendertest::EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        Write("solid.fx", rendertest::Technique("Solid", "", "vs_2_0", "ps_2_0"));
        folder.Write("effects/pipeline.xml", test::kOpaquePipeline);
        folder.MakeFolder("engine");
        folder.MakeFolder("engine/physicsserver");
        folder.MakeFolder("physics");
        // The pipeline file has to be in the folder by now, since this call reads it.
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        zo::Camera::current = new zo::Camera;
        material = new zo::Material;
        material->SetEffect(x::H<zo::Effect>(&Load(u"solid.fx")));
        server = zo::GetPhysicsServer();
        ASSERT_NE(server, nullptr);
        // The same order of switches is used by std::tie in TearDown; change both together.
        kept = {server->showObjects, server->showBodiesAndJoints, server->showGeoms};
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT ended SetUp early, and the server pointer
        // may then still be null.
        if (server) {
            std::tie(server->showObjects, server->showBodiesAndJoints, server->showGeoms) = kept;
            server->OnReleasing();   // its meshes hold this test's effect
        }
        // The material holds the effect loaded in SetUp, so it is let go before the base fixture
        // is torn down.
        material = nullptr;
        zo::Camera::current = nullptr;
        zo::SetGlobalPipeline(nullptr);
        EffectFixture::TearDown();
    }

    // A mesh node of one triangle drawn with the solid effect.
    x::H<zo::MeshNode> SolidMeshNode(bool withController)
    {
        x::H<zo::MeshNode> node(new zo::MeshNode);
        // The controller is what a joint visual moves the mesh by; leaving it out gives the case
        // of a mesh that is queued but not drawn.
        if (withController)
            node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
        x::H<zo::FilteredMeshManager> cache(
            new zo::FilteredMeshManager(meshtest::Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})));
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMeshManager(cache.GetPtr());
        instance->SetMaterial(material.GetPtr());
        node->AddInstance(instance.GetPtr());
        return node;
    }
    // The node file holding it as its one node.
    scenetest::Bytes MeshNodeFile(bool withController)
    {
        x::H<zo::MeshNode> node = SolidMeshNode(withController);
        x::H<x::mStream> stream(new x::mStream);
        {
            // The inner block ends the writer's life before the stream's bytes are read.
            zo::SffWriter writer(stream.GetPtr(), u"joint.sff");
            writer.OpenChunk(zo::SceneID);
            node->Save(writer);
            writer.CloseChunk();
        }
        return sfftest::Written(*stream);
    }
    void WriteJointMeshes()
    {
        for (const char* file : kJointFiles)
            folder.Write(file, MeshNodeFile(true));
    }
    // Copies the pointers out of the opaque phase's queue. Called inside a Frame fill it shows the
    // order of queuing, before Sort has run.
    std::vector<zo::RenderQueueElement*> Queued() const
    {
        const auto& elements = zo::GetGlobalPipeline()->FindPhase(u"Opaque")->GetQueue()->GetElements();
        return {elements.begin(), elements.end()};
    }
    // One frame as a program state draws it: cleared, filled, sorted, drawn.
    template <class F>
    void Frame(F fill)
    {
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        // The count goes up before anything is queued, so each call of Frame is a new frame to
        // code that compares frame counts.
        ++program->frameCount;
        pipeline.Clear();
        fill();
        pipeline.Sort();
        pipeline.Render();
    }
    // Counts both kinds of draw call since the script's calls were last cleared, over however many
    // frames that was.
    size_t Draws() const
    {
        return script->Calls("DrawIndexedPrimitive").size() + script->Calls("DrawPrimitive").size();
    }

    x::H<zo::Material> material;
    // Stays null until SetUp reaches the server; TearDown relies on that.
    Server* server = nullptr;
    std::tuple<bool, bool, bool> kept;
};

// Renders one physics object twice, first with the switches as made and then with the geometries
// alone, and looks at three outputs: the pipeline's queue, the server's visuals and the debug
// panel.
TEST_F(PhysicsServerOnRecording, TheSwitchesChooseTheTreeTheGeometriesAndTheJoints)
{
    WriteJointMeshes();
    // The scene: a mesh node, and a node whose geometry belongs to the body.
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::MeshNode> box = SolidMeshNode(true);
    box->maxName = u"box";
    scene->GetRoot()->AddChild(box.GetPtr());
    const scenetest::Bytes saved = scenetest::Saved(*scene);
    test::SffBuilder b;
    // The saved scene goes into the builder without its first 7 and last 2 bytes, so that the
    // geometry node can be added behind the box before Close ends the file.
    b.Raw(scenetest::Bytes(saved.begin() + 7, saved.end() - 2));
    physicstest::PhysicsNode(b, u"boxGeom", u"PhSphere", x::Matrix4x4::Identity, {0, 0, 0x80, 0x3F});
    folder.Write("physics/rig.sff", b.Close().Build());

    zo::PhysicsObject object;
    object.SceneFileName = u"physics\\rig.sff";
    // The body names both nodes of the file: the mesh node it goes with and the node that holds
    // its geometry.
    object.Bodies = {physicstest::Body(u"box", u"boxGeom")};
    // Nine joints, of which five have a mesh: a, b, d, f and h. The plain PhysicsJoint at the end
    // draws nothing either, like the fixed joint and the two motors.
    object.Joints = {
        physicstest::Joint<zo::BallAndSocketJoint>(u"a"), physicstest::Joint<zo::HingeJoint>(u"b"),
        physicstest::Joint<zo::FixedJoint>(u"c"),         physicstest::Joint<zo::SliderJoint>(u"d"),
        physicstest::Joint<zo::EulerAngularMotor>(u"e"),  physicstest::Joint<zo::UniversalJoint>(u"f"),
        physicstest::Joint<zo::AxisAngularMotor>(u"g"),   physicstest::Joint<zo::Hinge2Joint>(u"h"),
        physicstest::Joint<zo::PhysicsJoint>(u"i"),
    };
    object.Create(x::Matrix4x4::Identity);
    ASSERT_EQ(object.GetGeomCount(), 1);
    test::RecordingDebugPanel panel;

    // As made: the tree and the joints, no geometry. Fixed joints and motors draw nothing.
    EXPECT_TRUE(server->showObjects);
    EXPECT_TRUE(server->showBodiesAndJoints);
    EXPECT_FALSE(server->showGeoms);
    std::vector<zo::RenderQueueElement*> queued;
    Frame([&] {
        object.Render();
        queued = Queued();
    });
    // In the order of the joints above with the meshless ones left out, because visuals are
    // compared by index.
    const Server::JointMesh drawn[] = {Server::kBallAndSocket, Server::kHinge, Server::kSlider, Server::kUniversal,
                                       Server::kHinge2};
    ASSERT_EQ(server->GetVisuals().size(), std::size(drawn));
    // One mesh instance from the tree and five joint visuals make six, the tree's coming first.
    ASSERT_EQ(queued.size(), 1 + std::size(drawn));
    auto* boxNode = x::DynamicCast<zo::MeshNode>(physicstest::FindNode(object.GetRoot(), u"box"));
    ASSERT_NE(boxNode, nullptr);
    EXPECT_EQ(queued[0], boxNode->GetInstances()[0].GetPtr());
    for (size_t i = 0; i < std::size(drawn); ++i) {
        SCOPED_TRACE(i);
        const Server::VisualJoint* visual = server->GetVisuals()[i].GetPtr();
        EXPECT_EQ(queued[1 + i], visual);
        ASSERT_NE(server->GetJointMesh(drawn[i]), nullptr);
        // A visual refers to the server's own mesh node for its kind and has no copy.
        EXPECT_EQ(visual->GetMeshNode(), server->GetJointMesh(drawn[i]));
        EXPECT_EQ(visual->GetMatrix(), x::Matrix4x4::Identity);
        EXPECT_EQ(visual->GetColour(), x::Color4_<float>(1, 1, 1, 1));
    }
    EXPECT_TRUE(panel.shapes.empty());
    EXPECT_EQ(Draws(), 1 + std::size(drawn));

    // Only the geometries: the sphere of the body's transform, on the panel.
    server->showObjects = server->showBodiesAndJoints = false;
    server->showGeoms = true;
    Frame([&] {
        object.Render();
        queued = Queued();
    });
    // Geometries go straight to the panel and leave the pipeline's queue empty.
    EXPECT_TRUE(queued.empty());
    // The panel has recorded since before the first frame, so a count of one also shows that the
    // sphere was not drawn twice.
    ASSERT_EQ(panel.shapes.size(), 1u);
    EXPECT_EQ(panel.shapes[0].kind, test::RecordingDebugPanel::ShapeKind::Sphere);
    EXPECT_EQ(panel.shapes[0].size.x, 0.0f);
}

// Queues two hinge visuals in one frame, a white one by the joint's own DebugDraw and an orange
// one by a direct call, and checks the colour and place each gives the mesh they share.
TEST_F(PhysicsServerOnRecording, AVisualTintsByTheTextureFactorAndDrawsItsMeshWhereItStands)
{
    WriteJointMeshes();
    const x::Matrix4x4 at = nodetest::Translate(2, 3, 4);
    const x::Color4_<float> orange(1, 0.5f, 0, 1);
    // Drops the calls made during set-up, so that the exact lists and counts below hold this frame
    // alone.
    script->calls.clear();
    Frame([&] {
        zo::HingeJoint().DebugDraw();
        server->DrawHingeJoint(at, orange);
    });
    // State 60 is Direct3D 9's texture factor. It is set once per visual in queuing order, white
    // before orange.
    EXPECT_EQ(script->Calls("SetRenderState(60,"),
              (std::vector<std::string>{"SetRenderState(60," + std::to_string(zo::ColorToARGB({1, 1, 1, 1})) + ")",
                                        "SetRenderState(60," + std::to_string(zo::ColorToARGB(orange)) + ")"}));
    EXPECT_EQ(zo::ColorToARGB({1, 1, 1, 1}), 0xFFFFFFFFu);
    EXPECT_EQ(Draws(), 2u);
    // The one mesh node of its kind stands where the last visual put it.
    zo::MeshNode* mesh = server->GetJointMesh(Server::kHinge);
    ASSERT_NE(mesh, nullptr);
    // Both visuals move the same node while they draw: the first puts it at the identity, the
    // second at (2, 3, 4), and nothing moves it back afterwards.
    EXPECT_EQ(mesh->GetControl()->GetMatrix(), at);
    EXPECT_EQ(mesh->GetWorldMatrix(), at);
    EXPECT_EQ(server->GetVisuals()[0]->GetMaterial(), mesh->GetInstances()[0]->GetMaterial());

    // A mesh without a matrix controller is queued but draws nothing.
    folder.Write(kJointFiles[Server::kUniversal], MeshNodeFile(false));
    script->calls.clear();
    Frame([&] { zo::UniversalJoint().DebugDraw(); });
    // One and not three: the two hinge visuals of the frame before are gone from the list.
    EXPECT_EQ(server->GetVisuals().size(), 1u);
    EXPECT_TRUE(script->Calls("SetRenderState(60,").empty());
    EXPECT_EQ(Draws(), 0u);
}

// Tells two failures apart: a file that loads but has no mesh node is passed over quietly, while a
// file that cannot be found throws.
TEST_F(PhysicsServerOnRecording, AFileWithoutAMeshNodeIsTriedAgainAndAMissingOneIsAnError)
{
    // A plain node is no mesh: nothing is queued, and the file is read again next time.
    x::H<zo::Node> plain(new zo::Node);
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"plain.sff");
        writer.OpenChunk(zo::SceneID);
        plain->Save(writer);
        writer.CloseChunk();
    }
    folder.Write(kJointFiles[Server::kSlider], sfftest::Written(*stream));
    Frame([&] { server->DrawSliderJoint(x::Matrix4x4::Identity, {1, 1, 1, 1}); });
    EXPECT_EQ(server->GetJointMesh(Server::kSlider), nullptr);
    EXPECT_TRUE(server->GetVisuals().empty());
    // Puts a proper mesh under the same path. The next draw finds it only because the failed try
    // was not remembered.
    folder.Write(kJointFiles[Server::kSlider], MeshNodeFile(true));
    Frame([&] { zo::SliderJoint().DebugDraw(); });
    EXPECT_NE(server->GetJointMesh(Server::kSlider), nullptr);
    EXPECT_EQ(server->GetVisuals().size(), 1u);

    // WriteJointMeshes is not called in this test, so the Hinge2 file does not exist. The
    // exception's text must contain the path, written with backslashes as the server asks for it.
    try {
        server->DrawHinge2Joint(x::Matrix4x4::Identity, {1, 1, 1, 1});
        ADD_FAILURE() << "drawn from a missing file";
    } catch (const x::Exception& e) {
        EXPECT_NE(e.GetText().find(u"engine\\physicsserver\\Hinge2Joint.sff"), std::u16string::npos)
            << x::ToNarrow(e.GetText());
    }
    // The failed load leaves no half-made mesh behind.
    EXPECT_EQ(server->GetJointMesh(Server::kHinge2), nullptr);
}

// The pipeline keeps bare pointers to the visuals between queuing and drawing, so the list must
// neither move nor drop its elements within a frame, and must not grow from frame to frame.
TEST_F(PhysicsServerOnRecording, TheVisualsOfAFrameStayPutUntilALaterFrameDraws)
{
    WriteJointMeshes();
    x::H<zo::PhysicsJoint> ball(new zo::BallAndSocketJoint), hinge(new zo::HingeJoint);
    constexpr int kFrames = 1000;
    for (int frame = 0; frame < kFrames; ++frame) {
        std::vector<zo::RenderQueueElement*> queued;
        Frame([&] {
            // Three rounds of two joints queue six visuals per frame, though only two joint
            // objects and two meshes are in use.
            for (int i = 0; i < 3; ++i) {
                ball->DebugDraw();
                hinge->DebugDraw();
            }
            queued = Queued();
        });
        // The pipeline's pointers are the list's elements, unmoved by the later queuing.
        ASSERT_EQ(server->GetVisuals().size(), 6u) << frame;
        ASSERT_EQ(queued.size(), 6u);
        for (size_t i = 0; i < queued.size(); ++i)
            ASSERT_EQ(queued[i], server->GetVisuals()[i].GetPtr());
    }
    // The calls are not cleared between frames, so the total is 6 * 1000 = 6000 draws.
    EXPECT_EQ(Draws(), size_t(6 * kFrames));
}

// Needs a data folder for the settings file but no device, pipeline or camera.
class PhysicsServerSettings : public physicstest::DataFolder {};

// Takes the switches through a whole cycle: changed, stored when the last pointer goes, saved to
// the file, loaded again and read by a new pointer.
TEST_F(PhysicsServerSettings, TheSwitchesAreStoredAtReleaseAndRestoredAtTheNextUse)
{
    x::ContextManager& manager = x::ContextManager::Instance();
    const std::u16string file = folder.Path(u"settings.xml");
    manager.Load(file);
    {
        // The end of this block releases the server, which hands its switches to the manager. Save
        // must therefore come after the block, or it would write the old values.
        x::ContextPtr<Server> first;
        ASSERT_NE(first.Get(), nullptr);
        // These two are set against their starting values, true and false, while
        // showBodiesAndJoints stays as made; a restore that did nothing would be noticed.
        first->showObjects = false;
        first->showGeoms = true;
    }
    manager.Save();
    const std::vector<uint8_t> bytes = folder.Read("settings.xml");
    std::u16string text;
    // The file is UTF-16 with the low byte first. Reading starts at 2 to pass the byte order mark,
    // and the bytes 3C 00 become the character '<'.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += char16_t(bytes[i] | (bytes[i + 1] << 8));
    EXPECT_NE(text.find(u"<PhysicsServer showObjects=\"0\" showBodiesAndJoints=\"1\" showGeoms=\"1\""),
              std::u16string::npos)
        << x::ToNarrow(text);

    // Loads the file again so that the second pointer gets its values from what was written.
    manager.Load(file);
    x::ContextPtr<Server> second;
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_FALSE(second->showObjects);
    EXPECT_TRUE(second->showBodiesAndJoints);
    EXPECT_TRUE(second->showGeoms);
}

} // namespace
