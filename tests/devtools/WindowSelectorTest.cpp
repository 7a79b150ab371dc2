// The window mouse selector over a small window tree and the scripted input: the edge
// bands and the resize table, picking with Alt cycling, moving with the Ctrl lock,
// nudging, the modified marks, the window-update hook and the "/debuginfo" lines.
#include "PropertyPanelFixture.h"
#include "SelectorFixture.h"

#include "devtools/zoWindowMouseSelector.h"
#include "engine/frame/zoProgram.h"
#include "tests/support/RecordingDebugPanel.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Selector = zo::WindowMouseSelector;
using V2 = x::Vector2_<float>;

TEST(WindowEdges, BandsAreThreeUnitsWideAndTheSidesOwnTheSharedBoundaries)
{
    // A window from (100, 100) to (150, 140).
    const Selector::Placement w{{100, 100}, {50, 40}};
    // Sides include the inner boundary at 3 units and corners do not: (102.5, 102.5) is the top
    // left corner, but (103, 103) belongs to a side. Where two sides meet on that boundary, top
    // and bottom win over left and right, so (103, 103) is top and (147, 137) is bottom. At (100,
    // 103) the point is level with the corner's end and falls to the left side. A point outside
    // the window, even by 0.1, has no edge.
    struct Case {
        V2 mouse;
        int32_t edge;
    } cases[] = {
        {{110, 100}, Selector::kEdgeTop},         {{110, 103}, Selector::kEdgeTop},
        {{103, 100}, Selector::kEdgeTop},         {{103, 103}, Selector::kEdgeTop},
        {{147, 103}, Selector::kEdgeTop},         {{110, 140}, Selector::kEdgeBottom},
        {{110, 137}, Selector::kEdgeBottom},      {{103, 137}, Selector::kEdgeBottom},
        {{100, 120}, Selector::kEdgeLeft},        {{103, 120}, Selector::kEdgeLeft},
        {{100, 103}, Selector::kEdgeLeft},        {{100, 137}, Selector::kEdgeLeft},
        {{150, 120}, Selector::kEdgeRight},       {{147, 137}, Selector::kEdgeBottom},
        {{150, 137}, Selector::kEdgeRight},       {{100, 100}, Selector::kEdgeTopLeft},
        {{102.5f, 102.5f}, Selector::kEdgeTopLeft}, {{150, 100}, Selector::kEdgeTopRight},
        {{148, 102}, Selector::kEdgeTopRight},    {{100, 140}, Selector::kEdgeBottomLeft},
        {{102, 138}, Selector::kEdgeBottomLeft},  {{150, 140}, Selector::kEdgeBottomRight},
        {{148, 139}, Selector::kEdgeBottomRight}, {{120, 120}, Selector::kEdgeNone},
        {{103.5f, 120}, Selector::kEdgeNone},     {{99.9f, 120}, Selector::kEdgeNone},
        {{150.1f, 120}, Selector::kEdgeNone},     {{120, 140.1f}, Selector::kEdgeNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouse.x << ", " << c.mouse.y);
        EXPECT_EQ(Selector::EdgeAt(w, c.mouse), c.edge);
    }
}

