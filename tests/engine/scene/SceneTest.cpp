/*
 * Builds scenes by hand or from bytes and checks how nodes, cells and the collision world stay in
 * step. Collider makes nodes that land in the static or the dynamic list of the world, Update runs
 * the pass over them, and HitRecorder keeps the reported pairs in order, so the tests can check
 * the sequence as well as the count. Other tests cover enumeration, moving static subtrees, the
 * triangle view, the factory for game objects and reflection. The factory is global and is put
 * back by the test that sets it.
 */
#include "SceneFixtures.h"

#include "base/xException.h"
#include "base/xReflection.h"
#include "base/xStr.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "tests/support/ConsoleValuesTable.h"
#include "tests/support/RecordingDebugPanel.h"
#include "tests/support/SffBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using namespace scenetest;
using nodetest::MakeBox;
using nodetest::MakeNode;
using nodetest::MovingC;

struct HitRecorder {
    void OnHit(zo::NodeIntersectInfo* info) { hits.emplace_back(info->hitNode->name, info->otherNode->name); }
    std::vector<std::pair<std::u16string, std::u16string>> hits;
};

// The control decides the list: MovingC makes the node dynamic, MatrixC leaves it static. Control
// and collider are in place before AddChild, so the node enters the scene complete. The box has
// half-size 1, so nodes less than 2 apart on x overlap.
x::H<zo::Node> Collider(zo::Node* parent, const std::u16string& name, bool moving, float x = 0)
{
    x::H<zo::Node> node = MakeNode(name);
    if (moving)
        node->SetControl(new MovingC);
    else
        node->SetControl(new zo::MatrixC);
    node->GetControl()->SetMatrix(nodetest::Translate(x, 0, 0));
    node->SetCollider(MakeBox(1).GetPtr());
    parent->AddChild(node.GetPtr());
    return node;
}

TEST(Scene, AnEmptySceneFileHasBothTreesAndCountsNoTests)
{
    test::RecordingDebugPanel panel;
    x::H<zo::Scene> scene = Loaded(test::SffBuilder().Id(zo::SceneID).Close().Build());
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->GetRoot()->GetChildren().empty());
    EXPECT_TRUE(scene->GetStaticNode()->GetChildren().empty());
    EXPECT_TRUE(scene->GetCells().empty());
    EXPECT_TRUE(scene->GetPortals().empty());
    EXPECT_EQ(scene->GetRoot()->GetScene(), scene.GetPtr());
    scene->Update();
    scene->BuildBatch();
    EXPECT_EQ(panel.texts, std::vector<std::u16string>{u"CollisionTests = 0"});
    EXPECT_TRUE(panel.lines.empty());
}

TEST(Scene, StaticAgainstEachMovingColliderThenTheMovingPair)
{
    zo::Scene scene;
    HitRecorder recorder;
    scene.GetCollisionWorld()->onCollision.Connect(&recorder, &HitRecorder::OnHit);
    // At 0, 0.5 and -0.5 the three boxes all overlap. s is added last but still comes first in the
    // hits: two tests of s against d1 and d2, then one for the moving pair, 3 in all.
    Collider(scene.GetRoot(), u"d1", true);
    Collider(scene.GetRoot(), u"d2", true, 0.5f);
    Collider(scene.GetRoot(), u"s", false, -0.5f);
    // A node without collider takes no part.
    MakeNode(u"plain", scene.GetRoot());
    scene.Update();
    EXPECT_EQ(zo::CollisionWorld::testCount, 3u);
    const std::vector<std::pair<std::u16string, std::u16string>> expected{
        {u"s", u"d1"}, {u"s", u"d2"}, {u"d1", u"d2"}};
    EXPECT_EQ(recorder.hits, expected);
}

x::H<zo::CollisionObject> Member(zo::Node* node)
{
    x::H<zo::CollisionObject> object(new zo::CollisionObject);
    object->node = node;
    return object;
}

