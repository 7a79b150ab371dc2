// The controller's player dialogs as the player uses them: players online, the buddy
// list with its add-buddy dialog, the registered players, the private message, kick and
// invite; and the player name window.
#include "PlayerListFixture.h"

#include "game/app/windows/wnd_buddy_list.h"
#include "game/app/windows/wnd_player_name.h"
#include "game/app/windows/wnd_private_message.h"
#include "game/app/windows/wnd_reg_players.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiGfxEdit.h"

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::PlayerListFixture;
using gametest::Record;
using Sent = std::vector<std::string>;

// Runs the controller's player dialogs over a lobby screen, with one fixed club as data: me, bob
// and dee have player records, dee and gone are buddies, kim and al can be kicked. Gone has no
// record and so plays the buddy who is offline. The tests take each dialog from the controller,
// press its buttons through onClick.Fire or ClickOn, and compare what went to the server. TakeSent
// empties the record it returns, so each check covers what was sent since the take before it.
class PlayerDialogs : public PlayerListFixture {
protected:
    void SetUp() override
    {
        PlayerListFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(GoOnline());
        game->SetState(g::kStateLobby);   // a screen to show the dialogs over
        game->SetClub(u"Red", 0);
        game->SetPlayers({Record(u"me", 2, u"Red", 1500, 1, 1), Record(u"bob", 2, u"Red", 1200, -1),
                          Record(u"dee", 2, u"Red", 1300, 2)});
        game->SetBuddyList({u"dee", u"gone"});
        game->SetKickList({u"kim", u"al"});
        // Drops what logging in and the setup above sent, so that a test's first check of the sent
        // messages starts from nothing.
        TakeSent();
    }
    // A missing dialog and a child of another type both give null, so one check by the caller
    // covers both.
    static g::PlayerList* ListOf(ui::GfxDialog* dialog, int32_t child)
    {
        return dialog ? x::DynamicCast<g::PlayerList>(dialog->GetChild(child)) : nullptr;
    }
    // A missing button gives a text no caption has, so the comparison fails readably instead of
    // following a null pointer.
    static std::u16string Caption(ui::GfxButton* button) { return button ? button->text.str : u"<none>"; }
    g::WndPrivateMessage* PrivateMessage() const
    {
        return x::DynamicCast<g::WndPrivateMessage>(game->GetPrivateMessageDialog());
    }
};

