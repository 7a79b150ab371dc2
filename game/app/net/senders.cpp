/*
 * Builds the messages the client sends and hands them to the controller's Post, together with the
 * strings that describe them. The first group are members of Game, used for the lobby, club, chat,
 * players and tournaments; the second are free functions for the table, which go through Online
 * and send nothing without a connected client. Cue aims and moved balls are held to one message
 * per quarter second, by tick counts kept for the whole file and cleared by ResetSendThrottles.
 * PostSystemChat is the exception: it sends nothing and writes system lines for games without a
 * client.
 */
#include "game/app/net/senders.h"

#include "base/xClock.h"
#include "base/xStr.h"
#include "game/app/controller/game.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "game/physics/fixed.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_shot.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"
#include "game/protocol/process_states.h"
#include "script/console/zoConsolePrint.h"

#include <cmath>

namespace g {

namespace {

// Aims closer than this to the last one sent are the same aim.
constexpr float kSameAim = 0.0001f;

// Counter readings of the last cue aim and the last moved ball sent, kept apart so that one does
// not hold back the other. Zero means nothing has been sent since the start or the last reset.
int64_t lastCueTicks = 0;
int64_t lastMovedTicks = 0;

std::u16string Triple(double x, double y, double z)
{
    return u"(" + LogReal(x) + u" " + LogReal(y) + u" " + LogReal(z) + u")";
}

// Widens each char on its own without decoding, which is right for plain ASCII such as the digits
// of std::to_string.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Any nonzero value prints as 1, so 5 and 1 look the same.
std::u16string Bool(int32_t value) { return value ? u"1" : u"0"; }

// Whether a quarter of the counter's second has passed since the time given.
bool QuarterPassed(int64_t now, int64_t last)
{
    // A frequency that is not positive is replaced by 1000, so the limit never falls to zero. The
    // test is strict: at 10000000 ticks a second, 2500000 ticks are not enough and 2500001 are.
    const int64_t frequency = x::GetTickFrequency();
    return double(now - last) > double(frequency > 0 ? frequency : 1000) / 4;
}

// Gives null both without a controller and with one that has no client, so the table's senders
// need a single check.
Game* Online()
{
    Game* game = GetGame();
    return game && game->HasClient() ? game : nullptr;
}

template <class M>
x::H<M> Make()
{
    return x::H<M>(new M);
}

} // namespace

// Clears only the times. The last aim sent lives in the controller's lastCue and is not touched,
// so SendCueData still holds back an aim equal to it.
void ResetSendThrottles()
{
    lastCueTicks = 0;
    lastMovedTicks = 0;
}

// --- the controller's senders ---------------------------------------------------------------

void Game::SendStateDataRequest(int32_t id)
{
    // Only the lobby and the club have data to ask for; any other state sends nothing.
    if (id == kStateLobby) {
        auto m = Make<snMsg::LobbyRequestMessage>();
        Post(*m, {});
    } else if (id == kStateClub) {
        auto m = Make<snMsg::ClubRequestMessage>();
        Post(*m, {});
    }
}

void Game::SendRefreshClubs(int32_t id)
{
    // The clubs are refreshed from the lobby alone; the call is ignored for any other state.
    if (id != kStateLobby)
        return;
    auto m = Make<snMsg::RefreshClubsMessage>();
    Post(*m, {});
}

void Game::SendRefreshTables()
{
    auto m = Make<snMsg::RefreshTablesMessage>();
    Post(*m, {});
}

void Game::SendQueryRefreshTables()
{
    auto m = Make<snMsg::RefreshTablesMessage>();
    // Sends the same message type as SendRefreshTables; only the name passed to Post differs.
    Post(*m, {}, u"QueryRefreshTablesMessage");
}

void Game::SendJoinGame(int32_t table, int32_t team, int32_t player)
{
    auto m = Make<snMsg::JoinGameMessage>();
    // Each number is narrowed to a byte, so callers have to stay within 0 to 255: 256 would go out
    // as 0 and -1 as 255. The strings for Post are made from the full values.
    m->table = uint8_t(table);
    m->team = uint8_t(team);
    m->player = uint8_t(player);
    Post(*m, {x::IntToStr(table), x::IntToStr(team),
              x::IntToStr(player)});
}

void Game::SendGSettingsCancel()
{
    auto m = Make<snMsg::GSettingsCancelMessage>();
    Post(*m, {});
}

void Game::SendGameStart()
{
    auto m = Make<snMsg::GameStartMessage>();
    Post(*m, {});
}

void Game::SendGameStandUp()
{
    auto m = Make<snMsg::GameStandUpMessage>();
    Post(*m, {});
}

void Game::SendNewsRequest()
{
    auto m = Make<snMsg::NewsRequestMessage>();
    Post(*m, {});
}

void Game::SendTop10Request()
{
    auto m = Make<snMsg::Top10RequestMessage>();
    Post(*m, {});
}

void Game::SendGameExit()
{
    // Comes before the client check, so leaving is noted with and without a server.
    Sent(u"SendGameExit");
    if (!HasClient()) {
        // Without a server to answer, leaving the table is going back to the login.
        SetState(kStateLogin);
        return;
    }
    auto m = Make<snMsg::GameExitMessage>();
    Post(*m, {});
}

void Game::SendMissedBookedResponse(int32_t answer)
{
    Sent(u"SendMissedBookedResponse " + x::IntToStr(answer));
    auto m = Make<snMsg::MissedBookedResponseMessage>();
    // The answer goes in without a cast here, while the rerack and shot time answers are narrowed
    // to a byte.
    m->value = answer;
    Post(*m, {x::IntToStr(answer)});
}

void Game::SendRerackResponse(int32_t answer)
{
    Sent(u"SendRerackResponse " + x::IntToStr(answer));
    auto m = Make<snMsg::RerackResponseMessage>();
    m->value = uint8_t(answer);
    Post(*m, {x::IntToStr(answer)});
}

void Game::SendPageModerator()
{
    auto m = Make<snMsg::PageModeratorMessage>();
    Post(*m, {});
}

void Game::SendRefreshTournaments()
{
    auto m = Make<snMsg::RefreshTournamentsMessage>();
    Post(*m, {});
}

void Game::SendTrnLadderRequest()
{
    auto m = Make<snMsg::TrnLadderRequestMessage>();
    Post(*m, {});
}

void Game::SendTrnWithdraw()
{
    Sent(u"SendTrnWithdraw");
    auto m = Make<snMsg::TrnWithdrawMessage>();
    Post(*m, {});
}

void Game::SendGameShotTimeEnd(int32_t answer)
{
    Sent(u"SendGameShotTimeEnd " + x::IntToStr(answer));
    auto m = Make<snMsg::GameShotTimeEndMessage>();
    m->value = uint8_t(answer);
    Post(*m, {x::IntToStr(answer)});
}

void Game::SendChatText(const std::u16string& text)
{
    // The check also guards the status text at the end, which would otherwise tell an offline
    // player that the message was sent.
    if (!HasClient())
        return;
    auto m = Make<snMsg::ChatTextMessage>();
    m->text = text;
    m->targetState = snMsg::kProcessChat;
    Post(*m, {});
    SetStatusText(Lookup(u"UI.Messages.ChatMsgSent"));
}

void Game::SendAddBuddy(const std::u16string& name)
{
    // The player's own name is not sent as a buddy.
    if (name == login_)
        return;
    auto m = Make<snMsg::AddBuddyMessage>();
    m->text = name;
    m->targetState = snMsg::kProcessPlayers;
    Post(*m, {name});
}

void Game::SendRemoveBuddy(const std::u16string& name)
{
    auto m = Make<snMsg::RemoveBuddyMessage>();
    m->text = name;
    m->targetState = snMsg::kProcessPlayers;
    Post(*m, {name});
}

void Game::SendKickRequest()
{
    // Returning here leaves the present kick list as it was, since no server would send a new one.
    if (!HasClient())
        return;
    auto m = Make<snMsg::KickRequestMessage>();
    Post(*m, {});
    // The old names are dropped once the request is out; OnKickList stores the list the server
    // sends.
    kicks_.clear();
}

void Game::SendKickPlayer(const std::u16string& name)
{
    auto m = Make<snMsg::KickPlayerMessage>();
    m->text = name;
    Post(*m, {name});
}

void Game::SendFullInfoRequest(const std::u16string& name)
{
    auto m = Make<snMsg::FullInfoRequestMessage>();
    m->text = name;
    m->targetState = snMsg::kProcessPlayers;
    Post(*m, {name});
}

void Game::SendPrivateMessage(const std::u16string& name, const std::u16string& text)
{
    auto m = Make<snMsg::PrivateMessage>();
    m->player = name;
    m->message = text;
    m->targetState = snMsg::kProcessChat;
    // Only the name is given to Post as a string; the text travels in the message alone.
    Post(*m, {name});
}

void Game::SendPlayerDropResponse(const std::u16string& name, int32_t answer)
{
    Sent(u"SendPlayerDropResponse " + name + u" " + x::IntToStr(answer));
    auto m = Make<snMsg::PlayerDropResponseMessage>();
    m->player = name;
    m->answer = uint8_t(answer);
    Post(*m, {name});
}

void Game::SendGameInvite(const std::u16string& name)
{
    auto m = Make<snMsg::GameInviteMessage>();
    m->text = name;
    Post(*m, {name});
}

void Game::SendInviteConfirm(int32_t ok, int32_t moderator)
{
    Sent(u"SendInviteConfirm " + x::IntToStr(ok) + u" " + x::IntToStr(moderator));
    auto m = Make<snMsg::InviteConfirmMessage>();
    // The name comes from lastInviter_, not from the caller, so that member has to hold the
    // inviter being answered until this runs.
    m->name = lastInviter_;
    m->ok = uint8_t(ok);
    m->moderator = uint8_t(moderator);
    Post(*m, {lastInviter_, Bool(ok), Bool(moderator)});
}

void Game::SendTrnLogin(const std::u16string& login, const std::u16string& password, int32_t newTeam,
                        int32_t spectator)
{
    Sent(u"SendTrnLogin '" + login + u"' '" + password + u"' " + x::IntToStr(newTeam) + u" " + x::IntToStr(spectator));
    // Straight from the caller into the message: the password is kept nowhere and logged never.
    auto m = Make<snMsg::TrnLoginMessage>();
    m->login = login;
    m->password = password;
    m->newTeam = uint8_t(newTeam);
    m->spectator = uint8_t(spectator);
    Post(*m, {login, Bool(newTeam),
              Bool(spectator)});
    std::fill(m->password.begin(), m->password.end(), u'\0');
}

void Game::SendGameSettings(const GameInfo& info)
{
    auto m = Make<snMsg::GameSettingsMessage>();
    // The fields are narrowed to bytes except the shot time, which is assigned as it is, and the
    // rated flag, which becomes 1 or 0. TableOf reads the same set of fields back from the
    // server's table entries.
    m->game.gameType = uint8_t(info.gameType);
    m->game.playersCount = uint8_t(info.playersCount);
    m->game.difficulty = uint8_t(info.difficulty);
    m->game.tableColour = uint8_t(info.tableColour);
    m->game.access = uint8_t(info.access);
    m->game.rated = info.rated ? 1 : 0;
    m->game.raceTo = uint8_t(info.raceTo);
    m->game.shotTime = info.shotTime;
    Post(*m, {});
}

// --- the referee's senders ------------------------------------------------------------------

void SendGameShotData(const SnookerShotData& shot)
{
    Game* game = Online();
    if (!game)
        return;
    auto m = Make<snMsg::GameShotDataMessage>();
    m->ball = shot.ballIndex;
    m->ballType = shot.bookedBallType;
    // Contact, direction and power are integers already and go out without a step through float.
    // OnShotData reads the same fields back from their raw values. Shots are not held to the
    // quarter second, because each one has to arrive.
    m->point = {shot.contact[0], shot.contact[1], shot.contact[2]};
    m->dir = {shot.direction[0], shot.direction[1], shot.direction[2]};
    m->force = shot.power;
    m->seed = shot.seed;
    auto triple = [](const int32_t v[3]) {
        return u"(" + x::IntToStr(v[0]) + u" " + x::IntToStr(v[1]) + u" " + x::IntToStr(v[2]) + u")";
    };
    game->Post(*m, {x::IntToStr(shot.ballIndex), x::IntToStr(shot.bookedBallType),
                    triple(shot.contact), triple(shot.direction),
                    x::IntToStr(shot.power)});
}

void SendCueData(int32_t ball, float yaw, float pitch)
{
    Game* game = Online();
    if (!game)
        return;
    const int64_t now = x::GetTicks();
    // An aim that comes too soon is dropped and not remembered, so a later call is still compared
    // with the last aim that really went out.
    if (!QuarterPassed(now, lastCueTicks))
        return;
    Game::CueAim& last = game->lastCue;
    // A change of ball counts as a new aim even at equal angles. Small steps add up because the
    // comparison is with the last aim sent: three yaw steps of 0.00005 make 0.00015, which passes
    // the 0.0001 limit.
    if (ball == last.ball && std::fabs(yaw - last.yaw) < kSameAim && std::fabs(pitch - last.pitch) < kSameAim)
        return;
    auto m = Make<snMsg::CueDataMessage>();
    m->ball = ball;
    m->yaw = yaw;
    m->pitch = pitch;
    game->Post(*m, {Wide(std::to_string(now)), x::IntToStr(ball), LogReal(yaw), LogReal(pitch)});
    // Both records change only after a send. Updating them on the early returns would let a slow
    // turn of the cue go unsent for good.
    last = {ball, yaw, pitch};
    lastCueTicks = now;
}

void SendFinishedPlayshot()
{
    if (Game* game = Online()) {
        auto m = Make<snMsg::FinishedPlayshotMessage>();
        game->Post(*m, {});
    }
}

void SendGameMovedBall(int32_t ball, float x, float y, float z)
{
    Game* game = Online();
    // The parameter x does not hide the namespace x here, since a name before :: is looked up
    // among namespaces and types only. A move inside the quarter second is dropped, not queued.
    if (!game || !QuarterPassed(x::GetTicks(), lastMovedTicks))
        return;
    auto m = Make<snMsg::GameMovedBallMessage>();
    m->pos = {FloatToFixed(x), FloatToFixed(y), FloatToFixed(z)};
    m->ball = ball;
    game->Post(*m, {x::IntToStr(ball), Triple(x, y, z)});
    // The clock is read again after the send, so the quarter second runs from the end of Post;
    // SendCueData counts from before it.
    lastMovedTicks = x::GetTicks();
}

void SendRerackRequest(int32_t type)
{
    if (Game* game = Online()) {
        auto m = Make<snMsg::RerackRequestMessage>();
        m->value = type;
        game->Post(*m, {x::IntToStr(type)});
    }
}

void SendJoinGameByIndex(int32_t index)
{
    Game* game = Online();
    // The panel has four seats; any other number names none.
    if (!game || index < 0 || index > 3)
        return;
    const PlayerInfo* own = game->FindPlayer(game->GetLogin());
    // The player's own entry in the list decides the table when it names one; without an entry, or
    // with a negative table there, the controller's own table is used.
    const int32_t table = own && own->table >= 0 ? own->table : game->GetOwnTable();
    auto m = Make<snMsg::JoinGameMessage>();
    m->table = uint8_t(table);
    // Seats alternate between the teams: 0 is team 0 player 0, 1 is team 1 player 0, 2 is team 0
    // player 1 and 3 is team 1 player 1.
    m->team = uint8_t(index % 2);
    m->player = index >= 2 ? 1 : 0;
    game->Post(*m, {x::IntToStr(index)}, nullptr, 1);
}

void SendReportAbuse()
{
    if (Game* game = Online()) {
        auto m = Make<snMsg::ReportAbuseMessage>();
        game->Post(*m, {});
    }
}

void SendGameTableTap(const std::u16string& text)
{
    // With neither a client nor a controller, both branches are skipped and nothing is heard.
    if (Game* game = Online()) {
        auto m = Make<snMsg::GameTableTapMessage>();
        m->text = text;
        game->Post(*m, {text});
    } else if (Game* offline = GetGame()) {
        // Online the tap is heard when the server answers it; alone at the table there is
        // nobody to answer, so the press itself is heard.
        offline->PlayTapSound();
    }
}

void PostSystemChat(const std::u16string& key, const std::vector<std::u16string>& args)
{
    Game* game = GetGame();
    // Lines are written only at the game table and only without a client; with one, system lines
    // come from the server through OnChatSystem.
    if (!game || game->HasClient() || game->GetStateId() != kStateGame)
        return;
    // The key is looked up first and the arguments are then put into the text found, so the chat
    // and the console show the same finished line.
    const std::u16string line = snMsg::SubstituteArguments(Lookup(key), args);
    game->AddChatLine(1, line);
    // The game's own lines are the console's and the run log's too.
    zo::ConsoleOrLog(u"system chat: " + line);
}

} // namespace g
