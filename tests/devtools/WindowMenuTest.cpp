// The window selector's arrangement menu: its items and their enabling, distribute and
// the align and size commands as tables, and the commands over real windows with the
// modified marks they leave.
#include "PropertyPanelFixture.h"

#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "devtools/zoWindowMouseSelector.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxListView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Selector = zo::WindowMouseSelector;
using V2 = x::Vector2_<float>;

// Each item as "text id" with "|" for a separator above it, "-" when it cannot be
// chosen, and its submenu's items in brackets.
std::string Describe(ui::GfxContextMenu* menu)
{
    std::string out;
    for (int32_t i = 0; i < menu->GetItemCount(); ++i) {
        // Entries of another type than Node are left out of the text.
        auto* item = dynamic_cast<ui::GfxContextMenu::Node*>(menu->GetItem(i));
        if (!item)
            continue;
        // The comma goes before an item, not after it, so a menu of no items gives an empty text,
        // as in the brackets after Methods.
        if (!out.empty())
            out += ", ";
        out += (item->separator ? "|" : "") + test::Narrow(item->text.str) + " " + std::to_string(item->id) +
               (item->selectable ? "" : "-");
        if (item->GetChildMenu())
            out += " [" + Describe(item->GetChildMenu()) + "]";
    }
    return out;
}

// Counts the SetModified calls for each object, so a test can tell a window that was changed twice
// from one changed once or left alone. The using line keeps the base's other overloads of the name
// callable beside the override.
class CountingMenuManager : public test::FakeObjectManager {
public:
    void SetModified(x::ManipulatedObject* object) override { ++marks[object]; }
    using test::FakeObjectManager::SetModified;
    std::map<x::ManipulatedObject*, int> marks;
};

// Holds real windows and a selector over them. The selection is set directly through Select, so
// these tests need no mouse input.
class WindowMenuTest : public test::PropertyPanelFixture {
protected:
    void TearDown() override
    {
        // As a member the list would otherwise keep its windows until the fixture itself is
        // destroyed, which comes after the base's TearDown.
        windows.clear();
        PropertyPanelFixture::TearDown();
    }
    // Windows at the screen positions with the sizes, selected in this order.
    void Select(const std::vector<Selector::Placement>& places)
    {
        // The first window given becomes the primary one that the align and size commands measure
        // against. A second call adds to the windows list but selects just its own windows, so the
        // index of Place keeps counting from the first call.
        std::vector<x::WH<ui::Window>> handles;
        for (const Selector::Placement& p : places) {
            windows.emplace_back(new ui::Window);
            windows.back()->SetPos(p.pos, false);
            windows.back()->SetSize(p.size);
            handles.emplace_back(windows.back().GetPtr());
        }
        selector.SetSelection(handles);
    }
    std::vector<float> Place(size_t i) const
    {
        const V2 p = windows[i]->GetScreenPos(), s = windows[i]->size.GetValue();
        return {p.x, p.y, s.x, s.y};
    }

    // Declared before the selector, which takes its address, so it is built first and destroyed
    // after it.
    CountingMenuManager marks;
    Selector selector{&marks};
    std::vector<x::H<ui::Window>> windows;
};

TEST_F(WindowMenuTest, SixItemsWithFiveSubmenusEnabledBySelectionSize)
{
    // The submenu texts are the same for both selections. Just the three parent items change,
    // losing their "-" once two windows are selected, while the items inside stay selectable
    // throughout.
    const std::string submenus = " [Left 1, Right 2, Top 3, Bottom 4, |Vertical center 5, Horizontal center 6]";
    const std::string distribute = " [Across 7, Down 8]";
    const std::string resize = " [Make same width 9, Make same height 10, Make same size 11]";
    const std::string rest = ", |Edit 0- [Copy 12, Cup 13, Paste 14, Paste reference 15], Methods 0- [], |Properties 16";
    Select({{{0, 0}, {10, 10}}});
    EXPECT_EQ(Describe(selector.CreateMenu().GetPtr()),
              "Align 0-" + submenus + ", Distribute 0-" + distribute + ", Resize 0-" + resize + rest);
    Select({{{0, 0}, {10, 10}}, {{20, 0}, {10, 10}}});
    EXPECT_EQ(Describe(selector.CreateMenu().GetPtr()),
              "Align 0" + submenus + ", Distribute 0" + distribute + ", Resize 0" + resize + rest);
    // Every menu tells the selector's root, which hands the choice on.
    x::H<ui::GfxContextMenu> menu = selector.CreateMenu();
    EXPECT_EQ(menu->GetEventReceiver(), selector.GetRoot());
    auto* align = dynamic_cast<ui::GfxContextMenu::Node*>(menu->GetItem(0));
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->GetChildMenu()->GetEventReceiver(), selector.GetRoot());
}

