/*
 * Checks visitors that search or rename a node tree, and controls that are attached to a node and
 * act on it. Visitors gather their hits in the order the tree is walked, so the expected lists are
 * in parent-first order. A control receives the queries and scene changes of its node, and the
 * camera tracker moves its node during the render pass.
 */
#include "tests/engine/scene/NodeFixtures.h"

#include "engine/scene/zoNodeEnumerators.h"

#include <gtest/gtest.h>

namespace {

using namespace nodetest;

std::vector<std::u16string> MaxNames(const zo::NodeList& nodes)
{
    std::vector<std::u16string> names;
    for (const auto& n : nodes)
        names.push_back(n->maxName);
    return names;
}

x::H<zo::Node> Tree(std::initializer_list<std::u16string> maxNames)
{
    x::H<zo::Node> root = MakeNode(u"root");
    zo::Node* parent = root.GetPtr();
    for (const std::u16string& m : maxNames) {
        x::H<zo::Node> n = MakeNode(u"n", parent);
        n->maxName = m;
        parent = n.GetPtr();   // a chain: pre-order is list order
    }
    return root;
}

TEST(NodeEnumerators, MaxNamePatternsFollowTheWildcardRule)
{
    x::H<zo::Node> root = Tree({u"abcde", u"ABCxy", u"abcd", u"abcdef", u"", u"x.y"});
    struct Case {
        std::u16string pattern;
        std::vector<std::u16string> found;
    };
    const Case cases[] = {
        {u"*.*", {u"", u"abcde", u"ABCxy", u"abcd", u"abcdef", u"", u"x.y"}},   // the root's empty maxName too
        {u"abc??", {u"abcde", u"ABCxy"}},
        {u"", {u"", u""}},
        {u"*y", {u"ABCxy", u"x.y"}},
    };
    for (const Case& c : cases) {
        zo::NodeByMaxNameEnumerator e(c.pattern);
        root->Enumerate(&e);
        EXPECT_EQ(MaxNames(e.nodes), c.found);
        // A null node must be accepted; the call only has to return.
        e.Visit(nullptr);
    }
}

TEST(NodeEnumerators, TypeMatchesExactlyAndPrefixAppends)
{
    x::H<zo::Node> root = Tree({u"a", u"b", u"c"});
    root->GetChildren()[0]->type = u"Ball";
    // Differs from the pattern in letter case alone, so the root must not be found.
    root->type = u"ball";
    zo::NodeByTypeEnumerator byType(u"Ball");
    root->Enumerate(&byType);
    EXPECT_EQ(MaxNames(byType.nodes), std::vector<std::u16string>{u"a"});

    zo::MaxNameAppendEnumerator none(u"");
    root->Enumerate(&none);
    zo::MaxNameAppendEnumerator prefix(u"table\\");
    root->Enumerate(&prefix);
    zo::NodeByMaxNameEnumerator all(u"*.*");
    root->Enumerate(&all);
    // Despite the class name, the text goes in front: a becomes table\a. The empty prefix before
    // it must have left no trace.
    EXPECT_EQ(MaxNames(all.nodes), (std::vector<std::u16string>{u"table\\", u"table\\a", u"table\\b", u"table\\c"}));
}

TEST(CameraTracker, KeepsTheNodeAtTheEyeUnderAMovingParent)
{
    x::H<zo::Node> parent = MakeNode(u"parent");
    x::Matrix4x4 turned;
    turned.SetRotationY(0.5f);
    turned.m[3][0] = 10, turned.m[3][1] = 0, turned.m[3][2] = 0;
    x::H<zo::MatrixC> parentControl(new zo::MatrixC);
    parentControl->SetMatrix(turned);
    parent->SetControl(parentControl.GetPtr());
    x::H<zo::Node> node = MakeNode(u"sky", parent.GetPtr());
    x::Matrix4x4 own;
    own.SetRotationZ(0.25f);
    x::H<zo::MatrixC> control(new zo::MatrixC);
    control->SetMatrix(own);
    node->SetControl(control.GetPtr());
    x::H<zo::CameraTracker> tracker(new zo::CameraTracker);
    node->SetNodeControl(tracker.GetPtr());
    EXPECT_EQ(tracker->GetNode(), node.GetPtr());

    // Without a camera nothing changes.
    parent->Update();
    parent->RenderPass();
    EXPECT_EQ(Position(control->GetMatrix()), (V3{0, 0, 0}));

    ScopedFrameCamera camera;
    x::Matrix4x4 view;
    view.SetLookAt({3, 4, 5}, {3, 4, 6}, {0, 1, 0});
    camera->SetView(view);
    // No Update comes before this pass, so the tracker's work is done in the render pass itself.
    // With the eye at (3, 4, 5) and the parent at x = 10, the control's x becomes -7.
    parent->RenderPass();
    const V3 eye = camera->GetEye();
    EXPECT_NEAR(Position(control->GetMatrix()).x, eye.x - 10, 1e-5f);   // the parent's rotation is not undone
    EXPECT_NEAR(Position(control->GetMatrix()).y, eye.y, 1e-5f);
    EXPECT_TRUE(control->IsChanged());
    // The world position is the eye itself, not the product of the control's matrix and the
    // parent's: the parent's turn would carry (-7, 4, 5) somewhere else.
    EXPECT_EQ(Position(node->GetWorldMatrix()), eye);
    EXPECT_EQ(Position(node->GetRenderMatrix()), eye);
    EXPECT_FLOAT_EQ(control->GetMatrix().m[0][1], own.m[0][1]);   // the rotation stays
}

TEST(NodeControl, ForwardedQueryAndSceneNotices)
{
    struct Kind : x::Notification {
        explicit Kind(uint32_t kind) : kind(kind) {}
        uint32_t GetKind() const override { return kind; }
        uint32_t kind;
    };
    struct Control : zo::NodeControl {
        std::vector<zo::Scene*> scenes;
        bool Notify(const x::Notification& notification) override { return notification.GetKind() == 7; }
        void SetScene(zo::Scene* scene) override { scenes.push_back(scene); }
    };
    x::H<zo::Node> node = MakeNode(u"n");
    EXPECT_FALSE(node->Notify(Kind(7)));
    x::H<Control> control(new Control);
    node->SetNodeControl(control.GetPtr());
    EXPECT_TRUE(node->Notify(Kind(7)));
    EXPECT_FALSE(node->Notify(Kind(8)));
    RecordingScene scene;
    node->SetScene(&scene);
    node->SetScene(&scene);
    // Setting the same scene twice gives one notice, and leaving it gives another with null. It
    // also detaches the node before the scene, declared later, is destroyed first.
    node->SetScene(nullptr);
    EXPECT_EQ(control->scenes, (std::vector<zo::Scene*>{&scene, nullptr}));

    // A plain clone is a new control of the base class with no node.
    x::H<zo::NodeControl> plain(new zo::NodeControl);
    // Sets the link on the control alone, so there is a node the clone could wrongly take over.
    plain->SetNode(node.GetPtr());
    x::H<zo::NodeControl> copy(static_cast<zo::NodeControl*>(plain->Clone()));
    EXPECT_EQ(copy->GetNode(), nullptr);
    EXPECT_EQ(copy->GetClass(), zo::NodeControl::GetStaticClass());
}

} // namespace