TEST(WindowEdges, EachEdgeMovesAndSizesItsSidesAndTooSmallAnAxisKeepsItsPlace)
{
    const Selector::Placement start{{100, 100}, {50, 40}};
    // The travel is counted from the start of the drag and applied to the start placement, while
    // current is what the window has now and is the fallback for an axis that would get too small.
    // The limit lies between 4 and 5: pulling the right edge by -45 leaves 50 - 45 = 5, which is
    // taken, but pulling the top by 36 leaves 40 - 36 = 4, so the current y 120 and height 20
    // stay.
    struct Case {
        int32_t edge;
        V2 travel;
        Selector::Placement current, after;
    } cases[] = {
        {Selector::kEdgeTop, {10, 6}, start, {{100, 106}, {50, 34}}},
        {Selector::kEdgeTopLeft, {10, 6}, start, {{110, 106}, {40, 34}}},
        {Selector::kEdgeTopRight, {10, 6}, start, {{100, 106}, {60, 34}}},
        {Selector::kEdgeLeft, {10, 6}, start, {{110, 100}, {40, 40}}},
        {Selector::kEdgeRight, {10, 6}, start, {{100, 100}, {60, 40}}},
        {Selector::kEdgeBottom, {10, 6}, start, {{100, 100}, {50, 46}}},
        {Selector::kEdgeBottomLeft, {10, 6}, start, {{110, 100}, {40, 46}}},
        {Selector::kEdgeBottomRight, {10, 6}, start, {{100, 100}, {60, 46}}},
        {Selector::kEdgeNone, {10, 6}, start, start},
        // Width 4 would be too narrow: the current x and width stay while the height follows.
        {Selector::kEdgeTopLeft, {46, 6}, {{130, 106}, {20, 34}}, {{130, 106}, {20, 34}}},
        {Selector::kEdgeBottomLeft, {46, 6}, {{130, 100}, {20, 40}}, {{130, 100}, {20, 46}}},
        {Selector::kEdgeRight, {-45, 0}, {{100, 100}, {8, 40}}, {{100, 100}, {5, 40}}},
        {Selector::kEdgeTop, {0, 36}, {{100, 120}, {50, 20}}, {{100, 120}, {50, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " by " << c.travel.x << ", " << c.travel.y);
        const Selector::Placement p = Selector::Resized(c.edge, start, c.current, c.travel);
        EXPECT_EQ((std::vector<float>{p.pos.x, p.pos.y, p.size.x, p.size.y}),
                  (std::vector<float>{c.after.pos.x, c.after.pos.y, c.after.size.x, c.after.size.y}));
    }
}

// An object manager that counts the marks of each object.
class CountingManager : public test::FakeObjectManager {
public:
    void SetModified(x::ManipulatedObject* object) override { ++marks[object]; }
    using test::FakeObjectManager::SetModified;
    // Sums over all objects, so a total of 0 also rules out marks on windows that a test does not
    // look at.
    int Total() const
    {
        int n = 0;
        for (const auto& [object, count] : marks)
            n += count;
        return n;
    }
    std::map<x::ManipulatedObject*, int> marks;
};

// Runs a selector over a tree rooted in a screen-sized window. The tests feed the hub with keys
// and buttons and then call Frame, since nothing reaches the selector until a frame is run.
class WindowSelectorTest : public test::SelectorFixture {
protected:
    void SetUp() override
    {
        SelectorFixture::SetUp();
        screen = new ui::Window;
        screen->SetPos({0, 0}, false);
        // At this size the screen window lies under the mouse as well and can be picked. Tests
        // that need a spot with no window shrink it to nothing.
        screen->SetSize({640, 480});
        selector.emplace(&manager);
    }
    void TearDown() override
    {
        // The selector goes first, while the windows it works on and the input it reads still
        // exist.
        selector.reset();
        screen = nullptr;
        SelectorFixture::TearDown();
    }
    // Positions are those of the screen even for nested windows. The name is widened character by
    // character, so it has to be plain ASCII. The pointer returned stays usable while the window
    // remains in its parent.
    ui::Window* Add(ui::Window* parent, const char* name, V2 at, V2 size)
    {
        x::H<ui::Window> w(new ui::Window);
        w->name = std::u16string(name, name + std::char_traits<char>::length(name));
        parent->AddChild(w.GetPtr());
        w->SetPos(at, false);
        w->SetSize(size);
        return w.GetPtr();
    }
    // One frame as the program runs it: input, the tool, then the window trees, whose
    // update tells the tool which windows the mouse is over for the next frame.
    void Frame(double seconds = 1.0 / 60)
    {
        Step(seconds);
        selector->Update();
        ui::EventList events;
        screen->Update(events);
    }
    // The mouse brought there in one frame, then a click in the next.
    void Click(V2 at, std::vector<int32_t> held = {})
    {
        MoveMouse(at.x, at.y);
        // The selector learns the windows under the mouse from the tree update at the end of a
        // frame, so the press has to wait for the next one or it would act on the windows of the
        // old position.
        Frame();
        for (int32_t key : held)
            Key(key, true);
        // Press and release fall into the same frame, which makes a click with no time for a drag.
        Button(kLeft, true);
        Button(kLeft, false);
        Frame();
        for (int32_t key : held)
            Key(key, false);
        // Another frame lets the key releases arrive, so the next step starts with nothing held.
        Frame();
    }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> names;
        // The names keep the order of the selection, which the tests compare as well.
        for (const x::WH<ui::Window>& w : selector->GetSelection())
            names.push_back(test::Narrow(w.Get()->name));
        return names;
    }
    static std::vector<float> Place(ui::Window* w)
    {
        const V2 p = w->GetScreenPos(), s = w->size.GetValue();
        return {p.x, p.y, s.x, s.y};
    }

    // The selector is given the address of the manager, so the manager is declared first and
    // outlives it.
    CountingManager manager;
    x::H<ui::Window> screen;
    // Optional, so that it can be destroyed before the input and built anew within a test.
    std::optional<Selector> selector;
};

TEST_F(WindowSelectorTest, AClickSelectsAloneADragFromASelectedWindowMovesAllAndAnIdleFrameMarksNothing)
{
    ui::Window* a = Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    ui::Window* b = Add(screen.GetPtr(), "b", {400, 300}, {100, 50});
    Frame();   // hooks the window updates
    EXPECT_TRUE(selector->IsHooked());
    Click({150, 150});
    EXPECT_EQ(Selected(), std::vector<std::string>{"a"});
    // Key 42 acts as Shift: a click then toggles its window in the selection instead of replacing
    // the selection.
    Click({450, 320}, {42});
    EXPECT_EQ(Selected(), (std::vector<std::string>{"a", "b"})) << "Shift adds";
    Click({450, 320}, {42});
    EXPECT_EQ(Selected(), std::vector<std::string>{"a"}) << "and takes away";
    Click({450, 320}, {42});
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(manager.Total(), 0) << "idle frames re-place nothing";

    // A press on a selected window, then the mouse moves while the button is held.
    MoveMouse(160, 160);
    Button(kLeft, true);
    Frame();
    // The first frame with travel just enters the moving mode and leaves the windows where they
    // are. That is why three frames of mouse movement give two marks for each window.
    MoveMouse(170, 165);
    Frame();
    EXPECT_EQ(selector->GetMode(), Selector::kMoving);
    EXPECT_EQ(selector->GetEdge(), Selector::kEdgeNone) << "no edge with two selected";
    MoveMouse(180, 190);
    Frame();
    Button(kLeft, false);
    // The mouse moves once more in the frame of the release, and that last step still counts. The
    // travel is taken from the press at (160, 160) to (181, 191), so both windows shift by (21,
    // 31).
    MoveMouse(181, 191);
    Frame();
    EXPECT_EQ(selector->GetMode(), Selector::kIdle);
    EXPECT_EQ(Place(a), (std::vector<float>{121, 131, 200, 100}));
    EXPECT_EQ(Place(b), (std::vector<float>{421, 331, 100, 50}));
    EXPECT_EQ(manager.marks[a], 2) << "one mark per frame that moved it";
    EXPECT_EQ(manager.marks[b], 2);
    Frame();
    // A frame after the drag adds no mark to the two of each window.
    EXPECT_EQ(manager.Total(), 4);
}

TEST_F(WindowSelectorTest, ADragRightAfterTheSelectingClickMovesNothing)
{
    ui::Window* a = Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    Frame();
    MoveMouse(150, 150);
    Frame();
    // This press lands on a window that is not selected yet, so it selects and starts no move. The
    // travel of (20, 10) before the release is ignored; a drag needs a press on a window that was
    // selected before.
    Button(kLeft, true);
    Frame();
    MoveMouse(170, 160);
    Frame();
    Button(kLeft, false);
    Frame();
    EXPECT_EQ(Selected(), std::vector<std::string>{"a"});
    EXPECT_EQ(Place(a), (std::vector<float>{100, 100, 200, 100}));
    EXPECT_EQ(manager.Total(), 0);
}

TEST_F(WindowSelectorTest, CtrlLocksTheMoveToTheDominantAxisOfItsFirstStep)
{
    struct Case {
        // The lock is chosen from this step alone. With (5, 1) the later travel of (20, 30) moves
        // the window by 20 across and nothing down, with (1, 5) by 30 down and nothing across.
        // Equal parts choose no axis, so the whole travel applies.
        V2 firstStep;
        bool horizontal, vertical;
        std::vector<float> after;
    } cases[] = {
        {{5, 1}, true, false, {120, 100, 200, 100}},
        {{1, 5}, false, true, {100, 130, 200, 100}},
        {{3, 3}, false, false, {120, 130, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstStep.x << ", " << c.firstStep.y);
        // Each case starts from a new window in its first place. The selector is the same one
        // throughout, so what it kept of the last drag must not leak into the next.
        screen->RemoveAllChildren();
        ui::Window* a = Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
        Frame();
        Click({150, 150});
        Key(29, true);
        Button(kLeft, true);
        Frame();
        MoveMouse(150 + c.firstStep.x, 150 + c.firstStep.y);
        Frame();
        // Ctrl is up before the second step, which shows that the lock lasts for the rest of the
        // drag and is not read again.
        Key(29, false);
        EXPECT_EQ(selector->IsMoveLocked(true), c.horizontal);
        EXPECT_EQ(selector->IsMoveLocked(false), c.vertical);
        MoveMouse(170, 180);
        // The long step and the release share one frame, and the step is still applied.
        Button(kLeft, false);
        Frame();
        EXPECT_EQ(Place(a), c.after);
    }
}

TEST_F(WindowSelectorTest, AnEdgeDragResizesTheOneSelectedWindowThroughItsSizeValue)
{
    ui::Window* a = Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    Frame();
    Click({150, 150});
    MoveMouse(101, 150);   // on the left band
    Button(kLeft, true);
    Frame();
    MoveMouse(102, 151);   // still on it when the drag begins
    Frame();
    EXPECT_EQ(selector->GetMode(), Selector::kResizing);
    MoveMouse(111, 153);
    Frame();
    // The edge is held from the beginning of the drag.
    EXPECT_EQ(selector->GetEdge(), Selector::kEdgeLeft);
    Button(kLeft, false);
    Frame();
    EXPECT_EQ(selector->GetMode(), Selector::kIdle);
    // The travel runs from the press at x = 101 to 111, so the left side moves 10 to the right and
    // the width shrinks from 200 to 190, leaving the right side at 300. The 3 units down do
    // nothing on a left edge.
    EXPECT_EQ(Place(a), (std::vector<float>{110, 100, 190, 100}));
    EXPECT_EQ(manager.marks[a], 2) << "a mark for the move and one for the size";
}

TEST_F(WindowSelectorTest, AHeldArrowNudgesOncePerPressThenEveryFrameAfterHalfASecond)
{
    ui::Window* a = Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    Frame();
    Click({150, 150});
    // The mouse leaves the window first: a nudge goes to the selection, not to what lies under the
    // mouse.
    MoveMouse(10, 10);
    Key(205, true);
    Frame();
    EXPECT_EQ(Place(a)[0], 101);
    // Ten frames last about 0.17 seconds, short of the half second after which a held key repeats.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Place(a)[0], 101) << "not yet repeating";
    // One long frame crosses the delay and still gives a single unit, so the repeat goes by frames
    // and not by elapsed time.
    Frame(0.5);
    EXPECT_EQ(Place(a)[0], 102);
    Frame();
    Frame();
    EXPECT_EQ(Place(a)[0], 104) << "a unit every frame";
    Key(205, false);
    Frame();
    // Going down and up between two frames still counts as one press.
    Key(208, true);
    Key(208, false);
    Frame();
    EXPECT_EQ(Place(a), (std::vector<float>{104, 101, 200, 100}));
    // One for the first press, one for the long frame, two for the repeats and one for the tap
    // downwards.
    EXPECT_EQ(manager.marks[a], 5);
}

TEST_F(WindowSelectorTest, AltCyclesFromTheDeepestWindowThroughEveryStackedOneOnce)
{
    // Four windows lie under (160, 160), counting the screen. The first Alt click takes the
    // deepest, the next goes round to the outermost and then one level deeper at a time, so the
    // fifth is back at C.
    ui::Window* outer = Add(screen.GetPtr(), "A", {100, 100}, {300, 200});
    ui::Window* middle = Add(outer, "B", {120, 120}, {200, 120});
    Add(middle, "C", {140, 140}, {100, 60});
    Frame();
    // The screen itself contains the mouse too, as every window tree updated does.
    std::vector<std::string> picks;
    for (int i = 0; i < 5; ++i) {
        Click({160, 160}, {56});
        picks.push_back(Selected().empty() ? "" : Selected().front());
    }
    EXPECT_EQ(picks, (std::vector<std::string>{"C", "", "A", "B", "C"}));
    Click({160, 160});
    EXPECT_EQ(Selected(), std::vector<std::string>{"C"}) << "without Alt the deepest";
}

TEST_F(WindowSelectorTest, AClickOverNoWindowEmptiesTheSelectionAndARightClickThereOpensNoMenu)
{
    // Without a size the screen is not under the mouse, so (500, 400) is a spot over no window.
    // The child keeps its own size and can still be picked.
    screen->SetSize({0, 0});
    Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    Frame();
    Click({150, 150});
    ASSERT_EQ(Selected(), std::vector<std::string>{"a"});
    MoveMouse(500, 400);
    Frame();
    // The right click comes while a window is still selected, so the missing menu is due to the
    // empty spot and not to an empty selection.
    Button(kRight, true);
    Button(kRight, false);
    Frame();
    EXPECT_EQ(selector->GetMenu(), nullptr);
    Click({500, 400});
    EXPECT_TRUE(Selected().empty());
}

TEST_F(WindowSelectorTest, ARightClickSelectsItsWindowAndOpensOneMenuThatHoldsTheModes)
{
    ui::Window* a = Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    Add(screen.GetPtr(), "b", {400, 300}, {100, 50});
    screen->SetSize({0, 0});
    Frame();
    Click({150, 150});
    MoveMouse(450, 320);
    Frame();
    // Shift works for the right button as for the left. Without it the click would leave b as the
    // only window selected.
    Key(42, true);
    Button(kRight, true);
    Button(kRight, false);
    Frame();
    Key(42, false);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"a", "b"})) << "Shift adds the window clicked";
    // The pointer is kept to compare after the second right click, since a replaced menu would
    // also be non-null.
    ui::Window* menu = selector->GetMenu();
    ASSERT_NE(menu, nullptr);
    Button(kRight, true);
    Button(kRight, false);
    Frame();
    EXPECT_EQ(selector->GetMenu(), menu) << "no second menu while one is open";
    // While the menu is open the mouse moves nothing.
    Button(kLeft, true);
    // The mouse ends over a, which is selected, so without the open menu this press could begin a
    // move.
    MoveMouse(200, 200);
    Frame();
    EXPECT_EQ(Place(a), (std::vector<float>{100, 100, 200, 100}));
    Button(kLeft, false);
}