TEST(WindowArrangement, DistributeSpreadsTheMiddleWindowsWithEqualGapsOrNothing)
{
    struct Case {
        const char* why;
        // A span is a position and a size along one axis. A move is an index into the spans as
        // they were given, not as sorted, with the new position. With differing widths the spans
        // run from 0 to 250 and cover 100, so the three gaps are 150 / 3 = 50: the second window
        // goes to 10 + 50 = 60 and the third to 60 + 30 + 50 = 140. Overlapping spans would need a
        // negative gap, and nothing moves.
        std::vector<std::pair<float, float>> spans;
        std::vector<std::pair<size_t, float>> moves;
    } cases[] = {
        {"three of width 50 at 0, 100, 300", {{0, 50}, {100, 50}, {300, 50}}, {{1, 150}}},
        {"sorted by position first", {{300, 50}, {0, 50}, {100, 50}}, {{2, 150}}},
        {"widths differ", {{0, 10}, {40, 30}, {100, 20}, {210, 40}}, {{1, 60}, {2, 140}}},
        {"overlapping more than apart", {{0, 100}, {50, 100}, {120, 100}}, {}},
        {"two are not distributed", {{0, 50}, {300, 50}}, {}},
        {"equal positions keep their order", {{0, 10}, {0, 10}, {100, 10}}, {{1, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Selector::Distributed(c.spans), c.moves);
    }
}

TEST(WindowArrangement, AlignAndSizeAgainstThePrimaryWindow)
{
    // The primary runs from (10, 20) to (110, 80). Right alignment puts the other window's x at
    // 110 - 30 = 80, bottom alignment its y at 80 - 40 = 40. The vertical center is a matter of x,
    // 60 - 15 = 45, and the horizontal center of y, 50 - 20 = 30. A command that does not arrange,
    // such as kCopy, gives the placement back unchanged.
    const Selector::Placement primary{{10, 20}, {100, 60}};
    const Selector::Placement w{{200, 300}, {30, 40}};
    struct Case {
        int32_t id;
        std::vector<float> after;
    } cases[] = {
        {Selector::kAlignLeft, {10, 300, 30, 40}},
        {Selector::kAlignRight, {80, 300, 30, 40}},
        {Selector::kAlignTop, {200, 20, 30, 40}},
        {Selector::kAlignBottom, {200, 40, 30, 40}},
        {Selector::kAlignVerticalCenter, {45, 300, 30, 40}},
        {Selector::kAlignHorizontalCenter, {200, 30, 30, 40}},
        {Selector::kSameWidth, {200, 300, 100, 40}},
        {Selector::kSameHeight, {200, 300, 30, 60}},
        {Selector::kSameSize, {200, 300, 100, 60}},
        {Selector::kCopy, {200, 300, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Selector::Placement p = Selector::Arranged(c.id, primary, w);
        EXPECT_EQ((std::vector<float>{p.pos.x, p.pos.y, p.size.x, p.size.y}), c.after);
    }
}

TEST_F(WindowMenuTest, CommandsMoveAndSizeRealWindowsAndMarkOnlyWhatChanged)
{
    // Across, the windows run from 0 to 350 and cover 150, so both gaps are 100 and the middle one
    // goes from 100 to 150. The differing tops are there for the top alignment further down.
    Select({{{0, 10}, {50, 20}}, {{100, 40}, {50, 20}}, {{300, 70}, {50, 20}}});
    selector.ExecuteCommand(Selector::kDistributeAcross);
    EXPECT_EQ(Place(1), (std::vector<float>{150, 40, 50, 20}));
    // The two outer windows hold the ends of the range and get no mark.
    EXPECT_EQ(marks.marks.size(), 1u);
    selector.ExecuteCommand(Selector::kDistributeAcross);
    EXPECT_EQ(marks.marks[windows[1].GetPtr()], 1) << "already spread: no mark";

    selector.ExecuteCommand(Selector::kSameSize);
    EXPECT_EQ(marks.marks.size(), 1u) << "all of one size already";
    selector.ExecuteCommand(Selector::kAlignTop);
    EXPECT_EQ(Place(1), (std::vector<float>{150, 10, 50, 20}));
    EXPECT_EQ(Place(2), (std::vector<float>{300, 10, 50, 20}));
    EXPECT_EQ(Place(0), (std::vector<float>{0, 10, 50, 20})) << "the primary stays";
    // One mark from the distribution and one from the alignment, while the last window was moved
    // by the alignment alone.
    EXPECT_EQ(marks.marks[windows[1].GetPtr()], 2);
    EXPECT_EQ(marks.marks[windows[2].GetPtr()], 1);

    const std::map<x::ManipulatedObject*, int> before = marks.marks;
    // Id 0 belongs to the items that open submenus, 12 to 15 to the Edit items, and 99 to no item.
    // Choosing one of them must leave both marks and places as they were.
    for (int32_t id : {0, 12, 13, 14, 15, 99}) {
        selector.HandleEvent({id, 0, ui::kEventRowClicked, nullptr});
        EXPECT_EQ(marks.marks, before) << id;
    }
    EXPECT_EQ(Place(1), (std::vector<float>{150, 10, 50, 20}));
}

TEST_F(WindowMenuTest, MakeSameSizeKeepsEachTopLeftCornerAndPropertiesShowTheSelection)
{
    Select({{{10, 20}, {100, 60}}, {{200, 300}, {30, 40}}});
    selector.ExecuteCommand(Selector::kSameSize);
    EXPECT_EQ(Place(1), (std::vector<float>{200, 300, 100, 60}));
    EXPECT_EQ(marks.marks[windows[1].GetPtr()], 1);
    // count is used because operator[] would insert an entry for the window being asked about.
    EXPECT_EQ(marks.marks.count(windows[0].GetPtr()), 0u);

    // The choice arrives as the event a clicked menu row sends, and handling it has to switch the
    // panel on and fill it.
    EXPECT_TRUE(selector.HandleEvent({Selector::kProperties, 0, ui::kEventRowClicked, nullptr}));
    EXPECT_TRUE(environment->Bool(u"misc:showPropertyPanel").value_or(false));
    zo::PropertyPanel* shown = zo::FindPropertyPanel();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetPropertyTree(), nullptr);
    EXPECT_EQ(test::Narrow(shown->GetPropertyTree()->title->text.str), "UI");
    auto* root = dynamic_cast<zo::PropViewNode*>(shown->GetPropertyTree()->GetItem(0));
    ASSERT_NE(root, nullptr);
    // Both windows share one root node, in selection order, with the primary first.
    ASSERT_EQ(root->objects.size(), 2u);
    EXPECT_EQ(root->objects[0].first.GetPtr(), windows[0].GetPtr());
}

} // namespace
