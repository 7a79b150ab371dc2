// The server's messages at the game table: settings, seats, scores, turns, shots, aiming,
// ball positions and physics for the referee. Each writes its lines to the game log first;
// without a controller, or without a referee where it addresses one, that is all it does.
#include "game/app/net/reactions.h"

#include "base/xStr.h"
#include "game/app/controller/game.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "game/physics/ball_type.h"
#include "game/physics/snooker_solver.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/snooker_table.h"

namespace g {

// Named, not anonymous: the folder builds as one unit, beside the other reaction groups.
namespace table_reactions {

// The referee at the controller's table; null without either.
SnookerGameReferee* TableReferee() { return GetGame() ? Game::GetReferee() : nullptr; }

// Prints the raw fixed-point integers without turning them into reals, so the log shows the exact
// values received: raw 5, -3 and 0 give "(5 -3 0)".
std::u16string RawTriple(const FixedVector& v)
{
    return u"(" + x::IntToStr(v.x.raw) + u" " + x::IntToStr(v.y.raw) + u" " + x::IntToStr(v.z.raw) + u")";
}

void OnGameSettings(snMsg::GameSettingsMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame())
        game->ApplyGameSettings(m.game);
}

void OnGameStart(snMsg::GameStartMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame())
        game->StartOfflineGame(false);
}

// The exit is only logged; it does not move the player away from the table.
void OnGameExit(snMsg::GameExitMessage& m) { LogReceived(m); }

void OnAddPlayer(snMsg::GameAddPlayerMessage& m)
{
    LogReceived(m, {u"    player: " + m.player, u"    team:   " + x::IntToStr(m.team), u"    index:  " + x::IntToStr(m.index)});
    // Seating goes through the controller, so it works before there is a referee, while removing
    // and clearing players below need one.
    if (Game* game = GetGame())
        game->SeatPlayer(m.player, m.team, m.index);
}

void OnRemovePlayer(snMsg::GameRemovePlayerMessage& m)
{
    LogReceived(m, {u"    player: " + m.text});
    if (SnookerGameReferee* referee = TableReferee())
        referee->RemovePlayer(m.text);
}

void OnClearPlayers(snMsg::GameClearPlayersMessage& m)
{
    LogReceived(m);
    if (SnookerGameReferee* referee = TableReferee())
        referee->ClearPlayers();
}

void OnRemoveSpectator(snMsg::GameRemoveSpectatorMessage& m)
{
    LogReceived(m, {u"    text: " + m.text, u"    table: " + x::IntToStr(m.table)});
    Game* game = GetGame();
    if (!game)
        return;
    // The table is looked up first, so a number outside the controller's list ends in a log line
    // and RemoveSpectator is never called with it.
    if (!game->GetTable(m.table)) {
        LogGameLine(u"table " + x::IntToStr(m.table) + u" is not in the list");
        return;
    }
    game->RemoveSpectator(m.text, m.table);
}

// The count is logged and used for nothing else.
void OnPlayersNum(snMsg::GamePlayersNumMessage& m) { LogReceived(m, {u"    player_count: " + x::IntToStr(m.value)}); }

void OnActivePlayer(snMsg::GameActivePlayerMessage& m)
{
    LogReceived(m, {u"    player: " + x::IntToStr(m.value)});
    if (SnookerGameReferee* referee = TableReferee())
        referee->SetCurrentPlayer(m.value);
}

void OnScore(snMsg::GameScoreMessage& m)
{
    LogReceived(m);
    // The four scores are handed over in message order, with no check or reordering here.
    if (SnookerGameReferee* referee = TableReferee())
        referee->SetScores(m.scores[0], m.scores[1], m.scores[2], m.scores[3]);
}

void OnFramesCount(snMsg::FramesCountMessage& m)
{
    LogReceived(m, {u"    score1: " + x::IntToStr(m.score1), u"    score2: " + x::IntToStr(m.score2),
                    u"    max:    " + x::IntToStr(m.max)});
    if (SnookerGameReferee* referee = TableReferee())
        referee->SetFrames(m.score1, m.score2, m.max);
}

void OnCurrentBreak(snMsg::CurrBreakMessage& m)
{
    LogReceived(m, {u"    data: " + x::IntToStr(m.value)});
    if (SnookerGameReferee* referee = TableReferee())
        referee->SetCurrentBreak(m.value);
}

void OnBallOnType(snMsg::GameBallOnTypeMessage& m)
{
    LogReceived(m);
    SnookerGameReferee* referee = TableReferee();
    if (!referee)
        return;
    // None (-1) stands for "no ball on"; anything beyond the black names no ball.
    if (m.ballOnType < EBallType_None || m.ballOnType > EBallType_Black) {
        // The first log entry carries no fields, so this line is where a refused value can be
        // read. The ball on set earlier stays in force.
        LogGameLine(u"ball on type " + x::IntToStr(m.ballOnType) + u" refused");
        return;
    }
    referee->SetBallOnType(m.ballOnType, m.flag != 0);
}

void OnFreeBall(snMsg::GameFreeballMessage& m)
{
    LogReceived(m, {u"    param: " + x::IntToStr(m.value)});
    if (SnookerGameReferee* referee = TableReferee()) {
        // The referee was found through TableReferee, which returns one only when GetGame is not
        // null, so the controller can be used below without a second check. The box is closed
        // whether the free ball is being set or cleared.
        referee->SetFreeBall(m.value != 0);
        // The free ball answers the missed-or-booked question; any other box stays.
        GetGame()->CloseMessageBox(kAskMissedBooked);
    }
}

