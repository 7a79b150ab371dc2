// The skinned list under scripted input: the scroll-bar decision, columns and header
// cells, the wheel, the keys, the rewriting of its rows' events, rows that are not
// selectable, menu mode and the placement of a popup list.
#include "ListFixture.h"

#include "ui/uiGfxLabel.h"

namespace {

using namespace ui;
using test::AddRow;
using test::Seen;
using V2 = x::Vector2_<float>;
using V4 = x::Vector4_<float>;

// Fixture for a list that covers screen x 100 to 300 and y 100 to 200, inside a 640 by 480 root.
// The expected mouse positions, row offsets and popup placements below all follow from these
// numbers and from rows 20 units high.
class Lists : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        list = new GfxList;
        list->name = u"list";
        list->id = 5;
        list->SetPos({100, 100}, false);
        list->SetSize({200, 100});
        root->AddChild(list.GetPtr());
        list->SetParent(root.GetPtr());
        // A sibling placed after the list gives Tab somewhere to go; the Tab test expects the
        // focus to land on this window.
        Add(root.GetPtr(), "after", 9, 400, 400, 20, 20);
    }
    void TearDown() override
    {
        // The fixture's own handle is released before the base class tears down, so nothing here
        // still holds the list while that runs.
        list = nullptr;
        UiFixture::TearDown();
    }
    // The numbers start at 100 while row indices start at 0, so an event that carries 1 for the
    // second row shows that the list reports the index and not this number.
    void Rows(int n)
    {
        for (int i = 0; i < n; ++i)
            AddRow(*list, "row" + std::to_string(i), 100 + i);
    }
    // The list's own events of the codes, in order.
    std::vector<Seen> ListEvents(const std::vector<Seen>& events)
    {
        std::vector<Seen> out;
        for (const Seen& e : events)
            if (e.sender == "list")
                out.push_back(e);
        return out;
    }

    x::H<GfxList> list;
};

