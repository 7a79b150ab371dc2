// The object mouse selector without a device: the selection merge and the drag's
// rectangle as tables, the rubber band, the menu and its Properties, the corner brackets
// and the node pattern command.
#include "SelectorFixture.h"

#include "devtools/zoObjectMouseSelector.h"
#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoConsolePrint.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingDebugPanel.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxListView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using NodeList = std::vector<x::H<zo::Node>>;
using Merge = zo::ObjectMouseSelector::Merge;

// Tests the object mouse selector at three levels. MergeHits and PickRectangle are called directly
// with tables of cases; ObjectSelectorTest queues mouse and key input and lets Frame pass it to a
// selector of its own; NodePatternCommand compiles and runs a script line and reads the answer
// from the captured log. That command adds to the process-wide selector, whose selection outlasts
// a test, so its results are read from a remembered offset. NamedNode supplies the nodes, told
// apart by maxName.
x::H<zo::Node> NamedNode(const std::u16string& maxName)
{
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->maxName = maxName;
    return node;
}

TEST(ObjectSelection, HitsMergeByTheModifierHeld)
{
    const x::H<zo::Node> a = NamedNode(u"a"), b = NamedNode(u"b"), c = NamedNode(u"c");
    struct Case {
        const char* why;
        NodeList selection, hits;
        Merge merge;
        NodeList after;
    } cases[] = {
        {"Shift over selected nodes adds none twice", {a, b}, {b, a, c}, Merge::Add, {a, b, c}},
        {"Shift adds new hits in hit order", {b}, {c, a}, Merge::Add, {b, c, a}},
        {"Alt over unselected nodes changes nothing", {a, b}, {c}, Merge::Remove, {a, b}},
        {"Alt takes the first occurrence only", {a, b, a}, {a}, Merge::Remove, {b, a}},
        {"a plain drag replaces", {a, b}, {c}, Merge::Replace, {c}},
        {"a plain drag over nothing clears", {a, b}, {}, Merge::Replace, {}},
    };
    // The cases are taken by non-const reference because MergeHits changes the selection in place.
    // One hit removes one occurrence: {a, b, a} less {a} leaves {b, a}. Adding {b, a, c} to {a, b}
    // appends c alone.
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        zo::ObjectMouseSelector::MergeHits(c.selection, c.hits, c.merge);
        EXPECT_EQ(c.selection, c.after);
    }
}