void OnShowJoinPanel(snMsg::GameShowJoinPanelMessage& m)
{
    LogReceived(m, {u"    show: " + x::IntToStr(m.value)});
    if (SnookerGameReferee* referee = TableReferee())
        referee->ShowJoinPanel(m.value != 0);
}

void OnShotStart(snMsg::GameShotStartMessage& m)
{
    LogReceived(m);
    if (SnookerGameReferee* referee = TableReferee())
        referee->StartShotClock();
}

void OnShotData(snMsg::GameShotDataMessage& m)
{
    LogReceived(m, {u"    ball:      " + x::IntToStr(m.ball), u"    ball_type: " + x::IntToStr(m.ballType),
                    u"    point:     " + RawTriple(m.point), u"    dir:       " + RawTriple(m.dir),
                    u"    force:     " + x::IntToStr(m.force.raw)});
    Game* game = GetGame();
    if (!game)
        return;
    // The shot is copied as raw integers, with no step through float that could round them, so it
    // is played from exactly the numbers received. SendGameShotData fills the same fields in the
    // other direction.
    SnookerShotData shot;
    shot.ballIndex = m.ball;
    shot.bookedBallType = m.ballType;
    shot.contact[0] = m.point.x.raw;
    shot.contact[1] = m.point.y.raw;
    shot.contact[2] = m.point.z.raw;
    shot.direction[0] = m.dir.x.raw;
    shot.direction[1] = m.dir.y.raw;
    shot.direction[2] = m.dir.z.raw;
    shot.power = m.force.raw;
    // The seed goes into the shot but is not among the logged fields.
    shot.seed = m.seed;
    game->PlayShotData(shot);
}

void OnCueData(snMsg::CueDataMessage& m)
{
    LogReceived(m, {u"    ball:  " + x::IntToStr(m.ball), u"    yaw:   " + LogReal(m.yaw), u"    pitch: " + LogReal(m.pitch)});
    // The aim goes straight to the referee. The yaw and pitch are real numbers already, unlike the
    // fixed-point fields of a shot.
    if (SnookerGameReferee* referee = TableReferee())
        referee->SetCueData(m.ball, m.yaw, m.pitch);
}

void OnCorrectBalls(snMsg::CorrectBallsDataMessage& m)
{
    // An empty list has no first entry to show.
    if (m.positions.empty())
        LogReceived(m);
    else
        LogReceived(m, {u"    ball1: " + RawTriple(m.positions.front())});
    // The positions are set before dragging is switched on or off, so a ball that may be dragged
    // starts from its corrected place. An empty list is still passed on, and the flag is applied
    // with it.
    if (SnookerGameReferee* referee = TableReferee()) {
        referee->SetBallsPositions(m.positions);
        referee->SetEnableDragBall(m.flag != 0);
    }
}

void OnMovedBall(snMsg::GameMovedBallMessage& m)
{
    LogReceived(m);
    // A single moved ball is turned from fixed point to float here; SendGameMovedBall does the
    // reverse on the way out.
    if (SnookerGameReferee* referee = TableReferee())
        referee->SetBallPos(m.ball, FixedToFloat(m.pos.x), FixedToFloat(m.pos.y), FixedToFloat(m.pos.z));
}

void OnTableTap(snMsg::GameTableTapMessage& m)
{
    LogReceived(m, {u"    text: " + m.text});
    // This tap carries a text and is handled by the referee.
    if (SnookerGameReferee* referee = TableReferee())
        referee->OnTableTap(m.text);
}

void OnTableTapIndex(snMsg::TableTapIndexMessage& m)
{
    LogReceived(m, {u"    data: " + x::IntToStr(m.value)});
    // This tap plays the sound through the controller, so no referee is needed; the number
    // received is only logged.
    if (Game* game = GetGame())
        game->PlayTapSound();
}

void OnPhysSync(snMsg::PhysSyncMessage& m)
{
    LogReceived(m);
    SnookerGameReferee* referee = TableReferee();
    if (!referee)
        return;
    SnookerTable* table = referee->GetTable();
    // The table and its solver are both checked before use, since the referee may have no table
    // yet or a table without a solver. The sync is then dropped with a log line rather than kept
    // for later.
    if (!table || !table->solver) {
        LogGameLine(u"physics sync refused: no table");
        return;
    }
    table->solver->ApplyPhysSync(m.data);
}

void OnFrameEnd(snMsg::FrameEndMessage& m)
{
    LogReceived(m);
    if (SnookerGameReferee* referee = TableReferee())
        referee->OnFrameEnd();
}

} // namespace table_reactions

void InstallTableReactions()
{
    using namespace table_reactions;
    SetReactionOf(&OnGameSettings);
    SetReactionOf(&OnGameStart);
    SetReactionOf(&OnGameExit);
    SetReactionOf(&OnAddPlayer);
    SetReactionOf(&OnRemovePlayer);
    SetReactionOf(&OnClearPlayers);
    SetReactionOf(&OnRemoveSpectator);
    SetReactionOf(&OnPlayersNum);
    SetReactionOf(&OnActivePlayer);
    SetReactionOf(&OnScore);
    SetReactionOf(&OnFramesCount);
    SetReactionOf(&OnCurrentBreak);
    SetReactionOf(&OnBallOnType);
    SetReactionOf(&OnFreeBall);
    SetReactionOf(&OnShowJoinPanel);
    SetReactionOf(&OnShotStart);
    SetReactionOf(&OnShotData);
    SetReactionOf(&OnCueData);
    SetReactionOf(&OnCorrectBalls);
    SetReactionOf(&OnMovedBall);
    SetReactionOf(&OnTableTap);
    SetReactionOf(&OnTableTapIndex);
    SetReactionOf(&OnPhysSync);
    SetReactionOf(&OnFrameEnd);
}

} // namespace g
