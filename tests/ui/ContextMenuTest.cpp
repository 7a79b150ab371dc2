// The popup menu under scripted input: menu chains opened by the mouse and closed by a
// choice, Escape, Left, a click outside or a dead receiver; what the receiver is told.
#include "ListFixture.h"

#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxDialog.h"

namespace {

using namespace ui;
using test::AddRow;
using test::Seen;
using V2 = x::Vector2_<float>;
using Item = GfxContextMenu::Node;

// Exercises a popup menu whose first item, alpha, owns a submenu, and records what leaves the
// menus by two routes: events kept by a Listener and item ids passed to the onItemChosen signal.
// Told keeps just the id and code of such an event, where 17 is a highlight and 15 a choice. Popup
// makes a menu modal on the root, so several tests also check that closing leaves no modal child
// or mouse capture behind. Frames are stepped after input, as closing may take more than one.
struct Told {
    int32_t id, code;
    bool operator==(const Told&) const = default;
};

class Menus : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The root is a Listener too, so that events falling back to the menu's parent can be read
        // from it.
        x::H<test::Listener> top(new test::Listener);
        top->name = u"root";
        top->size.SetOffset({640, 480});
        root = top.GetPtr();
        owner = new test::Listener;
        owner->name = u"owner";
        root->AddChild(owner.GetPtr());
        owner->SetParent(root.GetPtr());
        menu = MakeMenu("menu", {{"alpha", 10}, {"beta", 11}});
        sub = MakeMenu("sub", {{"x", 20}, {"y", 21}});
        Row(*menu, 0)->SetChildMenu(sub.GetPtr());
        menu->SetEventReceiver(owner.GetPtr());
        sub->SetEventReceiver(owner.GetPtr());
        menu->onItemChosen.Connect(this, &Menus::Chosen);
        sub->onItemChosen.Connect(this, &Menus::Chosen);
    }
    void TearDown() override
    {
        // The menus hold connections to this fixture and point at the owner as receiver, so they
        // are dropped before the owner.
        menu = nullptr;
        sub = nullptr;
        owner = nullptr;
        UiFixture::TearDown();
    }
    x::H<GfxContextMenu> MakeMenu(const char* name, std::vector<std::pair<const char*, int32_t>> items)
    {
        x::H<GfxContextMenu> m(new GfxContextMenu);
        m->name = test::U16(name);
        for (auto [text, itemId] : items) {
            Item* item = AddRow<Item>(*m, text, itemId);
            // A fixed font makes the item widths, and so the positions in the tests, predictable.
            item->text.font = test::BoxFont();
        }
        return m;
    }
    // The cast is unchecked, which holds because MakeMenu adds rows of type Item.
    static Item* Row(GfxContextMenu& m, int32_t i) { return static_cast<Item*>(m.GetItem(i)); }
    // The menu opens at (100, 100): 38 by 32, rows 16 apart from y 101. Its submenu opens
    // at its right edge beside the first row, rows from y 102.
    void Open()
    {
        menu->Popup(root.GetPtr(), {100, 100, 100, 100}, false, false);
        // A failure here ends only this helper, so the test that called it would carry on.
        ASSERT_TRUE(menu->IsVisible());
    }
    std::vector<Told> TakeTold()
    {
        std::vector<Told> out;
        for (const Event& e : owner->told)
            out.push_back({e.id, e.code});
        // Emptied after reading, so the next call returns only newer events.
        owner->told.clear();
        return out;
    }
    void Chosen(int32_t itemId) { chosen.push_back(itemId); }

    x::H<test::Listener> owner;
    x::H<GfxContextMenu> menu;
    x::H<GfxContextMenu> sub;
    std::vector<int32_t> chosen;
};