// When either extent is nearly zero, 1 is taken from both start coordinates and added to both end
// ones, and only then are the corners ordered. For the drag from (200, 80) to (120, 80) that gives
// (199, 79) and (121, 81), ordered to {121, 79, 199, 81}: narrower in x because the start was on
// the right. A drag with two real extents is just ordered.
TEST(ObjectSelection, AClickAndAFlatDragAreWidenedBeforeOrdering)
{
    struct Case {
        const char* why;
        x::Vector2_<float> start, end;
        x::Vector4_<float> rect;
    } cases[] = {
        {"a click picks the 2 by 2 square around it", {100, 50}, {100, 50}, {99, 49, 101, 51}},
        {"a flat drag right to left shrinks by one each side", {200, 80}, {120, 80}, {121, 79, 199, 81}},
        {"a thin vertical drag is widened too", {10, 10}, {10.00005f, 40}, {9, 9, 11.00005f, 41}},
        {"a drag up and left is ordered", {300, 200}, {100, 50}, {100, 50, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const x::Vector4_<float> r = zo::ObjectMouseSelector::PickRectangle(c.start, c.end);
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.z, c.rect.z);
        EXPECT_FLOAT_EQ(r.w, c.rect.w);
    }
}

class ObjectSelectorTest : public test::SelectorFixture {
protected:
    void TearDown() override
    {
        // The current scene is global, so one left set would reach the next test.
        zo::Scene::current = nullptr;
        SelectorFixture::TearDown();
    }
    // One frame of the selector, after the input of the frame.
    void Frame()
    {
        // Input is stepped first so that Update sees the moves and buttons queued for this frame.
        Step();
        selector.Update();
    }

    // A member, so each test starts with an empty selection, unlike the process-wide selector used
    // by the pattern command.
    zo::ObjectMouseSelector selector;
};

TEST_F(ObjectSelectorTest, TheRubberBandFollowsTheDragAndAPlainDragOverNothingClears)
{
    // One node is selected beforehand so that keeping and clearing the selection can be told
    // apart.
    selector.AddToSelection(NamedNode(u"a").GetPtr());
    MoveMouse(100, 100);
    Button(kLeft, true);
    Frame();
    EXPECT_TRUE(selector.IsBoxVisible());
    MoveMouse(40, 130);
    Frame();
    // The first pair is where the button went down, (100, 100), the second where the mouse is now,
    // (40, 130), so x runs backwards here.
    const x::Vector4_<float> box = selector.GetBox();
    EXPECT_EQ((std::vector<float>{box.x, box.y, box.z, box.w}), (std::vector<float>{100, 100, 40, 130}))
        << "kept as dragged, not ordered";
    // The selection stays as it was while the button is held; the hits are merged on release.
    EXPECT_EQ(selector.GetSelection().size(), 1u);

    // Shift keeps the selection over a drag that hits nothing, a plain drag clears it.
    Key(42, true);
    // The release comes while Shift is still down, so the empty hit list is added instead of
    // replacing the selection.
    Button(kLeft, false);
    Frame();
    EXPECT_FALSE(selector.IsBoxVisible());
    EXPECT_EQ(selector.GetSelection().size(), 1u);
    Key(42, false);
    // No frame runs between press and release, so a single Update has to handle both. With Shift
    // up, the empty hit list replaces the selection and leaves it empty.
    Button(kLeft, true);
    Button(kLeft, false);
    Frame();
    EXPECT_FALSE(selector.IsBoxVisible()) << "a press and a release in one frame pick at once";
    EXPECT_TRUE(selector.GetSelection().empty());
}

TEST_F(ObjectSelectorTest, TheRightButtonOpensOneMenuWhosePropertiesShowTheSelection)
{
    const x::H<zo::Node> a = NamedNode(u"a"), b = NamedNode(u"b");
    selector.AddToSelection(a.GetPtr());
    selector.AddToSelection(b.GetPtr());
    MoveMouse(200, 150);
    Button(kRight, true);
    Button(kRight, false);
    Frame();
    auto* menu = dynamic_cast<ui::GfxContextMenu*>(selector.GetMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 1);
    auto* item = dynamic_cast<ui::GfxContextMenu::Node*>(menu->GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(test::Narrow(item->text.str), "Properties");
    EXPECT_EQ(item->id, zo::ObjectMouseSelector::kMenuProperties);
    EXPECT_TRUE(item->separator);

    // A second full click with the menu still open; the pointer comparison below shows that no new
    // menu took the place of the first.
    Button(kRight, true);
    Button(kRight, false);
    Frame();
    EXPECT_EQ(selector.GetMenu(), menu) << "a right press while the menu is open is ignored";

    // The menu tells its receiver, which hands the choice to the selector.
    ASSERT_NE(menu->GetEventReceiver(), nullptr);
    // The same id sent as a plain click is refused and opens nothing; the choice has to arrive as
    // a row-clicked event.
    EXPECT_FALSE(selector.HandleEvent({1, 0, ui::kEventClick, nullptr}));
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(menu->GetEventReceiver()->HandleEvent({1, 0, ui::kEventRowClicked, menu}));
    EXPECT_TRUE(PanelShown());
    zo::PropertyPanel* panel = zo::FindPropertyPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetPropertyTree(), nullptr);
    EXPECT_EQ(test::Narrow(panel->GetPropertyTree()->title->text.str), "UI");
    auto* root = dynamic_cast<zo::PropViewNode*>(panel->GetPropertyTree()->GetItem(0));
    ASSERT_NE(root, nullptr);
    // Both nodes are merged into one root row, in the order they were selected.
    ASSERT_EQ(root->objects.size(), 2u);
    EXPECT_EQ(root->objects[0].first.GetPtr(), a.GetPtr());
    EXPECT_EQ(root->objects[1].first.GetPtr(), b.GetPtr());
}

TEST_F(ObjectSelectorTest, EverySelectedNodeGetsEightWhiteBracketsPointingIntoItsBox)
{
    // DrawSelection is not given this panel, yet its lines are recorded here, so the recorder has
    // to exist before the call.
    test::RecordingDebugPanel panel;
    x::H<zo::MeshNode> node(new zo::MeshNode);
    // The sides are 3, 6 and 9 long, all different, so a bracket measured along the wrong axis
    // would have the wrong length.
    node->aabb = {{1, 2, 3}, {4, 8, 12}};
    selector.AddToSelection(node.GetPtr());
    selector.AddToSelection(nullptr);   // an empty entry draws nothing
    selector.DrawSelection();
    // Eight corners with three lines each make 24, all from the one real node.
    ASSERT_EQ(panel.lines.size(), 24u);
    // A bracket covers 0.333 of its edge: 0.999, 1.998 and 2.997 along x, y and z.
    const float extent[3] = {3 * 0.333f, 6 * 0.333f, 9 * 0.333f};
    int along[3] = {0, 0, 0};
    for (const test::RecordingDebugPanel::Line& line : panel.lines) {
        EXPECT_EQ((std::vector<float>{line.colour.r, line.colour.g, line.colour.b, line.colour.a}),
                  (std::vector<float>{1, 1, 1, 1}));
        const float from[3] = {line.from.x, line.from.y, line.from.z}, to[3] = {line.to.x, line.to.y, line.to.z};
        const float low[3] = {1, 2, 3}, high[3] = {4, 8, 12};
        // Stays -1 for a line whose ends coincide, which the assertion after the loop rejects
        // before the value is used as an index.
        int moved = -1;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_TRUE(from[axis] == low[axis] || from[axis] == high[axis]) << "starts at a corner";
            if (from[axis] != to[axis])
                moved = axis;
        }
        ASSERT_GE(moved, 0);
        ++along[moved];
        const float step = to[moved] - from[moved];
        EXPECT_NEAR(std::fabs(step), extent[moved], 1e-5f);
        // From the low side the step must be positive, from the high side negative. On x, a line
        // from 1 ends near 1.999 and one from 4 near 3.001.
        EXPECT_EQ(step > 0, from[moved] == low[moved]) << "points into the box";
    }
    // Each corner contributes one line per axis, so the 24 lines split evenly into 8, 8 and 8.
    EXPECT_EQ((std::vector<int>{along[0], along[1], along[2]}), (std::vector<int>{8, 8, 8}));
}

