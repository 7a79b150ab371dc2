#include "game/app/controller/game.h"

#include "base/xStr.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "game/protocol/process_states.h"
#include "game/protocol/state_graph.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/frame_state_host.h"

namespace g {

void Game::OnProcessChange(int32_t process)
{
    // Looked up before anything moves: the protocol state follows only a known process.
    const bool linked = snMsg::currentState && snMsg::currentState->FindLinked(process);
    // A move the graph does not draw (the club straight from the login) opens no screen:
    // the server is ahead of what we were told, or is not a server at all.
    const bool same = snMsg::currentState && snMsg::currentState->GetId() == process;
    if (process >= snMsg::kProcessLogin && process <= snMsg::kProcessGame && snMsg::currentState && !linked && !same) {
        LogGameLine(u"state change to " + x::IntToStr(process) + u" refused");
        return;
    }
    int32_t state = kStateNull;
    switch (process) {
    case snMsg::kProcessLogin: state = kStateLogin; break;
    case snMsg::kProcessLobby: state = kStateLobby; break;
    case snMsg::kProcessClub:
        if (SnookerGameReferee* referee = GetReferee())
            referee->ClearPlayers();
        ClearChat(0);
        SendQueryRefreshTables();
        state = kStateClub;
        break;
    case snMsg::kProcessGame:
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
    if (current_ == kStateLobby && subState == snMsg::kSubStateData)
        SendStateDataRequest(kStateLobby);
    if (subState == snMsg::kSubGameSettings) {
        ShowClubGameSettings();
        return;
    }
    SnookerGameReferee* referee = GetReferee();
    if (!referee)
        return;
    switch (subState) {
    case snMsg::kSubStartFrame: referee->StartFrame(true); break;
    case snMsg::kSubWaitOpponent: referee->WaitForOpponent(); break;
    case snMsg::kSubShotMode: referee->SetShotMode(); break;
    case snMsg::kSubWatchMode: referee->SetWatchMode(); break;
    case snMsg::kSubGameEnd:
        referee->SetWatchMode();
        referee->SetGameEnd(true);
        break;
    default: break;
    }
}

} // namespace g