TEST_F(PlayerDialogs, EachDialogGetsItsListItsTextsAndItsButtons)
{
    // The table holds text keys, not texts. Both sides of a comparison go through the lookup, so
    // the test does not depend on the wording of the loaded texts.
    struct Case {
        const char* why;
        ui::GfxDialog* dialog;
        int32_t mode;
        const char16_t* ok;
        const char16_t* text;
    } cases[] = {
        {"players online", game->GetPlayersOnlineDialog(), 3, u"UI.MessageBox.Ok", u"UI.Menu.Club.BtnPlayersOnline"},
        {"buddy list", game->GetBuddyListDialog(), 5, u"UI.MessageBox.Ok", u"UI.Menu.Club.BtnBuddyList"},
        {"registered players", game->GetRegisteredPlayersDialog(), 6, u"UI.MessageBox.Ok", u"UI.Menu.Club.BtnRegisteredPlayers"},
        {"kick", game->GetKickDialog(), 8, u"UI.MessageBox.Close", u"UI.Game.Text.KickPlayer"},
        {"invite", game->GetInviteDialog(), 7, u"UI.MessageBox.Close", u"UI.Game.Text.InvitePlayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_NE(c.dialog, nullptr);
        g::PlayerList* list = ListOf(c.dialog, 0);
        ASSERT_NE(list, nullptr) << "the list is the dialog's first child";
        EXPECT_EQ(list->id, 200);
        EXPECT_EQ(list->GetMode(), c.mode);
        EXPECT_EQ(Caption(c.dialog->buttonOk.GetPtr()), g::Lookup(c.ok));
        ASSERT_NE(c.dialog->label, nullptr);
        EXPECT_EQ(c.dialog->label->text.str, g::Lookup(c.text));
    }
    // The mode alone does not tell the class of a list. These two dialogs need the derived lists,
    // so the types are checked separately.
    EXPECT_NE(x::DynamicCast<g::BuddyList>(ListOf(game->GetBuddyListDialog(), 0)), nullptr);
    EXPECT_NE(x::DynamicCast<g::RegPlayersList>(ListOf(game->GetRegisteredPlayersDialog(), 0)), nullptr);
    auto* buddies = x::DynamicCast<g::WndBuddyList>(game->GetBuddyListDialog());
    ASSERT_NE(buddies, nullptr);
    EXPECT_EQ(Caption(x::DynamicCast<ui::GfxButton>(buddies->FindChild(1))), g::Lookup(u"UI.Game.Text.Add"));
    EXPECT_EQ(Caption(x::DynamicCast<ui::GfxButton>(buddies->FindChild(3))), g::Lookup(u"UI.Game.Text.SendPrivate"));
    EXPECT_EQ(Caption(x::DynamicCast<ui::GfxButton>(game->GetKickDialog()->GetChild(1))),
              g::Lookup(u"UI.Game.Text.KickPlayerBtn"));
    ASSERT_NE(PrivateMessage(), nullptr);
    EXPECT_EQ(Caption(PrivateMessage()->buttonOk.GetPtr()), g::Lookup(u"UI.Game.Text.Send"));
    EXPECT_EQ(Caption(PrivateMessage()->buttonCancel.GetPtr()), g::Lookup(u"UI.MessageBox.Cancel"));

    // SetUp gave kim before al, and the rows come back as al, kim, so this pins the sorting as
    // well as the content. ShownRows runs the list's Update first, which a frame would otherwise
    // do.
    EXPECT_EQ(ShownRows(*ListOf(game->GetKickDialog(), 0)), (std::vector<std::u16string>{u"al", u"kim"}))
        << "the lists follow the player data";
    // Gone has a row although no player record exists under that name.
    EXPECT_EQ(ShownRows(*ListOf(game->GetBuddyListDialog(), 0)), (std::vector<std::u16string>{u"dee", u"gone"}));
}

TEST_F(PlayerDialogs, KickAndInviteSendForTheSelectedRowAndNothingWithoutOne)
{
    // The own player's record is at table 1, bob's at -1 and dee's at 2. The refresh lets the
    // invite list take the own table into account before a row is picked from it.
    game->SetOwnTable(1);
    g::PlayerList::RefreshLists(false, 0);
    struct Case {
        ui::GfxDialog* dialog;
        Sent sent;
    } cases[] = {
        {game->GetKickDialog(), {"374 player=kim"}},
        {game->GetInviteDialog(), {"377 player=bob"}},   // the free players away from the own table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent[0]);
        ASSERT_NE(c.dialog, nullptr);
        auto* button = x::DynamicCast<ui::GfxButton>(c.dialog->GetChild(1));
        ASSERT_NE(button, nullptr);
        // Pressed before anything is selected: the handler must cope with an empty selection and
        // send nothing.
        button->onClick.Fire(button);
        EXPECT_EQ(TakeSent(), Sent{}) << "no row selected";
        g::PlayerList* list = ListOf(c.dialog, 0);
        // Called for the Update inside it, not for the names: the item count below must be that of
        // the current rows.
        ShownRows(*list);
        // Picks the last row. The kick list holds al and kim, so index 2 - 1 = 1 is kim, which is
        // the name the table expects to be sent.
        ASSERT_TRUE(list->SetSelectedItem(list->GetItemCount() - 1));
        button->onClick.Fire(button);
        EXPECT_EQ(TakeSent(), c.sent);
    }
}

TEST_F(PlayerDialogs, PrivateMessageOkSendsAndStaysEnterSendsAndCloses)
{
    // No record has this name, so the request to show the dialog must leave it closed.
    game->ShowPrivateMessageDialog(u"nobody");
    g::WndPrivateMessage* dialog = PrivateMessage();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsActiveModal()) << "only for a player known online";

    game->ShowPrivateMessageDialog(u"bob");
    ASSERT_TRUE(dialog->IsActiveModal());
    EXPECT_EQ(dialog->label->text.str, g::Lookup(u"UI.Game.Text.SendPrivateMessageTo") + u"bob");
    ui::GfxEdit* edit = dialog->GetEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(ui::FocusWindow, edit) << "the line takes the typing";

    edit->SetString(u"hello");
    ClickOn(dialog->buttonOk.GetPtr());
    EXPECT_EQ(TakeSent(), (Sent{"361 player=bob message=hello"}));
    EXPECT_EQ(edit->GetText(), u"") << "emptied for the next line";
    EXPECT_TRUE(dialog->IsActiveModal()) << "OK keeps it open";

    // The click on OK came in between, so the line gets the focus again: Enter has to arrive there
    // as a key press, not as a direct call.
    edit->SetFocus();
    edit->SetString(u"bye");
    Step();
    Tap(pf::kKeyEnter);
    // The extra update and frame give a second send time to show. The comparison is with the whole
    // list of messages, so a repeated 361 would fail it.
    game->Update();
    Frame();
    EXPECT_EQ(TakeSent(), (Sent{"361 player=bob message=bye"})) << "sent once";
    EXPECT_FALSE(dialog->IsActiveModal()) << "Enter closes it";
}