TEST(Scene, AFilledSpaceTakesThePlaceOfTheRegistryPasses)
{
    zo::Scene scene;
    HitRecorder recorder;
    zo::CollisionWorld& world = *scene.GetCollisionWorld();
    world.onCollision.Connect(&recorder, &HitRecorder::OnHit);
    x::H<zo::Node> a = Collider(scene.GetRoot(), u"a", true);
    x::H<zo::Node> b = Collider(scene.GetRoot(), u"b", false, 0.5f);
    x::H<zo::Node> plain = MakeNode(u"plain", scene.GetRoot());
    zo::CollisionSpace& space = world.GetSpace();
    for (zo::Node* node : {a.GetPtr(), b.GetPtr(), plain.GetPtr()})
        space.members.push_back(Member(node));

    test::RecordingDebugPanel panel;
    test::ConsoleValuesTable values;
    values.SetBool(u"ce:showCollisions", true);
    scene.Update();
    // Every pair of members; the node without collider is no test. A pair's second
    // object tests itself against the first, so it is the hit node.
    EXPECT_EQ(zo::CollisionWorld::testCount, 1u);
    // If the registry passes ran as well, static b against moving a would add a second test and a
    // second hit.
    EXPECT_EQ(recorder.hits, (std::vector<std::pair<std::u16string, std::u16string>>{{u"b", u"a"}}));
    EXPECT_EQ(space.bounds.max.x, 1.5f);
    // The first box in red, the second in green, twelve edges each, and the normals in red.
    ASSERT_GE(panel.lines.size(), 24u);
    EXPECT_EQ(panel.lines[0].colour, (x::Color4_<float>{1, 0, 0, 1}));
    EXPECT_EQ(panel.lines[12].colour, (x::Color4_<float>{0, 1, 0, 1}));

    // Only the listed pairs.
    recorder.hits.clear();
    // With pairMode 1 the pass goes by pairs. The pair lists b first and a second, so a becomes
    // the hit node and the result is the reverse of the one above.
    space.pairMode = 1;
    space.pairs = {{space.members[1], space.members[0]}};
    scene.Update();
    EXPECT_EQ(recorder.hits, (std::vector<std::pair<std::u16string, std::u16string>>{{u"a", u"b"}}));
    // The count is for one Update and not a running total, or it would be 2 here.
    EXPECT_EQ(panel.texts.back(), u"CollisionTests = 1");
}

TEST(Scene, AStaticFlagChangeMovesTheNodeBetweenTheLists)
{
    zo::Scene scene;
    x::H<zo::Node> node = Collider(scene.GetRoot(), u"n", false);
    zo::CollisionWorld& world = *scene.GetCollisionWorld();
    EXPECT_EQ(world.GetStaticNodes(), std::vector<zo::Node*>{node.GetPtr()});
    EXPECT_TRUE(world.GetDynamicNodes().empty());

    node->SetControl(new MovingC);
    EXPECT_TRUE(world.GetStaticNodes().empty());
    EXPECT_EQ(world.GetDynamicNodes(), std::vector<zo::Node*>{node.GetPtr()});

    node->SetCollider(nullptr);
    EXPECT_TRUE(world.GetDynamicNodes().empty());
    // Nodes without collider and null nodes never enter.
    world.Register(nullptr);
    world.Register(node.GetPtr());
    world.Unregister(nullptr);
    EXPECT_TRUE(world.GetStaticNodes().empty() && world.GetDynamicNodes().empty());
}

TEST(Scene, NodesThatOutliveTheSceneLeaveIt)
{
    x::H<zo::Node> kept;
    x::H<zo::Node> plain;
    {
        // The inner block destroys the scene while the handles outside keep both nodes alive. kept
        // is also in the collision world and plain is not; neither may hold on to the dead scene.
        zo::Scene scene;
        kept = Collider(scene.GetRoot(), u"kept", true);
        plain = MakeNode(u"plain", scene.GetRoot());
        EXPECT_EQ(kept->GetScene(), &scene);
    }
    EXPECT_EQ(kept->GetScene(), nullptr);
    EXPECT_EQ(plain->GetScene(), nullptr);
}

