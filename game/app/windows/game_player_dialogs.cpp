/*
 * Fills the controller's player dialogs from their layouts and connects the ones that act on the
 * selected row. Two tables drive two loops: a row gives the Game member to fill, the layout, the
 * text keys and the list's mode, and a dialog that fails to load is passed over without stopping
 * the others. A click on kick or invite goes the other way: the sender finds the controller, reads
 * the selected name from that dialog's list and hands it to the controller to send. The private
 * message dialog is loaded along with the lists, but opens only for a player who can be found.
 */
#include "game/app/controller/game.h"

#include "engine/frame/zoProgram.h"
#include "game/app/windows/dialog_parts.h"
#include "game/app/net/net_session.h"
#include "game/app/windows/player_list.h"
#include "game/app/windows/wnd_private_message.h"
#include "ui/uiGfxEdit.h"

namespace g {

namespace {

constexpr int32_t kListId = 200;
// Paired with kBuddyCaptions by index, so button 3 gets SendPrivate. The loop counts this array
// alone: a button added here needs a caption there, or the loop reads past the captions' end.
constexpr int32_t kBuddyButtons[] = {1, 2, 3};
const char16_t* const kBuddyCaptions[] = {u"UI.Game.Text.Add", u"UI.Game.Text.Remove", u"UI.Game.Text.SendPrivate"};

// The dialogs that show one player list, by the layout.
struct ListDialog {
    // A pointer to member lets the constant table name a field of whichever Game runs the loop.
    x::H<ui::GfxDialog> Game::*dialog;
    const char16_t* layout;
    const char16_t* failure;
    const char16_t* okKey;
    const char16_t* textKey;
    int32_t mode;
    bool placeholder;   // the list takes the place of window 200, else the layout has it
};

// The dialog's first child is its list: the selected row names the player.
std::u16string SelectedName(ui::GfxDialog* dialog)
{
    const auto* list = dialog ? x::DynamicCast<PlayerList>(dialog->GetChild(0)) : nullptr;
    // An empty name covers a missing dialog as well as a first child that is no list; both senders
    // take it as nothing to send.
    return list ? list->GetSelectedName() : std::u16string();
}

// The kick and invite buttons live as long as the controller's dialogs and call back
// through the controller, which may be gone before a late click.
struct SelectedPlayerSender {
    void OnKick(ui::Button*)
    {
        Game* game = GetGame();
        const std::u16string name = game ? SelectedName(game->GetKickDialog()) : std::u16string();
        // Without a controller the name is empty too, so this one test also keeps the null game
        // from being used.
        if (!name.empty())
            game->SendKickPlayer(name);
    }
    void OnInvite(ui::Button*)
    {
        Game* game = GetGame();
        const std::u16string name = game ? SelectedName(game->GetInviteDialog()) : std::u16string();
        if (!name.empty())
            game->SendGameInvite(name);
    }
};

// Made at the first call and kept to the program's end, so the address given to the buttons
// outlasts them. It holds no state, which lets one object serve both dialogs.
SelectedPlayerSender& Sender()
{
    static SelectedPlayerSender sender;
    return sender;
}

// Caption and a handler for the dialog's second child, a button.
void ConnectSecondButton(ui::GfxDialog& dialog, const char16_t* key, void (SelectedPlayerSender::*click)(ui::Button*))
{
    // Found by position, not by id: a layout that moves the button from second place loses its
    // caption and its click.
    auto* button = x::DynamicCast<ui::GfxButton>(dialog.GetChild(1));
    if (!button) {
        zo::ProgramLog(u"^1" + dialog.name + u": its second child is no button\n", false);
        return;
    }
    button->SetText(Lookup(key));
    button->onClick.Connect(&Sender(), click);
}

} // namespace

void Game::BuildPlayerDialogs()
{
    const ListDialog kDialogs[] = {
//    dialog                   layout                      failure                                       OK                     text                                   mode placeholder
    { &Game::playersOnline_,   u"ui\\PlayersOnline.xml",   u"Failed to load players online list.",       u"UI.MessageBox.Ok",   u"UI.Menu.Club.BtnPlayersOnline",      3,   true  },
    { &Game::buddyList_,       u"ui\\BuddyListDlg.xml",    u"Failed to load buddy list.",                u"UI.MessageBox.Ok",   u"UI.Menu.Club.BtnBuddyList",          5,   false },
    { &Game::registeredPlayers_, u"ui\\RegPlayersDlg.xml", u"Failed to load registered players list.",   u"UI.MessageBox.Ok",   u"UI.Menu.Club.BtnRegisteredPlayers",  6,   false },
    };
    for (const ListDialog& d : kDialogs) {
        // A reference to the handle, so the assignment below fills the controller's own field.
        x::H<ui::GfxDialog>& dialog = this->*d.dialog;
        dialog = LoadDialog(d.layout, d.failure);
        if (!dialog)
            continue;
        SetCaption(dialog->buttonOk.GetPtr(), Lookup(d.okKey));
        dialog->SetText(Lookup(d.textKey), false);
        dialog->ShowButtons(1);
        dialog->SetSize(dialog->size.GetValue());
        // Here the list is created with its mode already given, so the mode change and the rebuild
        // further down are skipped.
        if (d.placeholder) {
            PlayerList::Create(dialog.GetPtr(), kListId, d.mode);
            continue;
        }
        // The layout made this list before its mode was known: the mode goes in first, and the
        // rebuild then works with it.
        PlayerList::SetListMode(dialog.GetPtr(), kListId, d.mode);
        if (auto* list = x::DynamicCast<PlayerList>(dialog->FindChild(kListId)))
            list->Rebuild();
    }
    // The handle is empty when the buddy layout failed to load above.
    if (buddyList_)
        for (size_t i = 0; i < std::size(kBuddyButtons); ++i)
            SetCaption(x::DynamicCast<ui::GfxButton>(buddyList_->FindChild(kBuddyButtons[i])), Lookup(kBuddyCaptions[i]));

    privateMessage_ = LoadDialog(u"ui\\SendPrivate.xml", u"Failed to load private messages dialog.");
    if (privateMessage_) {
        SetCaption(privateMessage_->buttonOk.GetPtr(), Lookup(u"UI.Game.Text.Send"));
        SetCaption(privateMessage_->buttonCancel.GetPtr(), Lookup(u"UI.MessageBox.Cancel"));
        privateMessage_->ShowButtons(3);
        if (auto* caption = x::DynamicCast<ui::GfxLabel>(privateMessage_->GetChild(0)))
            caption->SetText(Lookup(u"UI.Game.Text.MesageText"));
    }
}

void Game::BuildKickAndInvite()
{
    const struct {
        x::H<ui::GfxDialog> Game::*dialog;
        const char16_t* layout;
        const char16_t* failure;
        const char16_t* textKey;
        const char16_t* buttonKey;
        void (SelectedPlayerSender::*click)(ui::Button*);
        int32_t mode;
    } kSenders[] = {
        { &Game::kick_,   u"ui\\KickDlg.xml",   u"Failed to load kick dialog.",   u"UI.Game.Text.KickPlayer",   u"UI.Game.Text.KickPlayerBtn",   &SelectedPlayerSender::OnKick,   8 },
        { &Game::invite_, u"ui\\InviteDlg.xml", u"Failed to load invite dialog.", u"UI.Game.Text.InvitePlayer", u"UI.Game.Text.InvitePlayerBtn", &SelectedPlayerSender::OnInvite, 7 },
    };
    // The same steps as the list dialogs, except that OK reads as Close and the action sits on the
    // dialog's second child.
    for (const auto& d : kSenders) {
        x::H<ui::GfxDialog>& dialog = this->*d.dialog;
        dialog = LoadDialog(d.layout, d.failure);
        if (!dialog)
            continue;
        SetCaption(dialog->buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Close"));
        dialog->SetText(Lookup(d.textKey), false);
        dialog->ShowButtons(1);
        // Connected before the list is created: the button is looked up by its place among the
        // children, which a window put in earlier could shift.
        ConnectSecondButton(*dialog, d.buttonKey, d.click);
        PlayerList::Create(dialog.GetPtr(), kListId, d.mode);
    }
}

void Game::ShowRegisteredPlayers() { ShowDialog(registeredPlayers_.GetPtr(), true); }

void Game::ShowPrivateMessageDialog(const std::u16string& name)
{
    auto* dialog = x::DynamicCast<WndPrivateMessage>(privateMessage_.GetPtr());
    // The handle is of the general dialog type, so the layout's root has to be a WndPrivateMessage
    // for the addressee to be set. A name that is not found opens nothing.
    if (!dialog || !FindPlayer(name))
        return;
    dialog->SetAddressee(name);
    // The line to send takes the keys at once: the caption before it takes the focus too.
    if (ShowDialog(dialog, true)) {
        // A missing edit line and one that refuses the focus end alike, with the focus on the
        // first child. If the dialog was not shown, the focus is left as it was.
        if (ui::GfxEdit* edit = dialog->GetEdit(); !edit || !edit->SetFocus())
            dialog->FocusFirstChild();
    }
}

} // namespace g