TEST_F(PlayerDialogs, BuddyButtonsActOnTheSelectedBuddyOnly)
{
    game->ShowBuddyList();
    auto* dialog = x::DynamicCast<g::WndBuddyList>(game->GetBuddyListDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsActiveModal());
    // In the buddy dialog child 0 is the list, 1 is Add, 2 removes and 3 writes a message. The
    // tests reach the buttons by these positions, so reordering the children breaks them.
    auto* remove = x::DynamicCast<ui::GfxButton>(dialog->GetChild(2));
    auto* message = x::DynamicCast<ui::GfxButton>(dialog->GetChild(3));
    ASSERT_TRUE(remove && message);
    remove->onClick.Fire(remove);
    message->onClick.Fire(message);
    EXPECT_EQ(TakeSent(), Sent{}) << "no row selected";
    EXPECT_FALSE(PrivateMessage()->IsActiveModal());

    // Row 0 is dee, since the buddy rows run dee, gone.
    ASSERT_TRUE(dialog->GetList()->SetSelectedItem(0));
    remove->onClick.Fire(remove);
    EXPECT_EQ(TakeSent(), (Sent{"350 buddy name=dee"}));
    // Follows the removal on purpose without selecting again: the request to remove dee must leave
    // the row selected, or the message would have no addressee.
    message->onClick.Fire(message);
    EXPECT_TRUE(PrivateMessage()->IsActiveModal()) << "dee is online";
    EXPECT_EQ(PrivateMessage()->GetAddressee(), u"dee");
}

// The add-buddy dialog is the toolkit's plain dialog, which OK closes: it is opened anew
// for each name.
TEST_F(PlayerDialogs, TheAddBuddyDialogRefusesAnEmptyOrKnownName)
{
    game->ShowBuddyList();
    auto* dialog = x::DynamicCast<g::WndBuddyList>(game->GetBuddyListDialog());
    ASSERT_NE(dialog, nullptr);
    auto* add = x::DynamicCast<ui::GfxButton>(dialog->GetChild(1));
    ASSERT_NE(add, nullptr);
    ui::GfxDialog* adding = dialog->GetAddDialog();
    ASSERT_NE(adding, nullptr);
    // A click through the input path, unlike the direct Fire in the loop below, so the screen
    // underneath would get its chance to react too.
    ClickOn(add);
    ASSERT_TRUE(adding->IsActiveModal());
    EXPECT_EQ(BoxContext(), -1) << "the click on Add (1) is no Next of the lobby below";
    EXPECT_EQ(adding->label->text.str, g::Lookup(u"UI.Game.Text.AddBuddy"));
    EXPECT_EQ(Caption(adding->buttonOk.GetPtr()), g::Lookup(u"UI.Game.Text.AddDlg"));
    EXPECT_FALSE(adding->buttonIgnore->IsVisible());
    auto* edit = x::DynamicCast<ui::GfxEdit>(adding->GetChild(1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), u"");

    // Each refused name sends nothing and brings up the message box. The one new name sends its
    // request and brings up none.
    struct Case {
        const char16_t* name;
        Sent sent;
        bool refused;
    } cases[] = {
        {u"", {}, true},
        {u"dee", {}, true},
        {u"gone", {}, true},   // a buddy offline is a buddy still
        {u"zoe", {"349 buddy name=zoe"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.name));
        // On the first pass the dialog is still open from the click above, and on later passes OK
        // has closed it. In both cases pressing Add must leave it open with an empty line.
        add->onClick.Fire(add);
        ASSERT_TRUE(adding->IsActiveModal());
        EXPECT_EQ(edit->GetText(), u"") << "emptied at each opening";
        edit->SetString(c.name);
        ClickOn(adding->buttonOk.GetPtr());
        EXPECT_EQ(TakeSent(), c.sent);
        // Compares the whole condition with the expected flag, so it fails both when a refusal
        // shows no box and when zoe, who is accepted, gets one.
        EXPECT_EQ(BoxContext() == g::kAskNothing && BoxText() == test::Narrow(g::Lookup(u"UI.Messages.CouldNotAddBuddy")),
                  c.refused);
        if (c.refused) {
            // Takes the box down before the next name, so that one refusal cannot be mistaken for
            // the answer to the name after it.
            game->GetMessageBox()->Close();
            Frame();
        }
    }
}