TEST(Scene, AReceiverMayTakeNodesOutOfTheSceneDuringThePass)
{
    zo::Scene scene;
    // The test holds only a. b and c lose the tree's handle at the first hit, while two more pairs
    // are still to come, so the pass has to keep its nodes usable until it ends.
    x::H<zo::Node> a = Collider(scene.GetRoot(), u"a", true);
    Collider(scene.GetRoot(), u"b", true);
    Collider(scene.GetRoot(), u"c", true);
    struct Remover {
        zo::Node* root;
        int calls = 0;
        void OnHit(zo::NodeIntersectInfo*)
        {
            ++calls;
            while (!root->GetChildren().empty())
                root->RemoveChild(root->GetChildren().back().GetPtr());
        }
    } remover{scene.GetRoot()};
    scene.GetCollisionWorld()->onCollision.Connect(&remover, &Remover::OnHit);
    scene.Update();
    EXPECT_EQ(remover.calls, 3);
    EXPECT_TRUE(scene.GetCollisionWorld()->GetDynamicNodes().empty());
}

TEST(Scene, StaticNodesAtSceneLevelAreRefused)
{
    // The id is a known one and is read inside a cell, so at scene level it gets a message of its
    // own, unlike the unknown 999.
    const std::u16string error =
        SceneError(test::SffBuilder().Id(zo::SceneID).Id(zo::StaticNodesID).Close().Close().Build());
    EXPECT_NE(error.find(u"#StaticNodes - Invalid child of Scene"), std::u16string::npos) << x::ToNarrow(error);
    // 999 is no chunk's id.
    EXPECT_NE(SceneError(test::SffBuilder().Id(zo::SceneID).Id(999).Close().Build()).find(u"Invalid child of Scene"),
              std::u16string::npos);
}

TEST(Scene, EnumerationAndSearchCoverRootStaticAndCells)
{
    zo::Scene scene;
    MakeNode(u"lamp", scene.GetRoot());
    MakeNode(u"floor", scene.GetStaticNode());
    x::H<zo::Cell> cell = MakeCell(u"hall", {{0, 0, 0}, {1, 1, 1}});
    MakeNode(u"lamp", cell->GetInnerNode());
    cell->SetStaticNode(new zo::Node(cell.GetPtr()));
    MakeNode(u"lamp", cell->GetStaticNode());
    scene.AddCell(cell.GetPtr());

    NameList names;
    // The order is the root tree, the static tree, then for the cell its inner tree and its static
    // tree. The empty names are the three unnamed tree roots.
    scene.Enumerate(&names);
    const std::vector<std::u16string> expected{u"", u"lamp", u"", u"floor", u"hall", u"lamp", u"", u"lamp"};
    EXPECT_EQ(names.names, expected);

    zo::NodeList found;
    scene.FindNodesByName(found, u"lamp");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->GetParent(), scene.GetRoot());
    EXPECT_EQ(found[1]->GetParent(), cell->GetInnerNode());
    EXPECT_EQ(found[2]->GetParent(), cell->GetStaticNode());
}

TEST(Scene, StaticSubtreesMoveIntoTheStaticTrees)
{
    zo::Scene scene;
    MakeNode(u"wall", scene.GetRoot());
    x::H<zo::Node> cue = MakeNode(u"cue", scene.GetRoot());
    cue->SetControl(new MovingC);
    MakeNode(u"tip", cue.GetPtr());
    x::H<zo::Cell> withStatic = MakeCell(u"a", {});
    withStatic->SetStaticNode(new zo::Node(withStatic.GetPtr()));
    MakeNode(u"bench", withStatic->GetInnerNode());
    x::H<zo::Cell> without = MakeCell(u"b", {});
    MakeNode(u"bar", without->GetInnerNode());
    scene.AddCell(withStatic.GetPtr());
    scene.AddCell(without.GetPtr());

    // cue moves and so stays, and tip stays with it although nothing moving was set on it here: a
    // child of a moving node is not taken out of its subtree.
    scene.MoveStaticSubtrees();
    EXPECT_EQ(ChildNames(scene.GetRoot()), std::vector<std::u16string>{u"cue"});
    EXPECT_EQ(ChildNames(scene.GetStaticNode()), std::vector<std::u16string>{u"wall"});
    EXPECT_EQ(ChildNames(cue.GetPtr()), std::vector<std::u16string>{u"tip"});
    EXPECT_TRUE(withStatic->GetInnerNode()->GetChildren().empty());
    EXPECT_EQ(ChildNames(withStatic->GetStaticNode()), std::vector<std::u16string>{u"bench"});
    // No static node: the subtree stays.
    EXPECT_EQ(ChildNames(without->GetInnerNode()), std::vector<std::u16string>{u"bar"});
}

