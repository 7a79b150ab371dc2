/*
 * Drives the console commands that build KD-trees and visible sets, and inspects the nodes they
 * add to the current scene. MakeScene has to run first, since it creates the scene, the "statics"
 * node and the current camera; the helpers for the path and for further meshes then add to that
 * scene. The tests also check that the global sampling flag is off again after a command, whether
 * it finished or gave up.
 */
#include "ConsoleFixture.h"

#include "engine/console/zoEngineCommands.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoKDTreeNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPVSNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSplineNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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
            // The box is given by hand because these nodes have no mesh instances to take one
            // from.
            mesh->SetLocalAabb({{-1, -1, -1}, {1, 1, 1}});
            mesh->SetIsLocalAabb(true);
            x::H<zo::MatrixC> control(new zo::MatrixC);
            x::Matrix4x4 at;
            // The meshes stand at x = 0, 4 and 8, so their boxes of width 2 leave gaps of 2
            // between them.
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
        // The search goes by name and the cast then drops nodes of other types, so a node that
        // merely shares the name is not returned.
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
        // A flag left on by a refused command would carry over into whatever runs next, as it is
        // global.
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
    // One line is printed for each gathered mesh, three in all; other lines may stand between the
    // first and the last.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::u16string& l) { return l.starts_with(u"^2Node added"); }), 3);
    const std::vector<zo::KDTreeNode*> trees = Found<zo::KDTreeNode>(u"KDTreeNode");
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0]->type, u"KDTreeNode");
    EXPECT_EQ(trees[0]->objects.size(), 3u);
    // The tree's storage depends on the number of objects alone, so the expected size can be
    // computed from 3.
    EXPECT_EQ(trees[0]->words.size(), zo::KDTree::WordCount(3));
    EXPECT_TRUE(trees[0]->IsValid());
}

TEST_F(VisibilityCommands, AListWithoutPointsSamplesTheOriginOnce)
{
    MakeScene();
    const std::vector<std::u16string> lines = Output(u"scene:BuildPVSByListNode(\"statics\", \"point\", 2, 1);");
    ASSERT_GE(lines.size(), 3u);
    // The missing points are reported, yet the build goes on and samples the origin instead.
    EXPECT_EQ(lines[0], u"^1нет точек в сцене для построения PVS");
    EXPECT_EQ(lines[1], u"Building PVS...");
    EXPECT_EQ(lines.back(), u"Building PVS completed");
    EXPECT_FALSE(zo::pvs::samplingFlag);
    zo::NodeList roots = zo::Scene::current->GetRoot()->GetChildren();
    // The new node is appended, so it is the last child of the root.
    auto* pvs = dynamic_cast<zo::PVSNode*>(roots.back().GetPtr());
    ASSERT_NE(pvs, nullptr);
    EXPECT_EQ(pvs->meshNodes.size(), 3u);
    // The last argument of the command, 1, ends up as the merge rounds, and the step 2 is used
    // along all three axes.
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
    // The one child is "statics" from MakeScene, so the failed command left no half-built node
    // behind.
    EXPECT_EQ(zo::Scene::current->GetRoot()->GetChildren().size(), 1u);
}

// A path of type "path" straight along x from the origin to (8, 0, 0).
void AddStraightPath()
{
    using Curve = zo::SplineNode::Curve;
    x::H<Curve> curve(new Curve);
    curve->keys.resize(2);
    curve->keys[0].time = 0;
    curve->keys[0].value = curve->keys[0].in = {0, 0, 0};
    // The handles lie at one and two thirds of the way, 8/3 and 16/3. For a cubic Bezier curve
    // that makes x = 8t, so equal steps in time are equal steps in distance.
    curve->keys[0].out = {8.0f / 3, 0, 0};
    curve->keys[1].time = 1;
    curve->keys[1].value = curve->keys[1].out = {8, 0, 0};
    curve->keys[1].in = {16.0f / 3, 0, 0};
    // Has to follow the keys, since it prepares the curve from them.
    curve->PreCalc();
    x::H<zo::SplineNode> path(new zo::SplineNode);
    path->name = u"walk";
    path->type = u"path";
    path->SetControl(new zo::MatrixC);
    path->SetCurve(curve.GetPtr());
    zo::Scene::current->GetRoot()->AddChild(path.GetPtr());
}

