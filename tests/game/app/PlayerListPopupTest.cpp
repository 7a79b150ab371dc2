// The popup menu of a player's row: its five items, which of them the situation lets the
// player choose, and what each choice asks of the server.
#include "PlayerListFixture.h"

#include "game/app/windows/wnd_private_message.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxEdit.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::PlayerListFixture;
using gametest::Record;

class PlayerListPopup : public PlayerListFixture {
protected:
    void SetUp() override
    {
        PlayerListFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(GoOnline());
        game->SetClub(u"Red", 0);
        game->SetPlayers({Record(u"me", 2, u"Red", 1500, 1, 1), Record(u"bob", 2, u"Red", 1200, -1),
                          Record(u"dee", 2, u"Red", 1300, 2)});
        game->SetBuddyList({u"dee", u"gone"});
        root = new ui::Window;
        root->size.SetOffset({640, 480});
        TakeSent();
    }
    void TearDown() override
    {
        if (menu)
            menu->Close();
        menu = nullptr;
        root = nullptr;
        PlayerListFixture::TearDown();
    }
    // The row of the player in a buddy list (which shows offline players too), pressed
    // with the right button; the menu it opened. Only dee and gone remain buddies.
    ui::GfxContextMenu* PopupOn(const std::u16string& name)
    {
        x::H<g::BuddyList> buddies(new g::BuddyList);
        buddies->size.SetOffset({400, 200});
        root->RemoveAllChildren();
        root->AddChild(buddies.GetPtr());
        game->SetBuddyList({u"dee", u"gone", u"me", u"bob"});
        buddies->SetMode(5);
        buddies->Rebuild();
        game->GetBuddyList().resize(2);   // dee and gone stay buddies, quietly
        for (int32_t i = 0; i < buddies->GetItemCount(); ++i) {
            auto* row = x::DynamicCast<g::PlayerListNode>(buddies->GetItem(i));
            if (row && row->GetNameLabel()->text.str == name) {
                ui::EventList events;
                row->OnContextPress(events, true);
                menu = x::DynamicCast<ui::GfxContextMenu>(root->modalChild.GetPtr());
                return menu.GetPtr();
            }
        }
        return nullptr;
    }
    static std::string Selectable(const ui::GfxContextMenu& m)
    {
        std::string out;
        for (int32_t i = 0; i < m.GetItemCount(); ++i)
            out += m.GetItem(i)->selectable ? char('0' + m.GetItem(i)->id) : '-';
        return out;
    }

    x::H<ui::Window> root;
    x::H<ui::GfxContextMenu> menu;
};

TEST_F(PlayerListPopup, TheFiveItemsInTheirOrderWithTheirLines)
{
    ui::GfxContextMenu* m = PopupOn(u"bob");
    ASSERT_NE(m, nullptr) << "the menu pops up over the root";
    ASSERT_EQ(m->GetItemCount(), 5);
    const char16_t* keys[] = {u"UI.Game.Text.ViewPlayerInfo", u"UI.Game.Text.AddToBuddyList",
                              u"UI.Game.Text.SendPrivateMessage", u"UI.Game.Text.KickPlayer",
                              u"UI.Game.Text.InvitePlayer"};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* item = x::DynamicCast<ui::GfxContextMenu::Node>(m->GetItem(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->id, i + 1);
        EXPECT_EQ(item->text.str, g::Lookup(keys[i]));
        EXPECT_EQ(item->text.normalColor, (x::Color4_<float>{0, 0, 0, 1}));
        EXPECT_EQ(item->separator, i == 2 || i == 4) << "a line after Add to buddies and after Kick";
    }
}