// Vectors are rows here, so the eye position is the translation in the last row of the inverted
// view.
V3 EyeOf(const x::Matrix4x4& view)
{
    x::Matrix4x4 inverse;
    view.GetInverse(inverse);
    return {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

TEST(Scene, ViewMatrixFacingTriangle)
{
    // Up is the longest offset from the centre; the eye stands on the normal's side at
    // |up| / tan(18 degrees).
    const V3 a{0, 0, 0}, b{3, 0, 0}, c{0, 3, 0};
    const x::Matrix4x4 view = zo::ViewMatrixFacingTriangle(a, b, c);
    const V3 centre = (a + b + c) * 0.3333f;
    // The centre is (0.9999, 0.9999, 0), and b and c are farthest from it at about 2.236. Divided
    // by tan(18 degrees), about 0.3249, this puts the eye at a z of about 6.88.
    const float up = std::max({(a - centre).Length(), (b - centre).Length(), (c - centre).Length()});
    const V3 eye = EyeOf(view);
    EXPECT_NEAR(eye.x, centre.x, 1e-4f);
    EXPECT_NEAR(eye.y, centre.y, 1e-4f);
    EXPECT_NEAR(eye.z, up / std::tan(0.31415927f), 1e-3f);
    // The centre lies straight ahead.
    const V3 seen = view * centre;
    EXPECT_NEAR(seen.x, 0, 1e-4f);
    EXPECT_NEAR(seen.y, 0, 1e-4f);

    // Collinear points: from the second point towards the centre, up along x.
    const V3 p{0, 0, 0}, q{0, 0, 2}, r{0, 0, 4};
    // The centre has z = 6 * 0.3333 = 1.9998, just short of q at 2, so the view looks along -z.
    // With an exact third the eye and the target would coincide and give no direction.
    x::Matrix4x4 expected;
    expected.SetLookAt(q, (p + q + r) * 0.3333f, {1, 0, 0});
    EXPECT_EQ(zo::ViewMatrixFacingTriangle(p, q, r), expected);
}

TEST(Scene, GameObjectRegistryComesFromTheInstalledFactory)
{
    struct Registry : zo::SceneGameObjects {};
    EXPECT_NE(zo::Scene().GetGameObjRegistry(), nullptr);
    // Set before the scene is made, and reset to null below, which brings back the default
    // registry and keeps later tests in the process unaffected.
    zo::SetGameObjectsFactory([]() -> zo::SceneGameObjects* { return new Registry; });
    zo::Scene scene;
    EXPECT_NE(dynamic_cast<Registry*>(scene.GetGameObjRegistry()), nullptr);
    zo::SetGameObjectsFactory(nullptr);
    EXPECT_EQ(dynamic_cast<Registry*>(zo::Scene().GetGameObjRegistry()), nullptr);
}

TEST(Scene, ReflectedAsScene)
{
    // The handle owns the object made by name, so the cast pointer is valid only while the handle
    // lives.
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(u"Scene"));
    auto* scene = dynamic_cast<zo::Scene*>(object.GetPtr());
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->GetRoot(), nullptr);
    EXPECT_NE(scene->GetStaticNode(), nullptr);
    for (const char16_t* name : {u"Cell", u"Portal", u"SplineNode"})
        EXPECT_TRUE(x::ClassRegistry::Instance().FindClass(name)) << x::ToNarrow(name);
}

} // namespace
