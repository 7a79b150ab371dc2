// The controller's table of program states: made in two steps (the start-up's own, then
// the rest under the loading screen), switched, and told of waits and status texts.
#include "game/app/controller/game.h"

#include "base/xStr.h"
#include "game/app/club/banners.h"
#include "game/app/controller/game_log.h"
#include "game/app/screens/state_club.h"
#include "game/app/screens/state_exit.h"
#include "game/app/screens/state_game.h"
#include "game/app/screens/state_lobby.h"
#include "game/app/screens/state_login.h"
#include "game/app/screens/state_null.h"
#include "game/app/screens/state_start.h"
#include "game/protocol/enums.h"
#include "game/referee/snooker_game_referee.h"

namespace g {

// Empties the whole table first, so a repeated call starts from nothing, then makes the two states
// that LoadStates does not make and activates the one current_ names. current_ must name one of
// these two, because the other slots are still null when Activate() is called.
void Game::InitBasicStates()
{
    LogGameLine(u"initializing basic program states");
    for (auto& state : states_)
        state.reset();
    try {
        LogGameLine(u"    NullState");
        states_[kStateNull] = std::make_unique<NullState>(this);
        LogGameLine(u"    StartState");
        states_[kStateStart] = std::make_unique<StartState>(this);
        states_[current_]->Activate();
    } catch (...) {
        // A half-built table is not left behind: the states already made are destroyed before the
        // exception goes on to the caller.
        DeleteStates();
        throw;
    }
}

// Until this has run, SetState refuses the ids filled here with a message box. Unlike
// InitBasicStates it undoes nothing: if a constructor throws, the states made before it stay in
// the table.
void Game::LoadStates()
{
    LogGameLine(u"loading game states...");
    LogGameLine(u"    ExitState");
    states_[kStateExit] = std::make_unique<ExitState>(this);
    LogGameLine(u"    LoginState");
    states_[kStateLogin] = std::make_unique<LoginState>(this);
    LogGameLine(u"    LobbyState");
    states_[kStateLobby] = std::make_unique<LobbyState>(this);
    LogGameLine(u"    ClubState");
    states_[kStateClub] = std::make_unique<ClubState>(this);
    LogGameLine(u"    GameState");
    states_[kStateGame] = std::make_unique<GameState>(this);
    banners_->Load(BannersManager::kFolder);
}

void Game::DeleteStates()
{
    LogGameLine(u"deleting program states...");
    // Cleared as they go: nothing may reach a state that is gone.
    for (auto& state : states_)
        state.reset();
}

// Answers null both for an id out of range and for an empty slot, so callers need one test. The
// range is checked before the cast, as -1 turned into a size_t would be a huge index.
StateObject* Game::GetState(int32_t id) const
{
    return id >= 0 && id < kStateCount ? states_[size_t(id)].get() : nullptr;
}

void Game::SetState(int32_t id)
{
    // Asking for the state already shown neither leaves nor activates it again; it only ends its
    // wait.
    if (id == current_ && GetState(id)) {
        states_[size_t(id)]->EndWait();
        return;
    }
    // Refused before current_ changes, so the old state stays current and active.
    if (!GetState(id)) {
        ShowMessageBox(u"Uninitialized state: " + x::IntToStr(id) + u".", kBoxOk, kAskNothing);
        return;
    }
    // Both ids change before Leave() runs, so whatever the old state asks of the controller while
    // leaving already sees the new id.
    previous_ = current_;
    current_ = id;
    if (StateObject* old = GetState(previous_))
        old->Leave();
    states_[size_t(id)]->Activate();
    LogGameLine(u"program state changed to " + x::IntToStr(id));
}

void Game::BeginWait()
{
    if (StateObject* state = GetCurrentState())
        state->BeginWait();
}

void Game::EndWait()
{
    if (StateObject* state = GetCurrentState())
        state->EndWait();
}

void Game::SetStatusText(const std::u16string& text)
{
    if (StateObject* state = GetCurrentState())
        state->SetStatusText(text);
}

void Game::StartOfflineGame(bool offline)
{
    LogGameLine(std::u16string(u"starting game (") + (offline ? u"1" : u"0") + u")");
    if (!GetReferee())
        return;
    // An online start only begins a frame on the referee as it is already set up: no state switch,
    // no new seats.
    if (!offline) {
        SnookerGameReferee* referee = GetReferee();
        referee->StartFrame(false);
        referee->SetGameEnd(false);
        referee->Local = false;
        offlinePractice_ = false;
        return;
    }
    SetState(kStateGame);
    // The switch may have rebuilt nothing, but the referee is read anew all the same.
    SnookerGameReferee* referee = GetReferee();
    if (!referee)
        return;
    referee->SetDifficulty(EGameDifficulty_Amateur);
    referee->SetupGame(2, true);
    // Seats count as team + 2 * index, as in SeatPlayer, so 0 and 1 are the first players of two
    // different teams.
    referee->AddPlayer(0, u"player1", EPlayerType_Visitor, false, u"", u"");
    referee->AddPlayer(1, u"player2", EPlayerType_Visitor, false, u"", u"");
    referee->StartFrame(false);
    offlinePractice_ = true;
}

} // namespace g