TEST_F(Menus, ASubmenuItemOpensItsMenuAndALeafClosesTheChainReportingOnce)
{
    MoveMouse(110, 106);   // over "alpha" before the menu opens: no movement, no highlight
    Steps(2);
    Open();
    EXPECT_EQ(menu->GetPos(), V2(100, 100));
    // Five letters at 3.6 make 18, and 2 + 18 + 13 + 5 = 38 wide; two rows give 32 - 3 + 2 + 1 =
    // 32 high.
    EXPECT_EQ(menu->size.GetValue(), V2(2 + 5 * 3.6f + 13 + 5, 2 * 16 - 3 + 2 + 1));
    // The mouse has not moved since the menu opened, so nothing is highlighted yet and this click
    // alone must open the submenu.
    Click();
    Step();
    EXPECT_TRUE(sub->IsVisible());
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(TakeTold(), (std::vector<Told>{{10, 17}})) << "the highlight, no choice";
    EXPECT_TRUE(chosen.empty());
    // The menu's right edge, 100 + 38, and the top of its first row.
    EXPECT_EQ(sub->GetPos(), V2(138, 101));

    MoveMouse(145, 106);   // over "x" in the submenu
    Step();
    EXPECT_EQ(TakeTold(), (std::vector<Told>{{20, 17}}));
    Click();
    std::vector<Seen> seen = Step();
    Steps(2);
    EXPECT_FALSE(sub->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
    // The leaf is told once, and its parent item alpha does not count as chosen.
    EXPECT_EQ(TakeTold(), (std::vector<Told>{{20, 15}}));
    EXPECT_EQ(chosen, std::vector<int32_t>{20});
    EXPECT_TRUE(Only(seen, kEventRowClicked).empty()) << "a choice is not left in the event list";
    EXPECT_EQ(ui::CaptureWindow, nullptr);
    EXPECT_EQ(root->modalChild, nullptr);
}

TEST_F(Menus, ASubmenuItemClickedAgainOrAfterItsHoverKeepsItsMenuOpen)
{
    Open();
    MoveMouse(110, 106);   // onto "alpha": the highlight opens its submenu
    Step();
    ASSERT_TRUE(sub->IsVisible());
    // The hover has already opened the submenu, so repeated clicks must neither toggle it nor
    // report alpha as a choice.
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        Click();
        Steps(2);
        EXPECT_TRUE(menu->IsVisible());
        EXPECT_TRUE(sub->IsVisible());
    }
    EXPECT_TRUE(chosen.empty());
    for (const Told& t : TakeTold())
        EXPECT_NE(t.code, int32_t(kEventRowClicked)) << t.id;
}

