/*
 * Drives the visible set builder on a recording device whose occlusion results are scripted, so
 * the test decides how many pixels each query reports. The fixture installs a pipeline and a
 * camera as globals and removes them afterwards. The test builds the same mesh node twice under
 * two fresh PVS nodes. The script's list of counts is shared by both builds and consumed from the
 * front, so their order matters.
 */
#include "tests/engine/render/EffectTestSupport.h"
#include "tests/engine/scene/MeshFixtures.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/support/PipelineFakes.h"

#include "engine/render/zoMaterial.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPVSBuilder.h"

#include <gtest/gtest.h>

// The builder on the recording device: the pixel counts come from the device's occlusion
// queries, scripted one per drawn instance of the counting pass.
namespace {

class PVSBuilderOnRecording : public rendertest::EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        Write("solid.fx", rendertest::Technique("Solid", "", "vs_2_0", "ps_2_0"));
        folder.Write("effects/pipeline.xml", test::kOpaquePipeline);
        zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        zo::Camera::current = new zo::Camera;
    }
    void TearDown() override
    {
        // The globals are released while the base fixture is still up, in the reverse order of
        // SetUp.
        zo::Camera::current = nullptr;
        zo::SetGlobalPipeline(nullptr);
        EffectFixture::TearDown();
    }
};

TEST_F(PVSBuilderOnRecording, TheQueriesCountsMakeTheSets)
{
    zo::RegisterMeshNodeKinds();
    x::H<zo::Material> material(new zo::Material);
    material->SetEffect(x::H<zo::Effect>(&Load(u"solid.fx")));
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(meshtest::Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})));
    x::H<zo::MeshNode> mesh(new zo::MeshNode);
    mesh->name = u"m";
    mesh->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
    mesh->GetControl()->SetMatrix(nodetest::Translate(3, 0, 0));
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(cache.GetPtr());
    instance->SetMaterial(material.GetPtr());
    mesh->AddInstance(instance.GetPtr());
    // Build is called directly on the PVS node, so the controller's position (3, 0, 0) is first
    // carried into the world matrix here.
    mesh->Update();
    x::H<zo::PVSNode> pvs(new zo::PVSNode);
    pvs->AddChild(mesh.GetPtr());

    // Of the six views only the one along +x holds the node: one counted instance a build.
    script->occlusionCounts = {0, 4};
    zo::pvs::PVS_Builder builder(u"", u"", nullptr,
                                 x::H<zo::pvs::ListPointAdvised>(new zo::pvs::ListPointAdvised(u"none", 1)).GetPtr(),
                                 nullptr, 0);
    // This build takes the 0. The set is still created, but with no node in it, and the 4 remains
    // for the second build.
    ASSERT_TRUE(builder.Build(pvs.GetPtr()));
    ASSERT_EQ(pvs->visibleSets.size(), 1u);
    EXPECT_TRUE(pvs->visibleSets[0]->visibleNodes.empty());
    EXPECT_EQ(script->occlusionCounts.size(), 1u);
    // One BeginScene and one Present: the whole build is a single frame on the device.
    EXPECT_EQ(script->Calls("BeginScene").size(), 1u);
    EXPECT_EQ(script->Calls("Present").size(), 1u);

    // The same node built again from scratch: the count of 4 makes it visible.
    x::H<zo::PVSNode> again(new zo::PVSNode);
    // The node leaves its first parent before joining the second. The test's own handle keeps it
    // alive in between.
    pvs->RemoveChild(mesh.GetPtr());
    again->AddChild(mesh.GetPtr());
    zo::pvs::PVS_Builder second(u"", u"", nullptr,
                                x::H<zo::pvs::ListPointAdvised>(new zo::pvs::ListPointAdvised(u"none", 1)).GetPtr(),
                                nullptr, 0);
    ASSERT_TRUE(second.Build(again.GetPtr()));
    ASSERT_EQ(again->visibleSets.size(), 1u);
    // The entry is an index, and the only mesh node has index 0.
    EXPECT_EQ(again->visibleSets[0]->visibleNodes, std::vector<int32_t>{0});
    EXPECT_TRUE(script->occlusionCounts.empty());
    // The 4 pixels counted for the node do not stay on it: its counter is back at zero once the
    // build is done, so a later build would not start from an old count.
    EXPECT_EQ(mesh->pixelCount, 0);
}

} // namespace
