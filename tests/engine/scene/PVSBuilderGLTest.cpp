/*
 * Builds a visible set from real occlusion queries and checks which boxes it names. The fixture
 * prepares a solid effect, a pipeline and a camera. The test then builds five boxes, saves and
 * reloads them as a scene, and runs the builder on the loaded copy. The result is saved and loaded
 * again to show that the sets survive the file. Pipeline, camera, current scene and sampling flag
 * are globals that the builder's run depends on, and TearDown clears them.
 */
#include "tests/engine/render/EffectGlFixture.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/support/BoxMesh.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/PipelineFakes.h"

#include "engine/render/zoEffect.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPVSBuilder.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

// Visible sets built with the device's own occlusion queries on OpenGL under Xvfb, over a
// scene written and read back through the scene file.
namespace {

using nodetest::V3;

constexpr int kSize = 64;

class PVSOnOpenGL : public test::EffectGlFixture<kSize> {
protected:
    void SetUp() override
    {
        EffectGlFixture::SetUp();
        // Without a display nothing below is set up. The test asks Ready again and skips itself.
        if (!Ready())
            return;
        zo::RegisterMeshNodeKinds();
        // The effect and pipeline files have to exist before the packs are opened and the pipeline
        // is loaded by name.
        folder_.Write("effects/solid.fx", test::SolidEffect("1, 1, 1"));
        folder_.Write("effects/pipeline.xml", test::kOpaquePipeline);
        OpenPacks();
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(1.0f, 0.75f, 0.5f, 100);
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(x::Matrix4x4::Identity, projection);
    }
    void TearDown() override
    {
        // The test body raises this flag. Clearing it here also covers a body that ended early on
        // a failed ASSERT.
        zo::pvs::samplingFlag = false;
        zo::Camera::current = nullptr;
        zo::Scene::current = nullptr;
        zo::SetGlobalPipeline(nullptr);
        EffectGlFixture::TearDown();
    }
};

x::H<zo::MeshNode> Box(const std::u16string& name, V3 at, float half, zo::Material* material,
                       zo::FilteredMeshManager* cache)
{
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->name = name;
    x::Matrix4x4 m = nodetest::Translate(at.x, at.y, at.z);
    // The diagonal scales the mesh and row 3 places it, so one shared cube mesh serves boxes of
    // different sizes.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = half;
    // The temporary handle ends with this statement. From then on the node's own reference keeps
    // the controller alive, and the next line reaches it through the node.
    node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
    node->GetControl()->SetMatrix(m);
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(cache);
    instance->SetMaterial(material);
    node->AddInstance(instance.GetPtr());
    return node;
}

// Seen from the origin, the wall covers x -3 to 3 from z 2 on, far more than the small box behind
// it needs to be hidden. On the other side the blocks end at x -0.5 and 0.5, leaving a gap one
// unit wide down to z -7. Lines through its far edges reach about 0.79 to each side at z -11,
// where the front of the last box spans -1 to 1, so its middle shows.
TEST_F(PVSOnOpenGL, HiddenBoxesGetNoEntryAndBoxesSeenThroughAGapDo)
{
    if (!Ready())
        GTEST_SKIP() << "no OpenGL display";
    x::H<zo::Effect> effect;
    zo::LoadEffect(effect, u"effects\\solid.fx", false, true);
    ASSERT_TRUE(effect && effect->GetDefaultTechnique());
    x::H<zo::Material> material(new zo::Material);
    material->SetEffect(effect);
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(test::CubeMesh()));

    // Ahead along +z a wall hides a small box; behind, along -z, two blocks leave a gap
    // through which another small box shows. Nothing else lies in those two views.
    x::H<zo::Scene> built(new zo::Scene);
    built->fileName = u"effects\\pvs.sff";
    x::H<zo::Node> statics(new zo::Node);
    statics->name = u"statics";
    statics->AddChild(Box(u"wall", {0, 0, 5}, 3, material.GetPtr(), cache.GetPtr()).GetPtr());
    statics->AddChild(Box(u"hidden", {0, 0, 12}, 1, material.GetPtr(), cache.GetPtr()).GetPtr());
    statics->AddChild(Box(u"left", {-2.5f, 0, -5}, 2, material.GetPtr(), cache.GetPtr()).GetPtr());
    statics->AddChild(Box(u"right", {2.5f, 0, -5}, 2, material.GetPtr(), cache.GetPtr()).GetPtr());
    statics->AddChild(Box(u"seen", {0, 0, -12}, 1, material.GetPtr(), cache.GetPtr()).GetPtr());
    built->GetRoot()->AddChild(statics.GetPtr());
    zo::SaveSceneFile(built.GetPtr());
    // From here on the test works on the loaded scene, so the builder sees nodes that went through
    // the file and not the ones built above.
    x::H<zo::Scene> scene = zo::LoadSceneFile(u"effects\\pvs.sff");
    ASSERT_NE(scene, nullptr);
    zo::Scene::current = scene;

    x::H<zo::pvs::SpaceAdvised> source(new zo::pvs::ListPointAdvised(u"none", 50));   // one set at the origin
    zo::pvs::PVS_Builder builder(u"statics", u"AnimatedPVS", x::H<zo::Node>(new zo::PVSNode).GetPtr(),
                                 source.GetPtr(), nullptr, 0);
    // Raised just before the run; TearDown lowers it.
    zo::pvs::samplingFlag = true;
    builder.Run(scene.GetPtr());
    zo::PVSNode* pvs = builder.pvsNode;
    ASSERT_NE(pvs, nullptr);
    ASSERT_EQ(pvs->visibleSets.size(), 1u);
    std::set<std::u16string> visible;
    // A visible set stores indexes into meshNodes, so they are turned into names here. The
    // std::set makes the check independent of their order.
    for (int32_t index : pvs->visibleSets[0]->visibleNodes)
        visible.insert(pvs->meshNodes[size_t(index)]->name);
    // The box named hidden is the only one of the five left out.
    EXPECT_EQ(visible, (std::set<std::u16string>{u"wall", u"left", u"right", u"seen"}));

    // The sets travel with the scene file.
    scene->fileName = u"effects\\pvs2.sff";
    zo::SaveSceneFile(scene.GetPtr());
    x::H<zo::Scene> again = zo::LoadSceneFile(u"effects\\pvs2.sff");
    ASSERT_NE(again, nullptr);
    zo::PVSNode* loaded = nullptr;
    // The loaded node is found by its type among the root's children. The pointer is borrowed and
    // stays valid only while the loaded scene lives.
    for (const x::H<zo::Node>& child : again->GetRoot()->GetChildren())
        if (auto* p = dynamic_cast<zo::PVSNode*>(child.GetPtr()))
            loaded = p;
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->visibleSets.size(), 1u);
    EXPECT_EQ(loaded->visibleSets[0]->visibleNodes, pvs->visibleSets[0]->visibleNodes);
    // All five mesh nodes are listed, the hidden one too; being hidden only keeps a node's index
    // out of the set. Equal indexes above mean the same boxes only if this list keeps its order in
    // the file.
    EXPECT_EQ(loaded->meshNodes.size(), 5u);
}

} // namespace