TEST_F(Menus, EscapeOnAnItemClosesWithoutAnEscapeEvent)
{
    Open();
    Step();
    EXPECT_EQ(Focus(), "menu");
    // End moves the focus from the menu to its last item, so the Escape below is handled from an
    // item.
    Tap(pf::kKeyEnd);
    Step();
    EXPECT_EQ(Focus(), "beta");
    Tap(pf::kKeyEscape);
    const std::vector<Seen> seen = Step();
    EXPECT_FALSE(menu->IsVisible());
    // The menu uses the key up; otherwise a window behind it could act on the same Escape.
    EXPECT_TRUE(Only(seen, kEventEscape).empty());
    Steps(2);
    EXPECT_EQ(root->modalChild, nullptr);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(Menus, AClickOutsideClosesWithEitherButton)
{
    for (int32_t button : {0, 1}) {
        SCOPED_TRACE(button);
        Open();
        MoveMouse(400, 400);   // over the owner's root, not the menu
        Step();
        Click(button);
        Step();
        EXPECT_FALSE(menu->IsVisible());
        // The menu has to be closed completely here, as the next turn opens it again and Popup
        // ignores a visible one.
        Steps(2);
        EXPECT_EQ(root->modalChild, nullptr);
        EXPECT_EQ(ui::CaptureWindow, nullptr);
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(Menus, LeftClosesASubmenuAndTheFocusGoesBackToItsItem)
{
    Open();
    MoveMouse(110, 106);
    Step();
    ASSERT_TRUE(sub->IsVisible());
    EXPECT_EQ(Focus(), "sub");
    Tap(pf::kKeyLeft);
    Step();
    EXPECT_FALSE(sub->IsVisible());
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(Focus(), "alpha");
    // A closed submenu is detached from the tree, while its item still has it for the next
    // opening.
    EXPECT_EQ(sub->GetParent(), nullptr);
    menu->Close();
}

TEST_F(Menus, ShowDoesNothingForAVisibleOrEmptyMenuOrWithoutOwner)
{
    Open();
    // Moved away first, so that a second Popup placing it near (10, 10) would be noticed.
    menu->SetPos({300, 300}, false);
    menu->Popup(root.GetPtr(), {10, 10, 10, 10}, false, false);
    EXPECT_EQ(menu->GetPos(), V2(300, 300)) << "already visible";
    menu->Close();
    x::H<GfxContextMenu> empty(new GfxContextMenu);
    empty->Popup(root.GetPtr(), {10, 10, 10, 10}, false, false);
    EXPECT_FALSE(empty->IsVisible());
    // The menu was closed above, so only the missing owner can be what keeps it hidden.
    menu->Popup(nullptr, {10, 10, 10, 10}, false, false);
    EXPECT_FALSE(menu->IsVisible());
    Steps(2);
}

TEST_F(Menus, ADeadReceiverLeavesTheParentToBeTold)
{
    {
        x::H<test::Listener> shortLived(new test::Listener);
        // The receiver dies at the end of this block; the menu does not keep it alive and must
        // report null afterwards, not a stale pointer.
        menu->SetEventReceiver(shortLived.GetPtr());
    }
    EXPECT_EQ(menu->GetEventReceiver(), nullptr);
    Open();
    // The second row starts at 101 + 16 = 117.
    MoveMouse(110, 122);   // "beta"
    Step();
    Click();
    Steps(3);
    auto* top = static_cast<test::Listener*>(root.GetPtr());
    ASSERT_FALSE(top->told.empty());
    // Only the last event is compared, because the highlight of beta may come before the choice.
    // The signal still fires as well.
    EXPECT_EQ(top->told.back().id, 11);
    EXPECT_EQ(top->told.back().code, kEventRowClicked);
    EXPECT_EQ(chosen, std::vector<int32_t>{11});
}

TEST_F(Menus, AClonedMenuKeepsTheReceiverButNotTheConnections)
{
    x::H<GfxContextMenu> copy(static_cast<GfxContextMenu*>(menu->Clone()));
    EXPECT_EQ(copy->GetEventReceiver(), owner.GetPtr());
    // Copying the connections would make a choice in the clone call handlers that were connected
    // to the original.
    EXPECT_EQ(copy->onItemChosen.GetConnectionCount(), 0u);
    // The clone shares this object with the original instead of getting its own.
    EXPECT_EQ(copy->client.GetPtr(), menu->client.GetPtr());
    EXPECT_EQ(Row(*menu, 0)->arrow != nullptr, true) << "an item with a submenu has its arrow";
    EXPECT_EQ(Row(*menu, 1)->arrow, nullptr);
    EXPECT_FLOAT_EQ(Row(*menu, 1)->text.scale.GetValue(), 0.6f);
}


// A choice that opens a modal dialog over the menu's owner, as the game's file commands
// do: the dialog stays through the clicks that follow inside it, and the menu it took
// over from is gone.
TEST_F(Menus, ADialogOpenedByAChoiceStaysThroughClicksInsideIt)
{
    // Stands in for a command handler: the signal calls Open in the middle of the choice, so the
    // dialog becomes modal while the menu chain is still closing.
    struct Opener {
        void Open(int32_t) { dialog->ShowModal(owner, true); }
        x::H<GfxDialog> dialog;
        Window* owner;
    } opener{x::H<GfxDialog>(new GfxDialog), root.GetPtr()};
    GfxDialog* dialog = opener.dialog.GetPtr();
    dialog->name = u"dialog";
    dialog->size.SetOffset({200, 100});
    x::H<GfxList> files(new GfxList);
    files->name = u"files";
    files->SetPos({10, 10}, true);
    files->size.SetOffset({180, 80});
    AddRow<GfxList::Node>(*files, "first", 0)->text.font = test::BoxFont();
    AddRow<GfxList::Node>(*files, "second", 1)->text.font = test::BoxFont();
    files->UpdateList();
    dialog->AddChild(files.GetPtr());
    files->SetParent(dialog);
    sub->onItemChosen.Connect(&opener, &Opener::Open);
    MoveMouse(110, 106);
    Steps(2);
    Open();
    Click();
    Step();
    ASSERT_TRUE(sub->IsVisible());
    MoveMouse(145, 106);
    Step();
    Click();
    Step();
    ASSERT_TRUE(dialog->IsVisible());
    // The closing menus must not clear or replace the modal child that the dialog has just become.
    EXPECT_EQ(root->modalChild.GetPtr(), dialog);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The dialog lies at (220, 190); its list's rows from (230, 200).
        MoveMouse(240 + float(i) * 10, 205);
        Step();
        Click();
        Steps(2);
        EXPECT_TRUE(dialog->IsVisible());
        EXPECT_EQ(root->modalChild.GetPtr(), dialog);
    }
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(files->selectedItem, 0);
    dialog->Close();
    // The opener is a local that dies with this test, while the submenu lives until TearDown, so
    // the connection must not outlast it.
    sub->onItemChosen.Disconnect(&opener, &Opener::Open);
}

} // namespace