TEST_F(PlayerListPopup, WhatEachPlayerAndSituationAllows)
{
    struct Case {
        const char* why;
        const char16_t* name;
        int32_t state;
        uint8_t ownSmall;
        const char* selectable;
    } cases[] = {
        {"one's own row offers only the information", u"me", g::kStateLobby, 1, "1----"},
        {"one's own row at the table too", u"me", g::kStateGame, 1, "1----"},
        {"another player away from a table", u"bob", g::kStateLobby, 1, "123--"},
        {"a buddy is not added again", u"dee", g::kStateLobby, 1, "1-3--"},
        {"an offline buddy: nothing but adding is known", u"gone", g::kStateLobby, 1, "-----"},
        {"at the table with the own mark: kick and invite", u"bob", g::kStateGame, 1, "12345"},
        {"at the table without it: neither", u"bob", g::kStateGame, 0, "123--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        game->SetState(c.state);
        g::PlayerInfo* own = game->FindPlayer(u"me");
        ASSERT_NE(own, nullptr);
        own->smallValue = c.ownSmall;
        ui::GfxContextMenu* m = PopupOn(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Selectable(*m), c.selectable);
        m->Close();
        menu = nullptr;
    }
}

TEST_F(PlayerListPopup, EachChoiceSendsForTheRowsPlayer)
{
    struct Case {
        int32_t item;
        int32_t state;   // the page opens over a screen's menu; kick and invite need the game
        std::vector<std::string> sent;
    } cases[] = {
        {1, g::kStateLobby, {"358 player=bob"}},   // the information page asks for the player
        {2, g::kStateGame, {"349 buddy name=bob"}},
        {4, g::kStateGame, {"374 player=bob"}},
        {5, g::kStateGame, {"377 player=bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        game->SetState(c.state);
        ui::GfxContextMenu* m = PopupOn(u"bob");
        ASSERT_NE(m, nullptr);
        TakeSent();
        m->onItemChosen.Fire(c.item);
        EXPECT_EQ(TakeSent(), c.sent);
        m->Close();
        menu = nullptr;
    }
}

TEST_F(PlayerListPopup, AChoiceAfterTheListWasRebuiltStillNamesThePlayer)
{
    ui::GfxContextMenu* m = PopupOn(u"bob");
    ASSERT_NE(m, nullptr);
    g::PlayerList::RefreshLists(false, 0);   // the row the menu came from is gone
    TakeSent();
    m->onItemChosen.Fire(2);
    ASSERT_EQ(TakeSent().size(), 1u);
}

// As a person chooses it: the row's menu over the screen's own menu, closed by the choice
// before the dialog opens; the menu's end comes a frame later and must not take the
// focus back from the line to send, which takes the typing at once.
TEST_F(PlayerListPopup, APrivateMessageChosenFromARowsMenuTakesTheTypingAtOnce)
{
    game->SetState(g::kStateLobby);
    ui::Window* screen = game->GetCurrentState()->GetMenu();
    ASSERT_NE(screen, nullptr);
    x::H<g::BuddyList> buddies(new g::BuddyList);
    buddies->size.SetOffset({400, 200});
    screen->AddChild(buddies.GetPtr());
    game->SetBuddyList({u"dee", u"bob"});
    buddies->SetMode(5);
    buddies->Rebuild();
    g::PlayerListNode* bob = nullptr;
    for (int32_t i = 0; i < buddies->GetItemCount(); ++i)
        if (auto* row = x::DynamicCast<g::PlayerListNode>(buddies->GetItem(i)); row && row->GetNameLabel()->text.str == u"bob")
            bob = row;
    ASSERT_NE(bob, nullptr);
    ui::EventList events;
    bob->OnContextPress(events, true);
    x::H<ui::GfxContextMenu> popup(x::DynamicCast<ui::GfxContextMenu>(screen->modalChild.GetPtr()));
    ASSERT_TRUE(popup);
    ui::GfxContextMenu::CloseMenuOf(popup.GetPtr());
    popup->onItemChosen.Fire(3);
    auto* dialog = x::DynamicCast<g::WndPrivateMessage>(game->GetPrivateMessageDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsActiveModal());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        EXPECT_EQ(ui::FocusWindow, dialog->GetEdit());
    }
    // The line fits the dialog, whatever width its message gave it.
    ui::GfxEdit* edit = dialog->GetEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_LE(edit->pos.GetValue().x + edit->size.GetValue().x, dialog->size.GetValue().x);
    dialog->Close();
    screen->RemoveChildren(screen->IndexOfChild(buddies.GetPtr()), 1);
}

// The same from a row of players online, itself a dialog over the screen's menu: the
// message goes over it, takes the typing, and its end gives players online back.
TEST_F(PlayerListPopup, APrivateMessageChosenInPlayersOnlineOpensOverIt)
{
    game->SetState(g::kStateLobby);
    ui::Window* screen = game->GetCurrentState()->GetMenu();
    ASSERT_NE(screen, nullptr);
    game->ShowPlayersOnline();
    ui::GfxDialog* online = game->GetPlayersOnlineDialog();
    ASSERT_NE(online, nullptr);
    ASSERT_TRUE(online->IsActiveModal());
    Frame();
    auto* list = ui::FindChildAs<g::PlayerList>(online, 200);
    ASSERT_NE(list, nullptr);
    g::PlayerListNode* bob = nullptr;
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
        if (auto* row = x::DynamicCast<g::PlayerListNode>(list->GetItem(i)); row && row->GetNameLabel()->text.str == u"bob")
            bob = row;
    ASSERT_NE(bob, nullptr);
    ui::EventList events;
    bob->OnContextPress(events, true);
    x::H<ui::GfxContextMenu> popup(x::DynamicCast<ui::GfxContextMenu>(screen->modalChild.GetPtr()));
    ASSERT_TRUE(popup) << "the row's menu over the screen";
    ui::GfxContextMenu::CloseMenuOf(popup.GetPtr());
    popup->onItemChosen.Fire(3);
    auto* dialog = x::DynamicCast<g::WndPrivateMessage>(game->GetPrivateMessageDialog());
    ASSERT_NE(dialog, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        EXPECT_TRUE(dialog->IsActiveModal());
        EXPECT_TRUE(dialog->IsVisible());
        EXPECT_EQ(ui::FocusWindow, dialog->GetEdit());
    }
    dialog->Close();
    Frame();
    EXPECT_TRUE(online->IsActiveModal()) << "players online stands again";
    online->Close();
    Frame();
}

} // namespace

#endif
