/*
 * Types scene commands into the console and compares the printed lines, then looks at the scene or
 * the saved file to see what the command really did. The commands work on the global
 * zo::Scene::current, which the fixture sets to a fresh scene before a test; a test adds nodes to
 * it first and runs the command afterwards. The prefixes ^1 and ^2 in the expected lines belong to
 * the printed text and have to match too.
 */
#include "ConsoleFixture.h"

#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/console/zoEngineCommands.h"
#include "engine/console/zoSceneCommands.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "tests/support/SffBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using test::ConsoleFixture;
using Lines = std::vector<std::u16string>;

// A control that reports itself as moving, so the node that carries it must not be taken for a
// static one.
class MovingC : public zo::MatrixC {
public:
    bool IsStatic() const override { return false; }
};

// Adds a new node under the parent and returns it, so a test can check the node after a command
// has changed it or moved it elsewhere.
x::H<zo::Node> Child(zo::Node* parent, const std::u16string& name, const std::u16string& maxName = {})
{
    x::H<zo::Node> node(new zo::Node);
    node->name = name;
    node->maxName = maxName;
    parent->AddChild(node.GetPtr());
    return node;
}

class SceneCommands : public test::EngineCommandsFixture {
protected:
    void SetUp() override
    {
        test::EngineCommandsFixture::SetUp();
        // Set after the base class has prepared the engine; the fixture keeps its own reference in
        // scene, so a test may clear the global and still reach the scene.
        zo::Scene::current = scene;
    }

    x::H<zo::Scene> scene{new zo::Scene};
};

TEST_F(SceneCommands, WithoutASceneEachCommandSaysSo)
{
    zo::Scene::current = nullptr;
    const struct {
        std::u16string command, message;
    } cases[] = {
        {u"scene:Save();", u"^1Couldn't save scene.No scene"},
        {u"scene:OptimizeStaticNodes();", u"Couldn't optimize. No scene"},
        {u"scene:ChangeNodeVisibilityByPattern(\"*\", false);", u"^1Couldn't change visibility. No scene"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Output(c.command), Lines{c.message}) << x::ToNarrow(c.command);
}

TEST_F(SceneCommands, SaveNeedsTheInternalDataSwitch)
{
    const std::u16string folder = program->GetAppDataFolder();
    scene->fileName = folder + u"saved.sff";
    Child(scene->GetRoot(), u"table");
    const std::string native = x::file::NativePath(scene->fileName);

    // The refusal must come before any writing, so the file is checked to be absent as well.
    EXPECT_EQ(Output(u"scene:Save();"), Lines{u"^1Couldn't save scene.Scene loaded witout Interanl data"});
    EXPECT_FALSE(std::filesystem::exists(native));

    Output(u"scene:SaveInternalData = true;");
    EXPECT_EQ(Output(u"scene:Save();"), (Lines{u"Saving scene...", u"^2Saving scene completed"}));
    // Loading the file back proves that the node was written, which the success message alone
    // would not.
    x::H<zo::Scene> again = zo::LoadSceneFile(scene->fileName.c_str());
    ASSERT_EQ(again->GetRoot()->GetChildren().size(), 1u);
    EXPECT_EQ(again->GetRoot()->GetChildren()[0]->name, u"table");
}

TEST_F(SceneCommands, PrintHierarchyPrintsTheNodeFileTreeIndented)
{
    test::SffBuilder b;
    // Id opens a chunk and Close ends the innermost open one. Node a stays open until a1 has been
    // written inside it, while b follows as its sibling.
    b.Id(zo::SceneID).Id(zo::NodeID).Id(zo::NameID).WideString(u"max\\root").Close();
    b.Id(zo::NodeID).Id(zo::NameID).WideString(u"a").Close();
    b.Id(zo::NodeID).Id(zo::NameID).WideString(u"parts\\a1").Close().Close().Close();
    b.Id(zo::NodeID).Id(zo::NameID).WideString(u"b").Close().Close();
    b.Close().Close();
    const std::vector<uint8_t> bytes = b.Build();
    const std::string native = program.Home().Native("tree.sff");
    std::ofstream(native, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::u16string name = x::ToWide(native.c_str());

    // The part of a name up to the backslash is dropped, so parts\a1 prints as a1, and each level
    // is indented by two more spaces.
    const Lines expected{name + u" hierachy", u"root", u"  a", u"    a1", u"  b", u"^2Succeeded."};
    EXPECT_EQ(Output(u"misc:PrintHierarchy(\"" + name + u"\");"), expected);
}

TEST_F(SceneCommands, VisibilityByPatternCountsTheNodesItChanged)
{
    // The pattern is tested against the second name, not l1 or l2, and ignores case, since LAMP02
    // matches *lamp*. The lamps hang under the root and under the static node, so both trees are
    // searched.
    x::H<zo::Node> lamp1 = Child(scene->GetRoot(), u"l1", u"club\\lamp01");
    x::H<zo::Node> lamp2 = Child(scene->GetStaticNode(), u"l2", u"club\\LAMP02");
    x::H<zo::Node> table = Child(scene->GetRoot(), u"t", u"club\\table");
    EXPECT_EQ(Output(u"scene:ChangeNodeVisibilityByPattern(\"*lamp*\", false);"),
              (Lines{u"^2Start changing visibility nodes...", u"^22 nodes processed."}));
    EXPECT_FALSE(lamp1->visible);
    EXPECT_FALSE(lamp2->visible);
    EXPECT_TRUE(table->visible);
    // A pattern that matches nothing is no error: the line is the prefix ^2 followed by the count
    // 0, just as ^22 above is ^2 followed by 2.
    EXPECT_EQ(Output(u"scene:ChangeNodeVisibilityByPattern(\"nothing\", true);"),
              (Lines{u"^2Start changing visibility nodes...", u"^20 nodes processed."}));
}

TEST_F(SceneCommands, OptimizeStaticNodesMovesTheStaticSubtrees)
{
    // The wall has no control at all and counts as static, while the cue gets a moving one and has
    // to stay under the root.
    Child(scene->GetRoot(), u"wall");
    x::H<zo::Node> cue = Child(scene->GetRoot(), u"cue");
    cue->SetControl(new MovingC);
    EXPECT_TRUE(Output(u"scene:OptimizeStaticNodes();").empty());
    ASSERT_EQ(scene->GetRoot()->GetChildren().size(), 1u);
    EXPECT_EQ(scene->GetRoot()->GetChildren()[0], cue);
    ASSERT_EQ(scene->GetStaticNode()->GetChildren().size(), 1u);
    EXPECT_EQ(scene->GetStaticNode()->GetChildren()[0]->name, u"wall");
}

} // namespace
