#include "game/app/controller/game.h"

#include "base/xStr.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "game/protocol/state_graph.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/frame_state_host.h"

namespace g {

namespace {

// The server's processes, as the state change numbers them.
enum ProcessId : int32_t { kProcessLogin = 0, kProcessLobby = 1, kProcessClub = 2, kProcessGame = 3 };

// The sub-states whose change asks something more of the client.
enum SubStateStep : int32_t {
    kSubLobbyData = 2,
    kSubGameSettings = 5,
    kSubStartFrame = 6,
    kSubWaitOpponent = 7,
    kSubShot = 8,
    kSubWatch = 9,
    kSubOfferStart = 12,
};

} // namespace

void Game::OnProcessChange(int32_t process)
{
    // Looked up before anything moves: the protocol state follows only a known process.
    const bool linked = snMsg::currentState && snMsg::currentState->FindLinked(process);
    // A move the graph does not draw (the club straight from the login) opens no screen:
    // the server is ahead of what we were told, or is not a server at all.
    const bool same = snMsg::currentState && snMsg::currentState->GetId() == process;
    if (process >= kProcessLogin && process <= kProcessGame && snMsg::currentState && !linked && !same) {
        LogGameLine(u"state change to " + x::IntToStr(process) + u" refused");
        return;
    }
    int32_t state = kStateNull;
    switch (process) {
    case kProcessLogin: state = kStateLogin; break;
    case kProcessLobby: state = kStateLobby; break;
    case kProcessClub:
        if (SnookerGameReferee* referee = GetReferee())
            referee->ClearPlayers();
        ClearChat(0);
        SendQueryRefreshTables();
        state = kStateClub;
        break;
    case kProcessGame:
        onlineTable_ = false;
        ClearChat(1);
        state = kStateGame;
        break;
    default:
        return;
    }
    SetState(state);
    if (linked)
        snMsg::EnterLinkedState(process);
}

void Game::OnSubStateChange(int32_t target, int32_t subState)
{
    snMsg::ChangeSubStateOf(target, subState);
    if (current_ == kStateLobby && subState == kSubLobbyData)
        SendStateDataRequest(kStateLobby);
    if (subState == kSubGameSettings) {
        ShowClubGameSettings();
        return;
    }
    SnookerGameReferee* referee = GetReferee();
    if (!referee)
        return;
    switch (subState) {
    case kSubStartFrame: referee->StartFrame(true); break;
    case kSubWaitOpponent: referee->WaitForOpponent(); break;
    case kSubShot: referee->SetShotMode(); break;
    case kSubWatch: referee->SetWatchMode(); break;
    case kSubOfferStart:
        referee->SetWatchMode();
        referee->SetGameEnd(true);
        break;
    default: break;
    }
}

} // namespace g
