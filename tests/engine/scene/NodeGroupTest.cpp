// The node group: its reflected list, collision over every node and the refused save.
#include "tests/engine/scene/NodeFixtures.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xml/xXmlDocument.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoNodeGroup.h"

#include <gtest/gtest.h>

namespace {

using namespace nodetest;

// A node with a box collider of half size 1 at x, touched (not resolved) when asked.
x::H<zo::Node> Wall(const std::u16string& name, float x, bool resolve)
{
    // The resolve flag picks where a hit is reported: true puts the node in hitNode, false adds it
    // to touchedNodes.
    x::H<zo::Node> node = MakeNode(name);
    x::H<ce::Box> box = MakeBox(1);
    box->matrix = Translate(x, 0, 0);
    box->needResolve = resolve;
    node->SetCollider(box.GetPtr());
    return node;
}

TEST(NodeGroup, EmptyOrNullIsNoHit)
{
    zo::NodeGroup group;
    x::H<ce::Box> ball = MakeBox(0.5f);
    zo::NodeIntersectInfo info;
    EXPECT_FALSE(group.CollideWith(ball.GetPtr(), &info));
    // This wall overlaps the ball at the origin, so from here only the null collider can explain a
    // miss.
    group.nodes.push_back(Wall(u"a", 0, false));
    EXPECT_FALSE(group.CollideWith(nullptr, &info));
    EXPECT_TRUE(info.touchedNodes.empty());
}

TEST(NodeGroup, EveryNodeIsTestedAfterAHit)
{
    zo::NodeGroup group;
    // The ball spans -0.5 to 0.5 in x. Wall a spans -0.5 to 1.5 and b spans -1.5 to 0.5, so both
    // overlap it, while miss begins at 29 and stands between them to show that neither a hit nor a
    // miss ends the loop.
    x::H<zo::Node> a = Wall(u"a", 0.5f, false), miss = Wall(u"miss", 30, false), b = Wall(u"b", -0.5f, false);
    x::H<zo::Node> tree = MakeNode(u"tree");
    x::H<zo::Node> leaf = Wall(u"leaf", 0, true);
    tree->AddChild(leaf.GetPtr());
    group.nodes = {a, miss, b, tree};
    x::H<ce::Box> ball = MakeBox(0.5f);
    zo::NodeIntersectInfo info;
    EXPECT_TRUE(group.CollideWith(ball.GetPtr(), &info));
    // Touched nodes come in list order, and the leaf is absent because it resolves.
    EXPECT_EQ(info.touchedNodes, (zo::NodeList{a, b}));
    EXPECT_EQ(info.hitNode, leaf.GetPtr()) << "each node's whole tree is tested";

    zo::NodeGroup none;
    none.nodes = {miss};
    zo::NodeIntersectInfo empty;
    EXPECT_FALSE(none.CollideWith(ball.GetPtr(), &empty));
    EXPECT_EQ(miss->GetParent(), nullptr) << "the group leaves the nodes' parents alone";
}

TEST(NodeGroup, SaveIsRefusedAndTheListFillsFromXml)
{
    zo::NodeGroup group;
    x::H<x::mStream> stream(new x::mStream);
    zo::SffWriter writer(stream.GetPtr(), u"a.sff");
    // Save must leave by the exception; returning normally reaches ADD_FAILURE.
    try {
        group.Save(writer);
        ADD_FAILURE() << "saved";
    } catch (const x::Exception& e) {
        EXPECT_EQ(e.GetText(), u"don't NodeGroup::Save implement!");
    }

    x::xml::Document document;
    document.Parse(u"<NodeGroup><nodes><Node name=\"one\"/><Node name=\"two\"/></nodes></NodeGroup>");
    // The object is created by its registered class name, as a loader would do it. The handle owns
    // it, and the cast pointer below only borrows it.
    x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(u"NodeGroup"));
    auto* loaded = x::DynamicCast<zo::NodeGroup>(made.GetPtr());
    ASSERT_NE(loaded, nullptr);
    loaded->LoadFromTag(document.root);
    ASSERT_EQ(loaded->nodes.size(), 2u);
    EXPECT_EQ(loaded->nodes.front()->name, u"one");
    EXPECT_EQ(loaded->nodes.back()->name, u"two");
    // AddNodes must be found through the reflected class, not just exist in C++.
    EXPECT_NE(loaded->GetClass()->FindMethod(u"AddNodes"), nullptr);
}

} // namespace
