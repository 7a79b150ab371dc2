#include "ConsoleFixture.h"

#include "engine/console/zoEngineCommands.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoKDTreeNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPVSNode.h"
#include "engine/scene/zoScene.h"

#include <gtest/gtest.h>

#include <algorithm>

// The console commands that build KD-trees and visible sets over the current scene.
namespace {

class VisibilityCommands : public test::EngineCommandsFixture {
protected:
    // A scene whose node "statics" holds three static mesh nodes in a row.
    void MakeScene()
    {
        zo::Scene::current = new zo::Scene;
        x::H<zo::Node> statics(new zo::Node);
        statics->name = u"statics";
        for (int i = 0; i < 3; ++i) {
            x::H<zo::MeshNode> mesh(new zo::MeshNode);
            mesh->name = u"m" + x::IntToStr(i);
            mesh->SetLocalAabb({{-1, -1, -1}, {1, 1, 1}});
            x::H<zo::MatrixC> control(new zo::MatrixC);
            x::Matrix4x4 at;
            at.m[3][0] = float(i) * 4;
            control->SetMatrix(at);
            mesh->SetControl(control.GetPtr());
            statics->AddChild(mesh.GetPtr());
        }
        zo::Scene::current->GetRoot()->AddChild(statics.GetPtr());
        x::H<zo::Camera> camera(new zo::Camera);
        x::Matrix4x4 projection;
        projection.SetPerspectiveFov(1, 0.75f, 0.5f, 100);
        camera->SetProjection(projection);
        zo::Camera::current = camera;
    }
    template <class T>
    std::vector<T*> Found(const std::u16string& name)
    {
        zo::NodeList nodes;
        zo::Scene::current->FindNodesByName(nodes, name);
        std::vector<T*> out;
        for (const x::H<zo::Node>& node : nodes)
            if (auto* t = dynamic_cast<T*>(node.GetPtr()))
                out.push_back(t);
        return out;
    }
};

TEST_F(VisibilityCommands, WithoutASceneNothingIsBuilt)
{
    struct Case { const char16_t* typed; const char16_t* said; } cases[] = {
        {u"scene:BuildPVSBySpline(\"statics\", \"path\", 2, 10, 0);", u"Couldn't buid PVS.No scene"},
        {u"scene:BuildPVSByListNode(\"statics\", \"point\", 2, 0);", u"Couldn't buid PVS.No scene"},
        {u"scene:BuildKDTrees(\"statics\");", u"^1Couldn't buid KDTrees.No scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.typed));
        EXPECT_EQ(Output(c.typed), std::vector<std::u16string>{c.said});
        EXPECT_FALSE(zo::pvs::samplingFlag);
    }
}

TEST_F(VisibilityCommands, KDTreesAreBuiltOverTheGatheredMeshes)
{
    MakeScene();
    const std::vector<std::u16string> lines = Output(u"scene:BuildKDTrees(\"statics\");");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), u"^2Start build TreeNodes...");
    EXPECT_EQ(lines.back(), u"^2End build TreeNodes.");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::u16string& l) { return l.starts_with(u"^2Node added"); }), 3);
    const std::vector<zo::KDTreeNode*> trees = Found<zo::KDTreeNode>(u"KDTreeNode");
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0]->type, u"KDTreeNode");
    EXPECT_EQ(trees[0]->objects.size(), 3u);
    EXPECT_EQ(trees[0]->words.size(), zo::KDTree::WordCount(3));
    EXPECT_TRUE(trees[0]->IsValid());
}

TEST_F(VisibilityCommands, AListWithoutPointsSamplesTheOriginOnce)
{
    MakeScene();
    const std::vector<std::u16string> lines = Output(u"scene:BuildPVSByListNode(\"statics\", \"point\", 2, 1);");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"^1нет точек в сцене для построения PVS");
    EXPECT_EQ(lines[1], u"Building PVS...");
    EXPECT_EQ(lines.back(), u"Building PVS completed");
    EXPECT_FALSE(zo::pvs::samplingFlag);
    zo::NodeList roots = zo::Scene::current->GetRoot()->GetChildren();
    auto* pvs = dynamic_cast<zo::PVSNode*>(roots.back().GetPtr());
    ASSERT_NE(pvs, nullptr);
    EXPECT_EQ(pvs->meshNodes.size(), 3u);
    EXPECT_EQ(pvs->mergeRounds, 1);
    EXPECT_EQ(pvs->stepSize, (x::Vector3_<float>{2, 2, 2}));
    ASSERT_EQ(pvs->visibleSets.size(), 1u);
    EXPECT_EQ(pvs->visibleSets[0]->vPosition, (x::Vector3_<float>{0, 0, 0}));
}

TEST_F(VisibilityCommands, NoSplineNoBuild)
{
    MakeScene();
    EXPECT_EQ(Output(u"scene:BuildPVSBySpline(\"statics\", \"path\", 2, 10, 0);"),
              std::vector<std::u16string>{u"Couldn't buid PVS.Find SplineNode failed"});
    EXPECT_EQ(zo::Scene::current->GetRoot()->GetChildren().size(), 1u);
}

} // namespace