// A static mesh under "statics" with the given box and, when asked, a collider that fills it.
void AddStatic(const char16_t* name, const x::Box_<float>& box, bool solid)
{
    x::H<zo::MeshNode> mesh(new zo::MeshNode);
    mesh->name = name;
    mesh->SetLocalAabb(box);
    mesh->SetIsLocalAabb(true);
    mesh->SetControl(new zo::MatrixC);
    if (solid) {
        x::H<ce::Box> collider(new ce::Box);
        // For the floor box from (-2, -2, -2) to (10, -1, 2) this gives the centre (4, -1.5, 0)
        // and the half size (6, 0.5, 2).
        collider->SetCenter((box.min + box.max) * 0.5f);
        collider->SetHalfSize((box.max - box.min) * 0.5f);
        mesh->SetCollider(collider.GetPtr());
    }
    zo::NodeList statics;
    zo::Scene::current->FindNodesByName(statics, u"statics");
    // at throws when no "statics" node exists, so calling this before MakeScene fails at once.
    statics.at(0)->AddChild(mesh.GetPtr());
}

TEST_F(VisibilityCommands, ASplineIsSampledEveryStepAlongItsLineAtEachHeightOverTheFloor)
{
    MakeScene();
    AddStatic(u"floor", {{-2, -2, -2}, {10, -1, 2}}, true);
    // The tower has a box but no collider, so it cannot serve as ground. Its top at y = 10 lies
    // above the higher of the two sampled heights.
    AddStatic(u"tower", {{-1, -1, -1}, {1, 10, 1}}, false);
    AddStraightPath();
    zo::Scene::current->Update();   // as a frame of the running game leaves the boxes
    const std::vector<std::u16string> lines = Output(u"scene:BuildPVSBySpline(\"statics\", \"path\", 2, 0, 0);");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), u"Building PVS...");
    EXPECT_EQ(lines.back(), u"Building PVS completed");
    EXPECT_FALSE(zo::pvs::samplingFlag);
    std::vector<zo::PVSNode*> built;
    for (const x::H<zo::Node>& node : zo::Scene::current->GetRoot()->GetChildren())
        if (auto* pvs = dynamic_cast<zo::PVSNode*>(node.GetPtr()))
            built.push_back(pvs);
    ASSERT_EQ(built.size(), 1u);
    // The three meshes of MakeScene plus the floor and the tower.
    EXPECT_EQ(built[0]->meshNodes.size(), 5u);
    // The floor's top is at y = -1: a set two and seven above it over every step of the line.
    std::vector<std::pair<int, int>> xAndHeight;
    for (const x::H<zo::PVSNode::VisibleSet>& set : built[0]->visibleSets) {
        const x::Vector3_<float>& at = set->vPosition;
        EXPECT_NEAR(at.z, 0, 1e-3f);
        // Positions are rounded to whole numbers because the curve yields values such as 1.9999; z
        // is checked with a tolerance for the same reason.
        xAndHeight.emplace_back(int(std::lround(at.x)), int(std::lround(at.y)));
    }
    // Sorting leaves the order of sampling open, but a missing or doubled position still shows.
    std::sort(xAndHeight.begin(), xAndHeight.end());
    std::vector<std::pair<int, int>> expected;
    // Five places along the line, x = 0, 2, 4, 6 and 8, at the heights -1 + 2 = 1 and -1 + 7 = 6
    // make ten sets.
    for (int x = 0; x <= 8; x += 2)
        for (int y : {1, 6})
            expected.emplace_back(x, y);
    EXPECT_EQ(xAndHeight, expected);
}

TEST_F(VisibilityCommands, ASplineOverNoFloorStopsAtThePointOutsideTheScene)
{
    MakeScene();
    AddStraightPath();
    // With nothing to stand on, the first point is far below every mesh.
    const std::vector<std::u16string> lines = Output(u"scene:BuildPVSBySpline(\"statics\", \"path\", 2, 0, 0);");
    ASSERT_FALSE(lines.empty());
    // The error is the last line, so no completion message follows it.
    EXPECT_EQ(lines.back(), u"^1PVS_Builder: Camera in wrong place");
    EXPECT_FALSE(zo::pvs::samplingFlag);
}

} // namespace