TEST_F(PlayerDialogs, PlayersOnlineAndRegisteredPlayersShowTheirRows)
{
    // Replaces the players from SetUp. Bob's club is the own one, Red, and cid's is Blue, while
    // both carry the same second text.
    game->SetPlayers({Record(u"bob", 2, u"Red", 1200, -1, 0, u"cup"), Record(u"cid", 2, u"Blue", 1300, 0, 0, u"cup")});
    game->ShowPlayersOnline();
    ASSERT_TRUE(game->GetPlayersOnlineDialog()->IsActiveModal());
    g::PlayerList::RefreshLists(false, 0);
    // RowNames reads the rows as they stand after the refresh, without the Update that ShownRows
    // runs first.
    EXPECT_EQ(RowNames(*ListOf(game->GetPlayersOnlineDialog(), 0)), (std::vector<std::u16string>{u"bob"}));
    g::PlayerList* registered = ListOf(game->GetRegisteredPlayersDialog(), 0);
    EXPECT_EQ(ShownRows(*registered), (std::vector<std::u16string>{u"bob", u"cid"}));
    auto* cid = x::DynamicCast<g::PlayerListNode>(registered->GetItem(1));
    ASSERT_NE(cid, nullptr);
    EXPECT_EQ(Text(cid->GetTableLabel()), u"offline") << "registered in another club";
}

TEST_F(PlayerDialogs, ThePlayerNameWindowWithAndWithoutARecord)
{
    x::H<g::WndPlayerName> window(new g::WndPlayerName);
    x::H<ui::GfxLabel> name(new ui::GfxLabel);
    window->AddChild(name.GetPtr());
    // The label is already a child here, so the new size has to lay it out: a square of 16 stays
    // free on the left for the picture, which leaves 120 - 16 = 104 for the name.
    window->SetSize({120, 16});
    EXPECT_EQ(name->GetPos(), (ui::Window::V2{16, 0}));
    EXPECT_EQ(name->size.GetValue(), (ui::Window::V2{104, 16}));

    // Without a player the window keeps no picture and turns its own colour to alpha 0, so just
    // the label's text remains to be seen.
    window->SetPlayer(nullptr);
    EXPECT_EQ(name->text.str, g::Lookup(u"UI.Game.Text.Empty"));
    EXPECT_EQ(window->image, nullptr);
    EXPECT_EQ(window->color.GetValue(), (x::Color4_<float>{1, 1, 1, 0}));

    g::PlayerInfo record = Record(u"a rather long name of a player", 4, u"Red", 1500, 0);
    window->SetPlayer(&record);
    EXPECT_EQ(name->text.str, record.name) << "never cut";
    ASSERT_NE(window->image, nullptr);
    EXPECT_EQ(window->image->size, (x::Vector4_<float>{0, 0, 16, 16}));
    EXPECT_EQ(window->color.GetValue().a, 1);
    // Kept to compare identity: the window must hold the very same image afterwards, not an equal
    // one.
    zo::Image* chairman = window->image.GetPtr();
    record.playerType = 9;
    window->SetPlayer(&record);
    EXPECT_EQ(window->image.GetPtr(), chairman) << "an unknown type leaves the picture";

    // This handle keeps the loaded window alive while the plain pointer taken from it below is in
    // use.
    x::H<ui::Window> loaded = ui::LoadLayout(g::WndPlayerName::kLayout);
    auto* shipped = x::DynamicCast<g::WndPlayerName>(loaded.GetPtr());
    ASSERT_NE(shipped, nullptr) << "the shipped layout's root is a player name";
    ASSERT_NE(shipped->GetNameLabel(), nullptr);
    shipped->SetPlayer(&record);
    EXPECT_EQ(shipped->GetNameLabel()->text.str, record.name);
}

} // namespace

#endif
