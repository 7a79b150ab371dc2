/*
 * Reacts to the server's chat lines, private messages and the questions a player has to answer.
 * Each reaction logs the message first and then hands its fields to the game controller, which
 * shows the line or asks the question; without a controller the log entry is all that remains.
 * InstallChatReactions has to run before these reactions can be reached through SetReactionOf.
 */
#include "game/app/net/reactions.h"

#include "base/xStr.h"
#include "game/app/controller/game.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_tournament.h"
#include "game/protocol/peer_text.h"

namespace g {

// Named, not anonymous: the folder builds as one unit, beside the other reaction groups.
namespace chat_reactions {

void OnChatText(snMsg::ChatTextMessage& m)
{
    LogReceived(m, {u"    ansitext: " + m.text});
    // The log above gets the text exactly as it came; only the line put in the chat goes through
    // ShownPeerText.
    if (Game* game = GetGame())
        game->PostChatLine(snMsg::ShownPeerText(m.text, snMsg::PeerControls::Spaced));
}

void OnChatSystem(snMsg::ChatSystemMessage& m)
{
    LogReceived(m, {u"    ansitext: " + m.ansitext, u"    arguments: "});
    // Each argument gets a log line of its own, even without a controller. Text and arguments are
    // handed on separately, so nothing is substituted here.
    for (const std::u16string& argument : m.arguments)
        LogGameLine(u"\t\t" + argument);
    if (Game* game = GetGame())
        game->PostSystemChatLine(m.ansitext, m.arguments);
}

void OnPrivateMessage(snMsg::PrivateMessage& m)
{
    LogReceived(m, {u"    sender: " + m.player});
    if (Game* game = GetGame())
        game->ShowPrivateMessage(m.player, m.message);
}

void OnInviteRequest(snMsg::InviteRequestMessage& m)
{
    // Any nonzero moderator value counts as true, so a 2 is logged as 1 and confirmed as a
    // moderator's invitation.
    LogReceived(m, {u"    player: " + m.player, u"    moderator: " + x::IntToStr(m.moderator != 0)});
    if (Game* game = GetGame())
        game->ConfirmInvite(m.player, m.moderator != 0, m.names);
}

void OnTrnLoginRequest(snMsg::TrnLoginRequestMessage& m)
{
    LogReceived(m, {u"    type: " + x::IntToStr(m.type)});
    if (Game* game = GetGame())
        game->ConfirmTournamentLogin(m.type, m.teams, m.tournament, m.started != 0, m.full != 0);
}

void OnPlayerDropRequest(snMsg::PlayerDropRequestMessage& m)
{
    LogReceived(m, {u"    player: " + m.text});
    if (Game* game = GetGame())
        game->ConfirmDropPlayer(m.text);
}

void OnMissedBookedRequest(snMsg::MissedBookedRequestMessage& m)
{
    LogReceived(m, {u"    value: " + x::IntToStr(m.value)});
    if (Game* game = GetGame())
        game->ConfirmMissedBooked(m.value);
}

void OnRerackRequest(snMsg::RerackRequestMessage& m)
{
    LogReceived(m, {u"    type: " + x::IntToStr(m.value)});
    if (Game* game = GetGame())
        game->ConfirmRerack(m.value);
}

void OnShotTimeEndRequest(snMsg::GameShotTimeEndRequestMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame())
        game->ConfirmShotTimeEnd();
}

} // namespace chat_reactions

void InstallChatReactions()
{
    using namespace chat_reactions;
    // SetReactionOf gets nothing but the function, whose parameter type tells which message it
    // reacts to.
    SetReactionOf(&OnChatText);
    SetReactionOf(&OnChatSystem);
    SetReactionOf(&OnPrivateMessage);
    SetReactionOf(&OnInviteRequest);
    SetReactionOf(&OnTrnLoginRequest);
    SetReactionOf(&OnPlayerDropRequest);
    SetReactionOf(&OnMissedBookedRequest);
    SetReactionOf(&OnRerackRequest);
    SetReactionOf(&OnShotTimeEndRequest);
}

} // namespace g
