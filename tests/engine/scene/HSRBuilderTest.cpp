/*
 * Checks that running the builder over a scene takes the static mesh nodes out of a named subtree
 * and gathers them under a group node hung from the scene root. The first test builds a small tree
 * by hand, runs the builder once, then reads back the new parents, the world position and the
 * console lines. The second runs it with a name that is not in the scene and expects the root to
 * stay empty.
 */
#include "tests/engine/scene/NodeFixtures.h"

#include "engine/scene/zoHSRBuilder.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoConsolePrint.h"

#include <gtest/gtest.h>

// Gathering the static mesh nodes of named subtrees under a group node.
namespace {

using nodetest::RecordingConsole;
using nodetest::Translate;
using nodetest::V3;

template <class N>
x::H<N> Placed(const char16_t* name, V3 at, zo::MatrixC* control = nullptr)
{
    // maxName is made different from name because the console lines quote both, so a mix-up of the
    // two would show there.
    x::H<N> node(new N);
    node->name = name;
    node->maxName = name + std::u16string(u"_max");
    x::H<zo::MatrixC> own(control ? control : new zo::MatrixC);
    own->SetMatrix(Translate(at.x, at.y, at.z));
    node->SetControl(own.GetPtr());
    return node;
}

TEST(HSRBuilder, StaticMeshesMoveUnderTheGroupAndKeepTheirPlace)
{
    x::H<zo::Scene> scene(new zo::Scene);
    x::H<zo::Node> statics = Placed<zo::Node>(u"statics", {10, 0, 0});
    // Its world place is the parent's 10 plus its own 1 along x, so 11, 2, 3 is what the move has
    // to preserve.
    x::H<zo::MeshNode> wall = Placed<zo::MeshNode>(u"wall", {1, 2, 3});
    x::H<zo::Node> lamp = Placed<zo::Node>(u"lamp", {0, 1, 0});
    x::H<zo::MeshNode> door = Placed<zo::MeshNode>(u"door", {0, 0, 5}, new nodetest::MovingC);
    wall->AddChild(lamp.GetPtr());
    statics->AddChild(wall.GetPtr());
    statics->AddChild(door.GetPtr());
    scene->GetRoot()->AddChild(statics.GetPtr());

    RecordingConsole console;
    x::H<zo::Node> prototype(new zo::Node);
    prototype->name = u"group";
    zo::HSR_Builder builder(u"statics", u"AnimatedTree", prototype.GetPtr());
    builder.Run(scene.GetPtr());

    zo::NodeList groups;
    scene->FindNodesByName(groups, u"group");
    ASSERT_EQ(groups.size(), 1u);
    zo::Node* group = groups[0].GetPtr();
    EXPECT_EQ(group->GetParent(), scene->GetRoot());
    ASSERT_EQ(group->GetChildren().size(), 1u);
    EXPECT_EQ(group->GetChildren()[0].GetPtr(), wall.GetPtr());
    EXPECT_TRUE(wall->GetChildren().empty());
    // The wall stands where it stood, by its new controller under a parent at the origin.
    EXPECT_EQ(nodetest::Position(wall->GetControl()->GetMatrix()), (V3{11, 2, 3}));
    // Its lamp stays in the tree, under a plain node that took the wall's place and controller.
    ASSERT_EQ(statics->GetChildren().size(), 2u);
    // With the wall gone the door moves up to index 0, and the plain node is appended behind it at
    // index 1.
    zo::Node* stand = statics->GetChildren()[1].GetPtr();
    EXPECT_EQ(stand->GetChildren().size(), 1u);
    EXPECT_EQ(stand->GetChildren()[0].GetPtr(), lamp.GetPtr());
    EXPECT_EQ(door->GetParent(), statics.GetPtr());   // moving: left alone
    // Children are reported before their parent: lamp before wall, and statics last. Lamp and
    // statics carry no mesh and the door moves, which leaves the wall as the one node added.
    EXPECT_EQ(console.lines, (std::vector<std::u16string>{
                                 u"^2Node skipped (name = lamp, maxName = lamp_max)) ...Ok",
                                 u"^2Node added (name = wall, maxName = wall_max)) ...Ok",
                                 u"^2Node skipped (name = door, maxName = door_max)) ...Ok",
                                 u"^2Node skipped (name = statics, maxName = statics_max)) ...Ok",
                             }));
}

TEST(HSRBuilder, NoNodeOfTheNameBuildsNothing)
{
    x::H<zo::Scene> scene(new zo::Scene);
    zo::HSR_Builder builder(u"nothing", u"AnimatedTree", x::H<zo::Node>(new zo::Node).GetPtr());
    builder.Run(scene.GetPtr());
    EXPECT_TRUE(scene->GetRoot()->GetChildren().empty());
}

} // namespace
