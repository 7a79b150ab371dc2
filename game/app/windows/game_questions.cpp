// The questions the controller asks through its message box; the box's context chooses
// the sender of the answer.
#include "game/app/controller/game.h"

#include "game/protocol/msg_players.h"
#include "ui/uiGfxButton.h"

namespace g {

namespace {

// The screen's height in the units the dialogs are placed in.
constexpr float kScreenHeight = 480;

enum TournamentFormat : int32_t { kOneAgainstOne = 1, kTwoAgainstTwo = 2 };

enum MissedBookedQuestion : int32_t { kPutBack = 1, kPutBackOrIgnore = 2 };

} // namespace

// The box is the one the question just opened, or another question's that is still up.
ui::GfxDialog* Game::AskedBox(int32_t context) const
{
    ui::GfxDialog* box = messageBox_.GetPtr();
    return box && box->IsActiveModal() && box->id == context ? box : nullptr;
}

void Game::ConfirmInvite(const std::u16string& inviter, bool moderator, const std::vector<std::u16string>& lines)
{
    lastInviter_ = inviter;
    if (moderator) {
        ShowModeratorInvitation(inviter, lines);
        return;
    }
    ShowMessageBox(Lookup(u"UI.Messages.InviteConfirm") + inviter + u" ?", kBoxYesNo, kAskInvite);
}

void Game::ConfirmTournamentLogin(int32_t type, const std::vector<std::u16string>& teams, const std::u16string& team,
                                  bool started, bool full)
{
    if (team.empty()) {
        if (started) {
            ShowMessageBox(Lookup(u"UI.Messages.TrnStartedSpectrateConfirm"), kBoxYesNo, kAskTrnSpectator2);
            return;
        }
        if (full) {
            ShowMessageBox(Lookup(u"UI.Messages.TrnFullSpectrateConfirm"), kBoxYesNo, kAskTrnSpectator1);
            return;
        }
    }
    if (type == kOneAgainstOne) {
        ShowMessageBox(Lookup(u"UI.Messages.Trn1x1Confirm"), kBoxYesNo, kAskTrnPlayer1);
        if (ui::GfxDialog* box = AskedBox(kAskTrnPlayer1); box && box->buttonOk)
            box->buttonOk->SetText(Lookup(u"UI.Game.Text.TrnRegister"));
    } else if (type == kTwoAgainstTwo) {
        if (!team.empty()) {
            // The team's name is the players' own text: put in, never read as a format.
            ShowMessageBox(snMsg::SubstituteArguments(Lookup(u"UI.Messages.Trn2x2Confirm"), {team}), kBoxYesNo,
                           kAskTrnPlayer2);
            return;
        }
        trnTeams_ = teams;
        ShowTeamLogin(trnTeams_);
    }
}

void Game::ConfirmMissedBooked(int32_t value)
{
    if (value != kPutBack && value != kPutBackOrIgnore)
        return;
    ShowMessageBox(Lookup(u"UI.Messages.PutBackConfirm"), value == kPutBack ? kBoxYesNo : kBoxYesNoIgnore,
                   kAskMissedBooked);
    ui::GfxDialog* box = AskedBox(kAskMissedBooked);
    if (!box)
        return;
    if (value == kPutBackOrIgnore && box->buttonOk)
        box->buttonOk->SetText(Lookup(u"UI.Game.Text.YesRestore"));
    // Down at the screen's bottom edge, off the table the question is about.
    box->SetPos({box->GetPos().x, kScreenHeight - box->size.GetValue().y}, false);
}

void Game::ConfirmRerack(int32_t type)
{
    ShowMessageBox(Lookup(type != 0 ? u"UI.Messages.ConcedeConfirm" : u"UI.Messages.RerackConfirm"), kBoxYesNo,
                   kAskRerack);
}

void Game::ConfirmShotTimeEnd()
{
    ShowMessageBox(Lookup(u"UI.Messages.ShotTimeEndConfirm"), kBoxYesNo, kAskShotTimeEnd);
}

void Game::ConfirmAppExit() { ShowMessageBox(Lookup(u"UI.Messages.AppExitConfirm"), kBoxYesNo, kAskAppExit); }

void Game::ConfirmGameExit()
{
    if (!HasClient() || freeLeave_) {
        SendGameExit();
        return;
    }
    ShowMessageBox(Lookup(u"UI.Messages.GameExitConfirm"), kBoxYesNo, kAskGameExit);
}

void Game::ConfirmDisconnect()
{
    if (HasClient())
        ShowMessageBox(Lookup(u"UI.Messages.DisconnectConfirm"), kBoxYesNo, kAskDisconnect);
}

void Game::ConfirmDropPlayer(const std::u16string& name)
{
    dropName_ = name;
    ShowMessageBox(Lookup(u"UI.Messages.DropPlayerConfirm") + name + u" ?", kBoxYesNo, kAskDropPlayer);
}

} // namespace g
