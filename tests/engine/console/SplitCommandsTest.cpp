/*
 * Runs the split commands from the console, first without a scene and then on one with a single
 * mesh node, and checks the printed start and end lines. The mesh must come out unchanged.
 */
#include "ConsoleFixture.h"

#include "engine/console/zoEngineCommands.h"
#include "engine/console/zoSplitCommands.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"

#include <gtest/gtest.h>

namespace {

class SplitCommands : public test::EngineCommandsFixture {};

TEST_F(SplitCommands, WorkOnTheCurrentSceneAndSayWhenTheyStartAndEnd)
{
    const std::vector<std::u16string> none{u"^1Couldn't split nodes.No scene"};
    const std::vector<std::u16string> done{u"^2Start splitting nodes...", u"^2Finish splitting nodes."};
    EXPECT_EQ(Output(u"scene:SplitNodes(\"Mesh\", 0);"), none);   // no scene is current

    zo::Scene::current = new zo::Scene;
    zo::Node* root = zo::Scene::current->GetRoot();
    x::H<zo::MeshNode> mesh(new zo::MeshNode);
    mesh->type = u"Mesh";
    mesh->maxName = u"room\\table";
    mesh->AddInstance(x::H<zo::MeshInstance>(new zo::MeshInstance).GetPtr());
    root->AddChild(mesh.GetPtr());
    // The escapes are undone twice, by C++ and then by the script, so the pattern arrives as
    // room\t* and fits room\table. The type Other matches no node, and the command still reports a
    // normal start and finish.
    for (const char16_t* typed : {u"scene:SplitNodes(\"Mesh\", 0);", u"scene:SplitNodesByPattern(\"room\\\\t*\", 0);",
                                  u"scene:SplitNodes(\"Other\", 0);"}) {
        EXPECT_EQ(Output(typed), done) << x::ToNarrow(typed);
        // A mesh without hardware meshes has no parts to split.
        EXPECT_EQ(root->GetChildren().size(), 1u);
        EXPECT_EQ(mesh->GetInstances().size(), 1u);
    }
}

} // namespace
