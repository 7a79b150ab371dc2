#include "game/app/controller/game.h"

#include "game/app/windows/player_list.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xPackFile.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/frame/zoProgram.h"
#include "game/app/windows/dialog_parts.h"
#include "game/protocol/msg_players.h"
#include "script/console/zoCommands.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxMultilineText.h"

namespace g {

namespace {

constexpr int32_t kHelpTextId = 101;
// The help text is a few pages; past this it is no file of ours, and the window would
// hold and lay out every line of it.
constexpr uint32_t kMaxHelpTextBytes = 512u << 10;
constexpr int32_t kModeratorLinesId = 101;
constexpr int32_t kModeratorLine2Id = 102;
constexpr int32_t kModeratorLine3Id = 103;

// The captions of the three buttons and the mask of those shown, by box type.
struct BoxButtons {
    const char16_t* ok;
    const char16_t* cancel;
    const char16_t* ignore;
    uint32_t shown;
};
const BoxButtons kBoxButtons[] = {
//    OK                    Cancel                    Ignore                    shown
    { u"UI.MessageBox.Ok",  nullptr,                  nullptr,                  1 },
    { u"UI.MessageBox.Ok",  u"UI.MessageBox.Cancel",  nullptr,                  3 },
    { u"UI.MessageBox.Yes", u"UI.MessageBox.No",      nullptr,                  3 },
    { u"UI.MessageBox.Yes", u"UI.MessageBox.No",      u"UI.MessageBox.Ignore",  7 },
};

float MouseSensitivityVariable()
{
    if (zo::Environment* environment = zo::GetEnvironment())
        if (auto* var = environment->FindVar<x::script::RealVar>(u"mouse:sens"))
            return float(var->Get());
    return 1.0f;
}

// Centred in a parent smaller than itself, a dialog would start left of the screen.
void CorrectPosition(ui::GfxDialog& dialog)
{
    if (dialog.GetPos().x >= 0)
        return;
    dialog.SetPos(dialog.GetPos() + ui::Window::V2{320, 240}, false);
    dialog.SetSize(dialog.size.GetValue());
}

} // namespace

x::H<ui::GfxDialog> LoadDialog(const std::u16string& fileName, const std::u16string& failure)
{
    // The box names the file to mend and why, after the dialog's own text.
    x::H<x::ManipulatedObject> loaded;
    try {
        loaded = x::LoadObject(fileName);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1" + fileName + u": " + e.GetText() + u"\n", false);
        const std::u16string reason = e.GetText();
        throw x::Exception(failure + u" (" +
                           (reason.find(fileName) != std::u16string::npos ? reason : fileName + u": " + reason) + u")");
    }
    if (!loaded) {
        zo::ProgramLog(u"^1" + fileName + u": no window class at its root\n", false);
        throw x::Exception(failure + u" (" + fileName + u": no window class at its root)");
    }
    x::H<ui::GfxDialog> dialog(x::DynamicCast<ui::GfxDialog>(loaded.GetPtr()));
    if (!dialog)
        zo::ProgramLog(u"^1" + fileName + u": its root is no dialog\n", false);
    return dialog;
}

void SetCaption(ui::GfxButton* button, const std::u16string& text)
{
    if (button)
        button->SetText(text);
}

void SetLabel(ui::Window* dialog, int32_t id, const std::u16string& text)
{
    if (auto* label = ui::FindChildAs<ui::GfxLabel>(dialog, id))
        label->SetText(text);
}

void Game::BuildDialogs()
{
    BuildHelp();
    BuildMessageBox();
    BuildPlayerDialogs();
    BuildPlayerInfo();
    BuildTournamentLadder();
    BuildTournamentSchedule();
    BuildKickAndInvite();
    BuildModeratorInvitation();
    BuildTeamLogin();
}

void Game::BuildHelp()
{
    help_ = LoadDialog(u"ui\\HelpDlg.xml", u"Failed to load help dialog.");
    if (!help_)
        return;
    help_->ShowButtons(1);
    // The layout's OK has no caption of its own.
    SetCaption(help_->buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Ok"));
    if (help_->label)
        help_->label->SetText(Lookup(u"UI.Menu.Club.Help.TextTitle"));
    auto* text = ui::FindChildAs<ui::GfxMultilineText>(help_.GetPtr(), kHelpTextId);
    if (!text)
        return;
    // The text table names the file: it must be one of the data, never a path of the machine.
    const std::u16string fileName = Lookup(u"UI.Menu.Club.Help.TextHelpTextFile");
    if (!zo::IsSafeFileName(fileName)) {
        zo::ProgramLog(u"^1help text " + fileName + u" refused: it is no file of the data\n", false);
        return;
    }
    try {
        text->AddText(x::file::ReadText(fileName, kMaxHelpTextBytes), false);
    } catch (const x::Exception& e) {
        zo::ProgramLog(u"^1help text " + fileName + u": " + e.GetText() + u"\n", false);
    }
}

void Game::BuildMessageBox() { messageBox_ = LoadDialog(u"ui\\MessageBox.xml", u"Failed to load message box."); }

void Game::BuildModeratorInvitation()
{
    moderator_ = LoadDialog(u"ui\\PageModeratorDlg.xml", u"Failed to load page moderator dialog.");
    if (!moderator_)
        return;
    SetCaption(moderator_->buttonOk.GetPtr(), Lookup(u"UI.MessageBox.Yes"));
    SetCaption(moderator_->buttonCancel.GetPtr(), Lookup(u"UI.MessageBox.No"));
    moderator_->ShowButtons(3);
    SetLabel(moderator_.GetPtr(), kModeratorLine2Id, Lookup(u"UI.Messages.InviteConfirmModerator2"));
    SetLabel(moderator_.GetPtr(), kModeratorLine3Id, Lookup(u"UI.Messages.InviteConfirmModerator3"));
}

bool Game::ShowDialog(ui::GfxDialog* dialog, bool centre)
{
    StateObject* state = GetCurrentState();
    ui::Window* menu = state ? state->GetMenu() : nullptr;
    if (!dialog || !menu)
        return false;
    PlayerList::RebuildStaleIn(dialog);
    // A popup menu whose choice opens the dialog has closed but not yet ended: ended now,
    // it gives the focus back before the dialog takes it, not a frame later from under it.
    if (x::H<ui::Window> closing = menu->modalChild; closing && !menu->modalActive &&
                                                    x::DynamicCast<ui::GfxContextMenu>(closing.GetPtr()))
        closing->EndModal();
    dialog->ShowModal(menu, centre);
    CorrectPosition(*dialog);
    return true;
}

void Game::ShowMessageBox(const std::u16string& text, int32_t type, int32_t context)
{
    StateObject* state = GetCurrentState();
    ui::Window* menu = state ? state->GetMenu() : nullptr;
    if (!messageBox_ || messageBox_->IsActiveModal() || !menu)
        return;
    if (auto* popup = x::DynamicCast<ui::GfxContextMenu>(menu->modalChild.GetPtr()))
        popup->Close();
    const BoxButtons& buttons = kBoxButtons[type >= 0 && type < int32_t(std::size(kBoxButtons)) ? type : 0];
    messageBox_->id = context;
    SetCaption(messageBox_->buttonOk.GetPtr(), Lookup(buttons.ok));
    SetCaption(messageBox_->buttonCancel.GetPtr(), buttons.cancel ? Lookup(buttons.cancel) : u"");
    SetCaption(messageBox_->buttonIgnore.GetPtr(), buttons.ignore ? Lookup(buttons.ignore) : u"");
    messageBox_->onOk.Connect(this, &Game::OnBoxOk);
    messageBox_->onCancel.Connect(this, &Game::OnBoxCancel);
    messageBox_->onIgnore.Connect(this, &Game::OnBoxIgnore);
    messageBox_->onClose.Connect(this, &Game::OnBoxClose);
    messageBox_->ShowButtons(buttons.shown);
    messageBox_->SetText(text, true);
    const x::H<ui::GfxDialog> box = messageBox_;
    box->ShowModal(menu, true);
    ui::EventList ignored;
    box->Update(ignored);
    CorrectPosition(*box);
    // The box took the focus before it was shown, which a hidden window cannot hold: its
    // first button takes it now, so Return answers the box and Escape cancels it, and no
    // key goes on to the screen below (an edit box there would take the typing).
    if (ui::GfxButton* ok = box->buttonOk.GetPtr(); !(ok && ok->IsVisible() && ok->SetFocus()))
        box->SetFocus();
    if (zo::Mouse* mouse = zo::GetMouse()) {
        savedMouseSensitivity_ = mouse->sensitivity;
        mouse->SetSensitivity(MouseSensitivityVariable());
    }
}

void Game::OnBoxOk(ui::GfxDialog* box)
{
    switch (box->id) {
    case kAskAppExit:
        if (current_ == kStateGame)
            SendGameExit();
        if (zo::Program* program = zo::GetProgram())
            program->Quit();
        break;
    case kAskGameExit: SendGameExit(); break;
    case kAskMissedBooked: SendMissedBookedResponse(1); break;
    case kAskDisconnect:
        if (current_ == kStateGame)
            SendGameExit();
        RequestNetShutdown(u"");
        break;
    case kAskDropPlayer: SendPlayerDropResponse(dropName_, 0); break;
    case kAskRerack: SendRerackResponse(1); break;
    case kAskInvite: SendInviteConfirm(1, 0); break;
    case kAskTrnPlayer1:
    case kAskTrnPlayer2: SendTrnLogin(u"", u"", 0, 0); break;
    case kAskTrnSpectator1:
    case kAskTrnSpectator2: SendTrnLogin(u"", u"", 0, 1); break;
    case kAskTrnWithdraw: SendTrnWithdraw(); break;
    case kAskShotTimeEnd: SendGameShotTimeEnd(1); break;
    default: break;
    }
}

void Game::OnBoxCancel(ui::GfxDialog* box)
{
    switch (box->id) {
    case kAskMissedBooked: SendMissedBookedResponse(0); break;
    case kAskDropPlayer: SendPlayerDropResponse(dropName_, 1); break;
    case kAskRerack: SendRerackResponse(0); break;
    case kAskInvite: SendInviteConfirm(0, 0); break;
    case kAskShotTimeEnd: SendGameShotTimeEnd(0); break;
    default: break;
    }
}

void Game::OnBoxIgnore(ui::GfxDialog* box)
{
    if (box->id == kAskMissedBooked)
        SendMissedBookedResponse(2);
}

void Game::OnBoxClose(ui::GfxDialog*)
{
    if (zo::Mouse* mouse = zo::GetMouse())
        mouse->SetSensitivity(savedMouseSensitivity_);
    SetStatusText(Lookup(u"UI.Messages.Ready"));
}

void Game::ReturnToLogin(const std::u16string& text)
{
    SetState(kStateLogin);
    // A refused login is answered while the login screen is current already: entering it
    // does not happen again, so the session is ended here.
    RequestNetShutdown(u"");
    if (!text.empty())
        ShowMessageBox(text, kBoxOk, kAskNothing);
}

void Game::ShowHelp() { ShowDialog(help_.GetPtr(), true); }

void Game::ShowModeratorInvitation(const std::u16string& inviter, const std::vector<std::u16string>& lines)
{
    StateObject* state = GetCurrentState();
    if (!moderator_ || !state || !state->GetMenu())
        return;
    // The inviter's name is the player's own text: put in, never read as a format.
    moderator_->SetText(snMsg::SubstituteArguments(Lookup(u"UI.Messages.InviteConfirmModerator1"), {inviter}), false);
    if (auto* text = ui::FindChildAs<ui::GfxMultilineText>(moderator_.GetPtr(), kModeratorLinesId)) {
        text->Clear();
        for (const std::u16string& line : lines)
            text->AddText(line, false);
    }
    moderator_->onOk.Connect(this, &Game::OnModeratorYes);
    moderator_->onCancel.Connect(this, &Game::OnModeratorNo);
    ShowDialog(moderator_.GetPtr(), true);
}

} // namespace g
