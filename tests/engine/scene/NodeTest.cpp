/*
 * Checks how a scene node takes its matrix from controller and parent, passes it down the tree,
 * and feeds it to collider, renderer and scene registration. Most tests build a small tree by
 * hand, run Update on its root and then read matrices, boxes or recorded calls. The camera, the
 * pipeline and the frame time are globals, so a test that sets one puts it back before it ends.
 * Later tests cover cloning, moving static subtrees, name lookup, collision queries and walking
 * two trees in parallel.
 */
#include "tests/engine/scene/NodeFixtures.h"

#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoNodeEnumerators.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>

namespace {

using namespace nodetest;

// A position that no case of the table computes, so finding it after Update proves the matrix was
// left alone.
const x::Matrix4x4 kSentinel = Translate(-99, -99, -99);

// One row of the table: whether the node has a controller and a parent, whether the controller's
// changed flag is up, whether the parent moves in the tested frame, and whether a new world matrix
// is expected.
struct TransformCase {
    const char* what;
    bool control;
    bool parent;
    bool changed;
    bool parentMoved;
    bool recomputed;
};

class UpdateTransform : public testing::TestWithParam<TransformCase> {};

// The world matrix is recomputed exactly in the cases of the table, and a grandchild with
// an unchanged controller of its own follows exactly when its parent moved.
TEST_P(UpdateTransform, RecomputesTheWorldMatrixWhenItMustAndOnlyThen)
{
    const TransformCase& c = GetParam();
    x::H<zo::Node> parent = MakeNode(u"parent");
    x::H<zo::MatrixC> parentControl(new zo::MatrixC);
    parentControl->SetMatrix(Translate(10, 0, 0));
    parent->SetControl(parentControl.GetPtr());
    parent->Update();   // takes its matrix, clears its changed flag
    // The same matrix is set a second time, so the changed flag alone, not a different value,
    // makes the parent count as moved.
    if (c.parentMoved)
        parentControl->SetMatrix(Translate(10, 0, 0));

    x::H<zo::Node> node = MakeNode(u"node", c.parent ? parent.GetPtr() : nullptr);
    x::H<zo::MatrixC> control(new zo::MatrixC);
    control->SetMatrix(Translate(0, 2, 0));
    if (!c.changed)
        control->ClearChanged();
    if (c.control)
        node->SetControl(control.GetPtr());
    // Written after the controller and parent are attached, so whatever attaching does cannot
    // replace the sentinel before the tested Update.
    node->SetWorldMatrix(kSentinel);

    x::H<zo::Node> grandchild = MakeNode(u"grandchild", node.GetPtr());
    x::H<zo::MatrixC> still(new zo::MatrixC);
    still->SetMatrix(Translate(0, 0, 3));
    still->ClearChanged();
    grandchild->SetControl(still.GetPtr());
    grandchild->SetWorldMatrix(kSentinel);

    (c.parent ? parent : node)->Update();

    // With both sources the translations add up: (0, 2, 0) under (10, 0, 0) gives (10, 2, 0).
    // Without a controller the node takes the parent's matrix as it is, even when the parent stood
    // still. With neither, the sentinel stays.
    x::Matrix4x4 expected = kSentinel;
    if (c.recomputed)
        expected = c.control ? (c.parent ? Translate(10, 2, 0) : Translate(0, 2, 0)) : Translate(10, 0, 0);
    EXPECT_EQ(node->GetWorldMatrix(), expected) << c.what;
    EXPECT_EQ(grandchild->GetWorldMatrix() == kSentinel, !c.recomputed) << c.what;
    if (c.recomputed) {
        EXPECT_EQ(node->GetRenderMatrix(), expected) << c.what;
    }
    // Update leaves both flags down, so the next frame starts with no change pending.
    EXPECT_FALSE(node->IsMoved());
    if (c.control) {
        EXPECT_FALSE(control->IsChanged());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateTransform,
                         testing::Values(TransformCase{"control changed", true, true, true, false, true},
                                         TransformCase{"parent moved", true, true, false, true, true},
                                         TransformCase{"neither", true, true, false, false, false},
                                         TransformCase{"root changed", true, false, true, false, true},
                                         TransformCase{"root unchanged", true, false, false, false, false},
                                         TransformCase{"no control follows parent", false, true, false, false, true},
                                         TransformCase{"lonely node", false, false, false, false, false}),
                         [](const testing::TestParamInfo<TransformCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so the spaces are replaced.
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Visibility stops a node's own matrix work and the drawing of its subtree, but not the update
// walk: root moves to z 5, hidden stays at (1, 1, 1), and child copies that.
TEST(Node, InvisibleNodeKeepsItsMatrixWhileChildrenStillUpdate)
{
    x::H<zo::Node> root = MakeNode(u"root");
    x::H<zo::MatrixC> control(new zo::MatrixC);
    control->SetMatrix(Translate(0, 0, 5));
    root->SetControl(control.GetPtr());
    x::H<zo::Node> hidden = MakeNode(u"hidden", root.GetPtr());
    hidden->SetWorldMatrix(Translate(1, 1, 1));
    hidden->visible = false;
    x::H<zo::Node> child = MakeNode(u"child", hidden.GetPtr());
    root->Update();
    EXPECT_EQ(hidden->GetWorldMatrix(), Translate(1, 1, 1));
    EXPECT_EQ(child->GetWorldMatrix(), Translate(1, 1, 1));   // copies the old matrix

    // Neither it nor its subtree is drawn, even with the box in view.
    ScopedFrameCamera camera;
    struct Drawn : zo::Node {
        // Borrowed from the test, so the counter has to outlive the node.
        int* count;
        explicit Drawn(int* c) : count(c) {}
        void RenderSelf() override { ++*count; }
    };
    int draws = 0;
    x::H<zo::Node> seen(new Drawn(&draws));
    seen->SetWorldMatrix(Translate(0, 0, 10));
    hidden->AddChild(seen.GetPtr());
    root->RenderPass();
    EXPECT_EQ(draws, 0);
    hidden->visible = true;
    // Neither hidden nor seen has a controller, so this Update hands root's (0, 0, 5) down to both
    // in place of the matrices set by hand. That is still ahead of the camera, and seen is drawn
    // once.
    root->Update();
    root->RenderPass();
    EXPECT_EQ(draws, 1);
}

// Attaching a controller does not itself force a recompute. If its changed flag was cleared
// beforehand, the node keeps the identity matrix although the controller holds (3, 0, 0).
TEST(Node, FrameAfterSetControlFollowsTheNewControllersFlag)
{
    for (const bool changed : {true, false}) {
        x::H<zo::Node> node = MakeNode(u"n");
        x::H<zo::MatrixC> control(new zo::MatrixC);
        control->SetMatrix(Translate(3, 0, 0));
        if (!changed)
            control->ClearChanged();
        node->SetControl(control.GetPtr());
        node->Update();
        EXPECT_EQ(node->GetWorldMatrix(), changed ? Translate(3, 0, 0) : x::Matrix4x4::Identity) << changed;
    }
}

// A node is static only while its controller, its look-at setting and its parent all allow it.
// When the answer changes, the collider has to move between the scene's two lists, even if the
// change happened on an ancestor.
TEST(Node, StaticFlagFollowsControlLookAtAndParentAndMovesTheRegistration)
{
    RecordingScene scene;
    x::H<zo::Node> root = MakeNode(u"r");
    x::H<zo::Node> child = MakeNode(u"c", root.GetPtr());
    child->SetCollider(MakeBox(1).GetPtr());
    root->SetScene(&scene);
    // Root has no collider, so only the child is registered.
    EXPECT_EQ(scene.staticNodes, std::vector<zo::Node*>{child.GetPtr()});

    struct Step {
        const char* what;
        std::function<void()> change;
        bool rootStatic;
        bool childStatic;
    };
    // The steps build on each other and must run in this order: each undoing step relies on the
    // one before it. lookAtCamera is a plain field, so UpdateStatic has to be called after writing
    // it, while SetControl refreshes the flags by itself.
    const Step steps[] = {
        {"moving control on the root", [&] { root->SetControl(new MovingC); }, false, false},
        {"static control again", [&] { root->SetControl(new zo::MatrixC); }, true, true},
        {"look-at on the child", [&] { child->lookAtCamera = true, child->UpdateStatic(); }, true, false},
        {"look-at off", [&] { child->lookAtCamera = false, child->UpdateStatic(); }, true, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(root->IsStatic(), step.rootStatic) << step.what;
        EXPECT_EQ(child->IsStatic(), step.childStatic) << step.what;
        // The two sizes always add up to one, which shows the child is moved and not registered
        // twice.
        EXPECT_EQ(scene.staticNodes.size(), step.childStatic ? 1u : 0u) << step.what;
        EXPECT_EQ(scene.dynamicNodes.size(), step.childStatic ? 0u : 1u) << step.what;
    }
    // Leaving the scene unregisters the whole subtree, so the scene's raw pointers do not outlive
    // the nodes.
    root->SetScene(nullptr);
    EXPECT_TRUE(scene.staticNodes.empty());
    EXPECT_TRUE(scene.dynamicNodes.empty());
}

TEST(Node, LookAtTurnsAboutLocalX)
{
    // Without a camera the render matrix follows only in frames where the node moved.
    x::H<zo::Node> alone = MakeNode(u"alone");
    alone->lookAtCamera = true;
    x::H<zo::MatrixC> control(new zo::MatrixC);
    control->SetMatrix(Translate(0, 0, 5));
    alone->SetControl(control.GetPtr());
    alone->Update();
    EXPECT_EQ(alone->GetRenderMatrix(), Translate(0, 0, 5));
    // The first Update used up the controller's changed flag, so a world matrix written by hand
    // leaves the render matrix at (0, 0, 5).
    alone->SetWorldMatrix(Translate(1, 0, 0));
    alone->Update();
    EXPECT_EQ(alone->GetRenderMatrix(), Translate(0, 0, 5));

    x::H<zo::Node> root = MakeNode(u"r");
    x::H<zo::Node> node = MakeNode(u"n", root.GetPtr());
    node->lookAtCamera = true;
    root->SetWorldMatrix(Translate(0, 0, 5));

    struct Case {
        V3 eye, target;
        float angle;
    };
    // Camera looking along -y: a = d . row1 = -1, b = 0, so +pi/2; along +y -pi/2; along
    // y and z together atan(-a/b).
    const Case cases[] = {{{0, 5, 0}, {0, 4, 0}, float(M_PI / 2)},
                          {{0, 0, 0}, {0, 1, 0}, float(-M_PI / 2)},
                          {{0, 0, 0}, {0, 1, 1}, std::atan(-1.0f)}};
    ScopedFrameCamera camera;
    for (const Case& c : cases) {
        x::Matrix4x4 view;
        // The up vector is x because the views lie in the y-z plane. With y as up, the first two
        // would look straight along it and leave the view without a defined side axis.
        view.SetLookAt(c.eye, c.target, {1, 0, 0});
        camera->SetView(view);
        root->Update();
        x::Matrix4x4 turn;
        turn.SetRotationX(c.angle);
        // The turn comes first, in the node's own space, and the translation after it, so the node
        // spins in place at z 5 instead of swinging around the origin. In the third case a equals
        // b, which gives atan(-1), or -pi/4.
        const x::Matrix4x4 expected = turn * Translate(0, 0, 5);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(node->GetRenderMatrix().m[i][j], expected.m[i][j], 1e-5f) << c.angle;
    }
}

// The limits are compared with the squared distance to the camera, here at the origin. With min 4
// and max 100, z 2 gives 4 and is in, 1.9 gives 3.61 and is out, 9.99 gives about 99.8 and is in,
// and 10 gives exactly 100 and is out.
TEST(Node, VisibleRangeBoundsAreMinInclusiveMaxExclusive)
{
    x::H<zo::NodeRange> range(new zo::NodeRange);
    range->min = 4;
    range->max = 100;
    EXPECT_FALSE(range->IsInRange({0, 0, 2}));   // no camera
    ScopedFrameCamera camera;
    struct Case {
        float z;
        bool in;
    };
    for (const Case c : {Case{1.9f, false}, Case{2, true}, Case{9.99f, true}, Case{10, false}})
        EXPECT_EQ(range->IsInRange({0, 0, c.z}), c.in) << c.z;
}

// Culling applies to each node alone: a parent behind the camera is skipped while its child ahead
// is still drawn. The parent's light filter is set for its subtree all the same, and the earlier
// one is put back afterwards.
TEST(Node, FrustumHidesOnlyTheNodeAndLightFilterIsRestored)
{
    struct RecordingPipeline : zo::Pipeline {
        std::vector<zo::LightFilter*> set;
        zo::LightFilter* SetLightFilter(zo::LightFilter* filter) override
        {
            set.push_back(filter);
            // Passes the call on, so the pipeline's state and the returned filter are the same as
            // without recording.
            return zo::Pipeline::SetLightFilter(filter);
        }
    };
    x::H<RecordingPipeline> pipeline(new RecordingPipeline);
    zo::SetGlobalPipeline(pipeline);
    struct Drawn : zo::Node {
        std::vector<std::u16string>* log;
        explicit Drawn(std::vector<std::u16string>* l) : log(l) {}
        void RenderSelf() override { log->push_back(name); }
    };
    std::vector<std::u16string> log;
    RecordingScene scene;
    x::H<zo::Node> behind(new Drawn(&log));
    behind->name = u"behind";
    behind->SetWorldMatrix(Translate(0, 0, -10));
    x::H<zo::Node> ahead(new Drawn(&log));
    ahead->name = u"ahead";
    ahead->SetWorldMatrix(Translate(0, 0, 10));
    behind->AddChild(ahead.GetPtr());
    behind->SetScene(&scene);
    // The scene turns the name into a filter, which is why the node is given its scene first.
    behind->SetLightFilter(u"warm");
    ASSERT_NE(behind->GetLightFilter(), nullptr);
    zo::LightFilter* before = pipeline->GetLightFilter();

    ScopedFrameCamera camera;
    // No Update runs before this. Ahead has no controller, so an Update would give it the parent's
    // matrix and put it behind the camera too.
    behind->RenderPass();
    EXPECT_EQ(log, std::vector<std::u16string>{u"ahead"});
    // Exactly two calls: one to set the filter and one to restore it. The child has no filter of
    // its own and adds none.
    ASSERT_EQ(pipeline->set.size(), 2u);
    EXPECT_EQ(pipeline->set[0], behind->GetLightFilter());
    EXPECT_EQ(pipeline->set[1], before);
    zo::SetGlobalPipeline(nullptr);
}

// The child's handle outlives the block, so destroying the parent must clear the child's parent
// and scene pointers and take its collider out of the scene's lists. Otherwise the final Update
// would read a dead parent.
TEST(Node, DestroyedParentDetachesSurvivingChildren)
{
    RecordingScene scene;
    x::H<zo::Node> child = MakeNode(u"c");
    child->SetCollider(MakeBox(1).GetPtr());
    {
        x::H<zo::Node> parent = MakeNode(u"p");
        parent->AddChild(child.GetPtr());
        parent->SetScene(&scene);
        EXPECT_EQ(child->GetScene(), &scene);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetScene(), nullptr);
    EXPECT_TRUE(scene.staticNodes.empty());
    child->Update();   // no parent to read
}

// Two nodes that share a collider must share one copy in the clone, so the copy is made once per
// collider and not once per node. The visible range is not copied: both trees point to the same
// object.
TEST(Node, CloneSharesOneClonedColliderAndStartsFree)
{
    RecordingScene scene;
    x::H<zo::Node> root = MakeNode(u"root");
    x::H<ce::Box> shared = MakeBox(1);
    x::H<zo::Node> a = MakeNode(u"a", root.GetPtr());
    x::H<zo::Node> b = MakeNode(u"b", root.GetPtr());
    a->SetCollider(shared.GetPtr());
    b->SetCollider(shared.GetPtr());
    a->maxName = u"x\\a";
    x::H<zo::NodeRange> range(new zo::NodeRange);
    a->SetVisibleRange(range.GetPtr());
    root->SetScene(&scene);
    // Drops the entries of the first attachment, so anything logged from here on would come from
    // cloning.
    scene.log.clear();

    x::H<zo::Node> copy(static_cast<zo::Node*>(root->Clone()));
    ASSERT_EQ(copy->GetChildren().size(), 2u);
    zo::Node* ca = copy->GetChildren()[0].GetPtr();
    zo::Node* cb = copy->GetChildren()[1].GetPtr();
    EXPECT_NE(ca->GetCollider(), shared.GetPtr());
    EXPECT_EQ(ca->GetCollider(), cb->GetCollider());
    EXPECT_EQ(ca->GetVisibleRange(), range.GetPtr());
    EXPECT_EQ(ca->maxName, u"x\\a");
    EXPECT_EQ(ca->GetParent(), copy.GetPtr());
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetScene(), nullptr);
    EXPECT_TRUE(scene.log.empty());
    // Added to the scene it attaches like any new node.
    root->AddChild(copy.GetPtr());
    // Two colliders of the original and two of the copy.
    EXPECT_EQ(scene.staticNodes.size(), 4u);
    // Three nodes of the original, root included, plus three of the copy.
    EXPECT_EQ(root->CountNodes(), 6);
}

// A collider rebuilds its tree when its matrix really changes, not on every Update. The node has
// no controller and takes its parent's matrix each frame, yet equal matrices leave the tree count
// at 1.
TEST(Node, UnmovedColliderKeepsItsDataAndTree)
{
    x::H<zo::Node> root = MakeNode(u"root");
    root->SetWorldMatrix(Translate(1, 0, 0));
    x::H<zo::Node> node = MakeNode(u"n", root.GetPtr());
    struct CountingBox : ce::Box {
        int trees = 0;
        void BuildTree() override { ++trees; }
    };
    x::H<CountingBox> box(new CountingBox);
    box->SetHalfSize({1, 1, 1});
    node->SetCollider(box.GetPtr());
    root->Update();
    EXPECT_EQ(box->trees, 1);
    EXPECT_EQ(Position(box->matrix), (V3{1, 0, 0}));
    root->Update();
    root->Update();
    EXPECT_EQ(box->trees, 1);
    EXPECT_TRUE(box->validData);
    // The box of half size 1 is centred at x 1, so it starts at 0; after the move to x 2 it starts
    // at 1.
    EXPECT_FLOAT_EQ(node->GetWorldBox().min.x, 0);
    root->SetWorldMatrix(Translate(2, 0, 0));
    root->Update();
    EXPECT_EQ(box->trees, 2);
    EXPECT_FLOAT_EQ(node->GetWorldBox().min.x, 1);
}

TEST(Node, AWorldMatrixThatCannotBeUsedIsLoggedAndTheNodesAfterItStillUpdate)
{
    test::LogCapture log;
    x::H<zo::Node> root = MakeNode(u"root");
    root->SetWorldMatrix(x::Matrix4x4::Zero);   // every point's w is 0
    x::H<zo::Node> boxed = MakeNode(u"boxed", root.GetPtr());
    boxed->SetCollider(MakeBox(1).GetPtr());   // a static box moves its axes with the matrix
    x::H<zo::Node> after = MakeNode(u"after", root.GetPtr());
    EXPECT_NO_THROW(root->Update());
    EXPECT_EQ(after->GetWorldMatrix(), x::Matrix4x4::Zero);
    // Only boxed has a collider to move, so the two other nodes with the same matrix log nothing.
    ASSERT_EQ(log.Lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start of the line, so this checks
    // the prefix and leaves the reason in the brackets open.
    EXPECT_EQ(log.Lines()[0].rfind(u"^1Node 'boxed': its world matrix cannot be used (", 0), 0u) << log.Text();
    root->SetWorldMatrix(Translate(0, 0, 1));
    root->Update();
    EXPECT_FLOAT_EQ(boxed->GetWorldBox().min.z, 0);   // a usable matrix moves it again
}

// A moving node's collider holds the matrix from before the frame together with a velocity, unlike
// a static one, which takes the new matrix. Moving from 0 to 2 in 0.5 seconds gives 4 per second.
TEST(Node, MovingColliderKeepsThePreviousMatrixAndTheVelocity)
{
    const float savedTime = zo::FrameTime;
    zo::FrameTime = 0.5f;
    x::H<zo::Node> node = MakeNode(u"n");
    x::H<MovingC> control(new MovingC);
    node->SetControl(control.GetPtr());
    node->SetCollider(MakeBox(1).GetPtr());
    control->SetMatrix(Translate(2, 0, 0));
    node->Update();
    EXPECT_EQ(Position(node->GetCollider()->matrix), (V3{0, 0, 0}));
    EXPECT_EQ(node->GetCollider()->velocity, (V3{4, 0, 0}));
    // With no time passed, the step from 2 to 3 must give zero velocity instead of a division by
    // zero.
    zo::FrameTime = 0;
    control->SetMatrix(Translate(3, 0, 0));
    node->Update();
    EXPECT_EQ(node->GetCollider()->velocity, (V3{0, 0, 0}));
    zo::FrameTime = savedTime;
}

// The static nodes end up as direct children of the target, not nested as before. Children are
// moved before their parent, which gives a1, a, b. The node the call is made on stays where it is,
// and the result is true when nothing below it had to stay.
TEST(Node, MoveStaticSubtreesGathersStaticNodesUnderTheTarget)
{
    x::H<zo::Node> top = MakeNode(u"top");
    x::H<zo::Node> a = MakeNode(u"a", top.GetPtr());
    x::H<zo::Node> a1 = MakeNode(u"a1", a.GetPtr());
    x::H<zo::Node> b = MakeNode(u"b", top.GetPtr());
    x::H<zo::Node> target = MakeNode(u"target");
    EXPECT_TRUE(top->MoveStaticSubtrees(target.GetPtr()));
    EXPECT_TRUE(top->GetChildren().empty());
    std::vector<std::u16string> names;
    for (const auto& n : target->GetChildren())
        names.push_back(n->name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a1", u"a", u"b"}));
    EXPECT_EQ(a1->GetParent(), target.GetPtr());

    // A moving node stays, and so does the static node above it.
    x::H<zo::Node> top2 = MakeNode(u"top2");
    x::H<zo::Node> keep = MakeNode(u"keep", top2.GetPtr());
    x::H<zo::Node> mover = MakeNode(u"mover", keep.GetPtr());
    mover->SetControl(new MovingC);
    x::H<zo::Node> leaf = MakeNode(u"leaf", top2.GetPtr());
    // Leaf is moved even though the call returns false, so a false result does not mean that
    // nothing changed.
    EXPECT_FALSE(top2->MoveStaticSubtrees(target.GetPtr()));
    ASSERT_EQ(top2->GetChildren().size(), 1u);
    EXPECT_EQ(top2->GetChildren()[0], keep);
    EXPECT_EQ(leaf->GetParent(), target.GetPtr());
    EXPECT_FALSE(mover->MoveStaticSubtrees(target.GetPtr()));
}

// The name search includes the starting node and lists parents before their children. The maxName
// search compares only the part after the last backslash, so other\leg finds scene\table\leg. It
// compares that part whole and with case, so leg2 finds b and Leg finds nothing.
TEST(Node, QueriesByNameAndMaxName)
{
    x::H<zo::Node> root = MakeNode(u"box");
    x::H<zo::Node> a = MakeNode(u"box", root.GetPtr());
    a->maxName = u"scene\\table\\leg";
    x::H<zo::Node> b = MakeNode(u"other", root.GetPtr());
    b->maxName = u"leg2";
    x::H<zo::Node> c = MakeNode(u"box", b.GetPtr());
    zo::NodeList found;
    root->FindNodesByName(found, u"box");
    EXPECT_EQ(found, (zo::NodeList{root, a, c}));
    EXPECT_EQ(root->FindChildByMaxName(u"other\\leg"), a.GetPtr());
    EXPECT_EQ(root->FindChildByMaxName(u"leg2"), b.GetPtr());
    EXPECT_EQ(root->FindChildByMaxName(u"Leg"), nullptr);
    EXPECT_EQ(root->CountNodes(), 4);
}

TEST(Node, CollisionQueriesWalkTheSubtree)
{
    x::H<zo::Node> root = MakeNode(u"root");
    x::H<zo::Node> wall = MakeNode(u"wall", root.GetPtr());
    wall->SetCollider(MakeBox(1).GetPtr());
    // The box reaches from -1 to 1, so a line at y 0 passes through it and one at y 3 goes over
    // it.
    const ce::LineSegment through{{-5, 0, 0}, {5, 0, 0}};
    const ce::LineSegment past{{-5, 3, 0}, {5, 3, 0}};
    EXPECT_TRUE(root->IntersectsLine(through, nullptr));
    EXPECT_FALSE(root->IntersectsLine(past, nullptr));
    // The second argument names a node to leave out, here the only one that could be hit.
    EXPECT_FALSE(root->IntersectsLine(through, wall.GetPtr()));

    x::H<ce::Box> ball = MakeBox(0.5f);
    ball->matrix = Translate(0.2f, 0, 0);
    zo::NodeIntersectInfo info;
    EXPECT_TRUE(root->CollideWith(ball.GetPtr(), &info));
    EXPECT_EQ(info.hitNode, wall.GetPtr());
    // With needResolve off the hit still returns true, but the node goes to touchedNodes and
    // hitNode stays null. A fresh info is used so the earlier hit cannot show through.
    wall->GetCollider()->needResolve = false;
    zo::NodeIntersectInfo touched;
    EXPECT_TRUE(root->CollideWith(ball.GetPtr(), &touched));
    EXPECT_EQ(touched.hitNode, nullptr);
    EXPECT_EQ(touched.touchedNodes, (zo::NodeList{wall}));
    EXPECT_FALSE(root->CollideWith(nullptr, &info));
}

// The two starting nodes are paired without comparing names: left has a maxName and right has
// none. Below them a\arm and b\arm match on their last part. A node without a partner is skipped
// with its whole subtree, so l2c is not visited.
TEST(Node, DualEnumerationPairsByMaxNameAndSkipsTheUnpaired)
{
    struct Pairs : zo::NodeDualEnumerator {
        std::vector<std::u16string> seen;
        void Visit(zo::Node* node, zo::Node* other) override { seen.push_back(node->name + u"=" + other->name); }
    };
    x::H<zo::Node> left = MakeNode(u"L");
    left->maxName = u"root";
    x::H<zo::Node> l1 = MakeNode(u"l1", left.GetPtr());
    l1->maxName = u"a\\arm";
    x::H<zo::Node> l1c = MakeNode(u"l1c", l1.GetPtr());
    x::H<zo::Node> l2 = MakeNode(u"l2", left.GetPtr());
    l2->maxName = u"a\\tail";
    // The returned handle is dropped at once; the parent keeps the child alive.
    MakeNode(u"l2c", l2.GetPtr());
    x::H<zo::Node> right = MakeNode(u"R");
    x::H<zo::Node> r1 = MakeNode(u"r1", right.GetPtr());
    r1->maxName = u"b\\arm";
    MakeNode(u"r1c", r1.GetPtr());
    Pairs pairs;
    left->DualEnumerate(&pairs, right.GetPtr());
    // l1 has no maxName below it: its one child pairs by position; l2 has no pair.
    EXPECT_EQ(pairs.seen, (std::vector<std::u16string>{u"L=R", u"l1=r1", u"l1c=r1c"}));
    Pairs none;
    left->DualEnumerate(&none, nullptr);
    EXPECT_TRUE(none.seen.empty());
}

} // namespace