TEST_F(WindowSelectorTest, TheHookGoesAfterAFrameWithoutAnUpdateAndDebugInfoListsTheWindowsUnderTheMouse)
{
    test::ScopedProgram<> program;
    program->debugInfo = true;
    selector.emplace(&manager);   // made with the program, so it hears the frames
    test::RecordingDebugPanel panel;
    Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    MoveMouse(150, 150);
    Frame();
    Frame();
    // The first frame lists no windows, because the tree update that reports them comes after the
    // selector's own turn. The second frame lists what that update found, from the outermost
    // window inwards.
    EXPECT_EQ(panel.texts, (std::vector<std::u16string>{u"", u"WindowMouseSelector: ", u"", u"",
                                                         u"WindowMouseSelector: ", u"Window, name = ''",
                                                         u"Window, name = 'a'", u""}));
    // The frame count is set and the event fired by hand, with no tree update in between, so the
    // selector sees the gap since the last update grow from one firing to the next.
    program->frameCount = 1;
    program->OnFrame.Fire();
    EXPECT_TRUE(selector->IsHooked()) << "a frame right after an update";
    program->frameCount = 2;
    program->OnFrame.Fire();
    EXPECT_FALSE(selector->IsHooked()) << "a whole frame passed without one";
    // The selector's own update hooks it again, with no need to build a new one.
    Frame();
    EXPECT_TRUE(selector->IsHooked());
}

TEST_F(WindowSelectorTest, ASelectedWindowDestroyedElsewhereLeavesTheSelection)
{
    Add(screen.GetPtr(), "a", {100, 100}, {200, 100});
    Add(screen.GetPtr(), "b", {400, 300}, {100, 50});
    Frame();
    Click({150, 150});
    Click({450, 320}, {42});
    ASSERT_EQ(Selected(), (std::vector<std::string>{"a", "b"}));
    // Takes out a, the first child, without telling the selector. After the next frame the
    // selection has dropped it and kept b.
    screen->RemoveChildren(0, 1);
    screen->CompactChildren();
    Frame();
    EXPECT_EQ(Selected(), std::vector<std::string>{"b"});
}

} // namespace