// Bars are 20 units thick and take their space from the client, so one bar can force the other.
// Six rows need 120 of 100 units, the vertical bar leaves a width of 180, and columns ending at
// 190 no longer fit. In the opposite case the horizontal bar leaves a height of 80, too little for
// five rows.
TEST_F(Lists, BarsAppearOnlyWhenTheContentIsLargerThanTheClient)
{
    struct Case {
        const char* what;
        int rows;
        float spacing;
        std::vector<float> columns;
        bool headers;
        bool vBar, hBar;
        V4 client;   // x, y, width, height relative to the list
    } cases[] = {
        {"no rows", 0, 0, {}, false, false, false, {0, 0, 200, 100}},
        {"exactly the client's height", 5, 0, {}, false, false, false, {0, 0, 200, 100}},
        {"one unit more", 5, 0.25f, {}, false, true, false, {0, 0, 180, 100}},
        {"one row more", 6, 0, {}, false, true, false, {0, 0, 180, 100}},
        {"exactly the client's width", 0, 0, {0, 200}, false, false, false, {0, 0, 200, 100}},
        {"one unit wider", 0, 0, {0, 201}, false, false, true, {0, 0, 200, 80}},
        {"the vertical bar brings the horizontal", 6, 0, {0, 190}, false, true, true, {0, 0, 180, 80}},
        {"the horizontal bar brings the vertical", 5, 0, {0, 201}, false, true, true, {0, 0, 180, 80}},
        {"the header row takes its height", 4, 0, {0, 100}, true, false, false, {0, 20, 200, 80}},
        {"the header row brings the bar", 5, 0, {0, 100}, true, true, false, {0, 20, 180, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is reused from case to case, so the old rows go first. The columns are set
        // before EnableHeaders because the header window is built from the column count, and
        // UpdateRect comes last to lay out the final state.
        list->Clear();
        list->itemSpacing = c.spacing;
        list->columnX = c.columns;
        list->EnableHeaders(c.headers);
        Rows(c.rows);
        list->UpdateRect();
        EXPECT_EQ(list->vSlider->IsVisible(), c.vBar);
        EXPECT_EQ(list->hSlider->IsVisible(), c.hBar);
        const V2 p = list->client->GetPos(), s = list->client->size.GetValue();
        EXPECT_EQ(V4(p.x, p.y, s.x, s.y), c.client);
        // Spacing lies between rows and not after the last one: five rows with 0.25 give 5 * 20.25
        // - 0.25 = 101, one unit more than the client's height.
        const float contentHeight = float(c.rows) * (20 + c.spacing) - c.spacing;
        // The slider's range is the part of the content that does not fit. Six rows give 120 - 100
        // = 20, or 120 - 80 = 40 when the horizontal bar is there too. A hidden bar must have an
        // empty range.
        EXPECT_EQ(list->vSlider->GetDataRect(), c.vBar ? V4(0, 0, 0, contentHeight - s.y) : V4(0, 0, 0, 0));
        if (c.vBar) {
            EXPECT_EQ(list->vSlider->GetPos(), V2(c.client.x + s.x, c.client.y));
            EXPECT_EQ(list->vSlider->size.GetValue(), V2(20, s.y));
            // Left and right are both 10, so movement is possible in y alone; both ends stay 10
            // units inside the bar, from 10 to 90 when the client is 100 high.
            EXPECT_EQ(list->vSlider->GetMoveRect(), V4(10, 10, 10, s.y - 10));
        }
        if (c.hBar) {
            EXPECT_EQ(list->hSlider->GetPos(), V2(c.client.x, c.client.y + s.y));
            // The last column offset is the content's width, so 201 against a client of 180 leaves
            // 21 units to scroll.
            EXPECT_EQ(list->hSlider->GetDataRect(), V4(0, 0, c.columns.back() - s.x, 0));
        }
    }
}

// A column runs from its own offset to the next one, and the last runs to the client's right edge.
// Offsets 0, 50 and 120 in a client of 200 therefore give widths of 50, 70 and 80. Header cells
// must line up with the row cells.
TEST_F(Lists, RowChildrenAndHeaderCellsTakeTheirColumns)
{
    list->columnX = {0, 50, 120};
    GfxList::Node* row = AddRow(*list, "row", 1, false);
    for (int j = 0; j < 4; ++j) {
        x::H<GfxLabel> cell(new GfxLabel);
        // The odd offset, the absolute mode and the 3 by 3 size differ from every expected column,
        // so a matching result can only come from the layout. The fourth cell has no column and
        // must keep its size.
        cell->SetPos({7, 7}, false);
        cell->SetSize({3, 3});
        row->AddChild(cell.GetPtr());
        cell->SetParent(row);
    }
    list->UpdateList();
    list->UpdateRect();
    const V4 want[] = {{0, 0, 50, 20}, {50, 0, 70, 20}, {120, 0, 80, 20}};
    for (int j = 0; j < 3; ++j) {
        Window* cell = row->GetChild(j);
        SCOPED_TRACE(j);
        EXPECT_EQ(V4(cell->GetPos().x, cell->GetPos().y, cell->size.GetValue().x, cell->size.GetValue().y), want[j]);
        EXPECT_TRUE(cell->parentRelative);
    }
    EXPECT_EQ(row->GetChild(3)->size.GetValue(), V2(3, 3)) << "a child beyond the columns is not placed";

    list->EnableHeaders(true);
    ASSERT_TRUE(list->headers);
    ASSERT_EQ(list->headers->GetChildCount(), 3);
    list->SetHeaderText(1, u"Name");
    list->UpdateRect();
    for (int i = 0; i < 3; ++i) {
        Window* cell = list->headers->GetChild(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(V4(cell->GetPos().x, cell->GetPos().y, cell->size.GetValue().x, cell->size.GetValue().y),
                  V4(want[i].x, 0, want[i].z, 20));
    }
    EXPECT_EQ(list->client->GetPos(), V2(0, 20));

    // The same call keeps a header window that matches the columns; another count rebuilds it.
    Window* kept = list->headers.GetPtr();
    list->EnableHeaders(true);
    EXPECT_EQ(list->headers.GetPtr(), kept);
    // The text set before the second call is still there because the cells were kept; a rebuild
    // starts with empty labels, as the check after the change to two columns shows.
    EXPECT_EQ(static_cast<GfxLabel*>(list->headers->GetChild(1))->text.str, u"Name");
    list->SetColumnCount(2);
    list->EnableHeaders(true);
    EXPECT_NE(list->headers.GetPtr(), kept);
    EXPECT_EQ(list->headers->GetChildCount(), 2);
    EXPECT_EQ(static_cast<GfxLabel*>(list->headers->GetChild(1))->text.str, u"");
    list->EnableHeaders(false);
    EXPECT_FALSE(list->headers);
}

// Cells already in their columns are not placed again; every other one still is, and each
// cell's screen position follows its row wherever the row went.
TEST_F(Lists, RowsLaidOutAgainPutEveryCellInItsColumnOnTheScreen)
{
    list->columnX = {0, 50, 120};
    AddRow(*list, "first", 1, false);
    GfxList::Node* row = AddRow(*list, "second", 2, false);
    for (int j = 0; j < 3; ++j) {
        x::H<GfxLabel> cell(new GfxLabel);
        row->AddChild(cell.GetPtr());
        cell->SetParent(row);
    }
    list->UpdateList();
    // Checks the kept row's cells both in the row and on the screen. The screen position is the
    // list's corner at 100, 100 plus the column offset and rowY; right is where the last column
    // ends.
    auto cellsAt = [&](float rowY, const std::vector<float>& columns, float right) {
        for (int j = 0; j < 3; ++j) {
            Window* cell = row->GetChild(j);
            SCOPED_TRACE(j);
            const float next = j + 1 < 3 ? columns[size_t(j) + 1] : right;
            EXPECT_TRUE(cell->parentRelative);
            EXPECT_EQ(cell->GetPos(), V2(columns[size_t(j)], 0));
            EXPECT_EQ(cell->size.GetValue(), V2(next - columns[size_t(j)], 20));
            EXPECT_EQ(cell->screenPos, V2(100 + columns[size_t(j)], 100 + rowY));
        }
    };
    {
        SCOPED_TRACE("first layout");
        cellsAt(20, {0, 50, 120}, 200);
    }
    // A rebuild takes the rows out and adds them again, the kept row now first: adding moves
    // it to the screen's corner, the layout brings it and its cells back under the list.
    x::H<GfxList::Node> kept(row);
    // The handle taken above keeps the row and its cells alive while Clear drops the list's own
    // hold on them. Without it the AddNode below could receive a destroyed row.
    list->Clear();
    list->AddNode(kept.GetPtr(), false);
    AddRow(*list, "after", 3, false);
    list->UpdateList();
    {
        SCOPED_TRACE("moved up a row");
        cellsAt(0, {0, 50, 120}, 200);
    }
    // The number of columns stays the same and only the offsets change, so the layout has to
    // compare the positions themselves. The widths become 60, 70 and 70.
    list->columnX = {0, 60, 130};
    list->UpdateList();
    {
        SCOPED_TRACE("new columns");
        cellsAt(0, {0, 60, 130}, 200);
    }
    // One cell pulled out of its column, one made absolute on the same offset, one resized.
    row->GetChild(0)->SetPos({5, 5}, true);
    // The offset is already right here and only the mode is wrong, so a layout that skipped cells
    // by comparing offsets and sizes alone would leave this one absolute.
    row->GetChild(1)->SetPos({60, 0}, false);
    row->GetChild(2)->SetSize({1, 1});
    list->UpdateList();
    {
        SCOPED_TRACE("cells disturbed");
        cellsAt(0, {0, 60, 130}, 200);
    }
}

TEST_F(Lists, TheWheelScrollsThreeRowsANotchAndStopsAtTheEnds)
{
    Rows(10);   // 200 high in a client of 100: the bar runs from 0 to 100
    MoveMouse(150, 150);
    Step();
    struct Case {
        int32_t units;
        // A notch is 120 units and moves three rows of 20, so 60. The value carries over between
        // cases: 0 goes to 60, then 120 is cut to 100, one notch up gives 40, and three notches at
        // once would give -140, cut to 0.
        float value;
    } cases[] = {{-120, 60}, {-120, 100}, {-120, 100}, {120, 40}, {360, 0}, {120, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        Hub().MouseWheel(c.units);
        Step();
        EXPECT_EQ(list->vSlider->value.y, c.value);
        EXPECT_EQ(list->GetItem(0)->GetPos().y, -c.value) << "the rows move with the bar";
        EXPECT_EQ(Ms().wheel, 0) << "no other window sees the wheel";
    }
}

// The cases form one sequence, each starting from the selection the one before left. A key that
// leaves the selection where it was must raise no event, which is how the stops at both ends are
// told apart from real moves.
TEST_F(Lists, KeysMoveTheSelection)
{
    Rows(10);
    list->SetFocus();
    Step();
    struct Case {
        int32_t key;
        int32_t selected;
        bool event;
    } cases[] = {
        {pf::kKeyUp, -1, false},    // Up without a selection does nothing
        {201, -1, false},           // nor do Page Up
        {209, -1, false},           // and Page Down
        {pf::kKeyDown, 0, true},    // Down starts at the first row
        {pf::kKeyUp, 0, false},     // and Up stops there
        {209, 5, true},             // a page is the list's height: five rows
        {pf::kKeyEnd, 9, true},
        {pf::kKeyDown, 9, false},
        {201, 4, true},
        {pf::kKeyHome, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Tap(c.key);
        const std::vector<Seen> seen = Only(Step(), kEventSelectionChanged);
        EXPECT_EQ(list->selectedItem, c.selected);
        EXPECT_EQ(seen, (c.event ? std::vector<Seen>{{17, c.selected, "list"}} : std::vector<Seen>{}));
        EXPECT_EQ(ui::FocusWindow, c.selected >= 0 ? static_cast<Window*>(list->GetItem(c.selected)) : list.GetPtr())
            << "the focus follows the selection";
    }
    // The selected row is scrolled into view.
    EXPECT_EQ(list->vSlider->value.y, 0);
    Tap(pf::kKeyEnd);
    Step();
    // Ten rows end at 200 and the client shows 100, so 100 is the value that brings the bottom of
    // the last row into view.
    EXPECT_EQ(list->vSlider->value.y, 100);
}

TEST_F(Lists, EnterOnARowGivesTheListsActivationBeforeItsClick)
{
    Rows(3);
    list->SetSelectedItem(1);
    list->SetFocus();
    // A selection made from code raises its event in the next Step. This frame takes that event
    // away, so the exact list compared after Enter holds nothing but what the key caused.
    Step();
    Tap(pf::kKeyEnter);
    std::vector<Seen> seen = Step();
    EXPECT_EQ(ListEvents(seen), (std::vector<Seen>{{16, 1, "list"}, {15, 1, "list"}}));
    // The list replaces its rows' events with its own, which carry the row's index. A 15 or 16
    // that still came from a row would make the owner see the same action twice.
    for (const Seen& e : seen)
        EXPECT_FALSE((e.code == 15 || e.code == 16) && e.sender != "list") << e;

    // A click on a row selects it and gives the list's 15.
    MoveMouse(150, 105);
    Step();
    Click();
    seen = Step();
    // For a mouse click the 15 comes before the selection change, so a handler of the 15 must not
    // expect the 17 to have arrived already.
    EXPECT_EQ(ListEvents(WithoutMouseOver(seen)), (std::vector<Seen>{{15, 0, "list"}, {17, 0, "list"}}));
    EXPECT_EQ(Focus(), "row0");
}

TEST_F(Lists, RowsThatAreNotSelectableIgnorePressesButNotDoubleClicksOrMenuMode)
{
    Rows(3);
    // Row 1 covers screen y 120 to 140, so the mouse positions at 125 and 126 both lie on it.
    list->GetItem(1)->SetSelectable(false);
    MoveMouse(150, 125);
    Step();
    Click();
    std::vector<Seen> seen = Step();
    EXPECT_TRUE(Only(seen, kEventRowClicked).empty());
    EXPECT_EQ(list->selectedItem, -1);
    ui::EventList events;   // what a double click on the row raises
    list->GetItem(1)->OnDoubleClick(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().code, kEventRowDoubleClicked);
    EXPECT_EQ(events.front().id, 1);

    list->menuMode = true;
    // Moving by one unit inside the same row is enough: in menu mode the row under the mouse
    // becomes selected without a press, even though it is not selectable.
    MoveMouse(150, 126);
    seen = Step();
    EXPECT_EQ(Only(seen, kEventSelectionChanged), (std::vector<Seen>{{17, 1, "list"}}));
    EXPECT_TRUE(Only(seen, kEventRowUnderMouse).empty()) << "the list takes its rows' 18";
    list->menuMode = false;
    MoveMouse(150, 106);
    seen = Step();
    EXPECT_EQ(list->selectedItem, 1) << "outside menu mode the mouse selects nothing";
}

TEST_F(Lists, SelectionEdges)
{
    Rows(3);
    // SetSelectedItem returns true only when a valid, different row becomes selected. The repeated
    // call adds no second event, and an index past the end, here 3 of 3 rows, drops the selection
    // to -1 and returns false.
    EXPECT_TRUE(list->SetSelectedItem(2));
    EXPECT_FALSE(list->SetSelectedItem(2)) << "the selected index again";
    EXPECT_EQ(Only(Step(), kEventSelectionChanged), (std::vector<Seen>{{17, 2, "list"}}));
    EXPECT_FALSE(list->SetSelectedItem(3));
    EXPECT_EQ(list->selectedItem, -1);
    EXPECT_TRUE(Only(Step(), kEventSelectionChanged).empty()) << "an invalid index clears without an event";
    EXPECT_EQ(list->AddNode(nullptr, true), -1);

    // Clearing a list that holds the focus gives the focus to the list.
    list->SetSelectedItem(1);
    // Focus given to a list with a selection passes on to the selected row. Clear removes that
    // row, so the focus has to move back to the list instead of staying on a window that is gone.
    list->SetFocus();
    EXPECT_EQ(Focus(), "row1");
    list->Clear();
    EXPECT_EQ(Focus(), "list");
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetItem(0), nullptr);
    Tap(pf::kKeyHome);
    Tap(pf::kKeyEnd);
    EXPECT_TRUE(Only(Step(), kEventSelectionChanged).empty());
}

TEST_F(Lists, TabFromARowGoesToTheListsNextSibling)
{
    Rows(2);
    list->SetSelectedItem(0);
    list->SetFocus();
    Step();
    Tap(pf::kKeyTab);
    const std::vector<Seen> seen = Step();
    // The list consumes the row's Tab event and moves the focus itself, so the event must not show
    // up outside as well.
    EXPECT_TRUE(Only(seen, kEventTab).empty());
    EXPECT_EQ(Focus(), "after");
}

// A clone shares the client and the slider with its source instead of copying them, so moving the
// copy's slider scrolls the source's rows. Destroying the copy must leave the source's link to the
// shared slider working.
TEST_F(Lists, AClonedListShowsAndScrollsTheSameRows)
{
    Rows(10);
    x::H<GfxList> copy(static_cast<GfxList*>(list->Clone()));
    EXPECT_EQ(copy->client.GetPtr(), list->client.GetPtr());
    EXPECT_EQ(copy->vSlider.GetPtr(), list->vSlider.GetPtr());
    copy->vSlider->SetValue({0, 40});
    EXPECT_EQ(list->GetItem(0)->GetPos().y, -40);
    copy = nullptr;
    list->vSlider->SetValue({0, 0});
    EXPECT_EQ(list->GetItem(0)->GetPos().y, 0) << "the source still scrolls after its copy is gone";
}

// The popup opens right and down from the rectangle's right and top edges, and turns left or up
// where the 640 by 480 root is too small: 600 + 50 passes 640, so x is 600 - 50 = 550. If neither
// side fits, the roomier one is taken and the size cut to it: from 400, 300 there are 400 units
// left against 240 right, and 300 up against 180 down.
TEST_F(Lists, APopupGoesBesideTheRectangleWhereItFitsOrShrinks)
{
    struct Case {
        const char* what;
        Rect rect;
        V2 size;
        V4 placed;   // x, y, width, height
    } cases[] = {
        {"right going down", {100, 100, 100, 100}, {50, 60}, {100, 100, 50, 60}},
        {"right going up", {100, 450, 100, 450}, {50, 60}, {100, 390, 50, 60}},
        {"left going down", {600, 100, 600, 100}, {50, 60}, {550, 100, 50, 60}},
        {"left going up", {600, 450, 600, 450}, {50, 60}, {550, 390, 50, 60}},
        {"beside a rectangle", {100, 100, 200, 120}, {50, 60}, {200, 100, 50, 60}},
        {"too tall: down, shrunk", {100, 100, 100, 100}, {50, 500}, {100, 100, 50, 380}},
        {"too tall and wide: up and left, shrunk", {400, 300, 400, 300}, {500, 500}, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->PlaceBeside(c.rect, c.size);
        const V2 p = list->GetPos(), s = list->size.GetValue();
        EXPECT_EQ(V4(p.x, p.y, s.x, s.y), c.placed);
    }
    // Fitted to its rows: the widest text, the item height and 5, the border, one unit.
    Rows(3);
    // The expected width counts 6 units for each character of this font, so the rows need it
    // before they are measured.
    for (int i = 0; i < 3; ++i)
        list->GetItem(i)->text.font = test::BoxFont();
    list->GetItem(1)->SetText(u"a longer text");
    list->SetBorder({1, 2, 3, 4});
    list->FitToItems({10, 10, 10, 10}, false, false);
    // The widest text has 13 characters, 78 units, and the width comes to 4 + 78 + 25 = 107. The
    // height is 60 for three rows plus 6 for the border and 1, so 67.
    EXPECT_EQ(list->size.GetValue(), V2(1 + 3 + 13 * 6 + 20 + 5, 3 * 20 + 2 + 4 + 1));
    EXPECT_EQ(list->GetPos(), V2(10, 10));
}

} // namespace