// The command as the console runs it; its lines reach the program log.
class NodePatternCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.emplace();   // before the environment, which keeps the log it found
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        // Makes scene:SelectNodesByPattern callable from scripts, so it needs the environment that
        // was set and initialised just above.
        zo::InstallObjectSelectorCommand();
    }
    void TearDown() override
    {
        zo::Scene::current = nullptr;
        zo::SetEnvironment(nullptr);
        environment = nullptr;
        // The global log is unset before the capture is destroyed, so nothing can write to it
        // afterwards.
        zo::SetProgramLog(nullptr);
        log.reset();
    }
    // Clears the log first so that the result holds the lines of this run alone. The pattern is
    // pasted unescaped into a quoted script string, so it must not contain a quote itself.
    std::vector<std::string> Run(const std::u16string& pattern)
    {
        log->Clear();
        environment->GetModule().Compile(u"scene:SelectNodesByPattern(\"" + pattern + u"\");");
        environment->GetModule().Run(0);
        std::vector<std::string> lines;
        for (const std::u16string& line : log->Lines())
            lines.push_back(test::Narrow(line));
        return lines;
    }
    // Names of the selection from the entry on, in order: the process's selector lives
    // on from test to test.
    static std::vector<std::string> Selected(size_t from)
    {
        std::vector<std::string> names;
        const std::vector<x::H<zo::Node>>& selection = zo::GetObjectMouseSelector()->GetSelection();
        for (size_t i = from; i < selection.size(); ++i)
            names.push_back(test::Narrow(selection[i]->maxName));
        return names;
    }
    // Builds a root with two named children, the first holding a named and an unnamed node. The
    // names differ in letter case and one is empty, which the pattern tests rely on.
    void MakeScene()
    {
        zo::Scene::current = new zo::Scene;
        zo::Scene::current->GetRoot()->maxName = u"root.sff";
        x::H<zo::Node> group = NamedNode(u"Table.top");
        group->AddChild(NamedNode(u"ball.01").GetPtr());
        group->AddChild(NamedNode(u"").GetPtr());
        zo::Scene::current->GetRoot()->AddChild(group.GetPtr());
        zo::Scene::current->GetRoot()->AddChild(NamedNode(u"BALL.02").GetPtr());
    }

    // Optional so that SetUp and TearDown decide when the capture begins and ends relative to the
    // environment.
    std::optional<test::LogCapture> log;
    x::H<zo::Environment> environment;
};

// SetUp makes no scene, so the command reports the error and stops before its start line.
TEST_F(NodePatternCommand, WithoutASceneNothingIsSelected)
{
    EXPECT_EQ(Run(u"*.*"), std::vector<std::string>{"^1Couldn't select nodes. No scene"});
}

TEST_F(NodePatternCommand, MatchingNodesAreAddedInSceneOrderAgainWhenMatchedAgain)
{
    MakeScene();
    // Entries left by earlier runs stay in the shared selector, so this test counts from here.
    const size_t before = zo::GetObjectMouseSelector()->GetSelection().size();
    // "*.*" matches every name, the empty ones too: the scene's own unnamed node as well.
    EXPECT_EQ(Run(u"*.*"), (std::vector<std::string>{"^2Start selecting nodes...", "root.sff selected",
                                                      "Table.top selected", "ball.01 selected", " selected",
                                                      "BALL.02 selected", " selected", "^2Finish selecting nodes."}));
    // The question mark stands for one character, and letter case is ignored: "BALL.02" matches
    // the lower-case pattern.
    EXPECT_EQ(Run(u"ball.0?"), (std::vector<std::string>{"^2Start selecting nodes...", "ball.01 selected",
                                                          "BALL.02 selected", "^2Finish selecting nodes."}));
    EXPECT_EQ(Selected(before), (std::vector<std::string>{"root.sff", "Table.top", "ball.01", "", "BALL.02", "",
                                                          "ball.01", "BALL.02"}))
        << "a node matched twice is selected twice";
    test::RecordingDebugPanel panel;
    zo::GetObjectMouseSelector()->DrawSelection();
    // The two runs added 6 and 2 entries. Each is drawn with 24 lines even when its node repeats,
    // so they add 192 to what the earlier entries draw.
    EXPECT_EQ(panel.lines.size(), (before + 8) * 24) << "and bracketed twice";

    // The two matches are the unnamed child from MakeScene and the scene's own unnamed node; named
    // nodes are left out.
    EXPECT_EQ(Run(u""), (std::vector<std::string>{"^2Start selecting nodes...", " selected", " selected",
                                                   "^2Finish selecting nodes."}))
        << "an empty pattern matches the empty name alone";
}

} // namespace
