/*
 * Connects the table code to the controller through the function pointers in GameCallbacks.
 * InstallCallbacks fills that table; the small functions above it look up the controller at each
 * call and pass the request on, while other entries point straight at the network senders. The
 * callbacks take no controller pointer, so none is held after the controller is gone.
 */
#include "game/app/controller/game.h"
#include "game/app/net/net_session.h"
#include "game/app/net/senders.h"
#include "game/table/game_callbacks.h"

namespace g {

namespace {

// The referee calls these without knowing whether the application still stands: each
// one asks for the controller (and the connection where it needs one) first.
Game* Online()
{
    Game* game = GetGame();
    // Null both without a controller and without a client, so callers need a single test.
    return game && game->HasClient() ? game : nullptr;
}

// Stands in the concede slot, so that the pointer can be called and does nothing.
void Nothing() {}

// The first argument is dropped; only the key and its arguments reach the chat.
void SystemChat(int32_t, const std::u16string& key, const std::vector<std::u16string>& args) { PostSystemChat(key, args); }

void Help()
{
    // Help needs no connection, so it asks for the controller alone.
    if (Game* game = GetGame())
        game->ShowHelp();
}

void OpenBuddyList()
{
    if (Game* game = Online())
        game->ShowBuddyList();
}

void PlayersOnline()
{
    if (Game* game = Online())
        game->ShowPlayersOnline();
}

void PageModerator()
{
    if (Game* game = Online())
        game->SendPageModerator();
}

void Invite()
{
    if (Game* game = Online())
        game->ShowInviteDialog();
}

void Kick()
{
    if (Game* game = Online())
        game->ShowKickDialog();
}

void StandUp()
{
    if (Game* game = Online())
        game->SendGameStandUp();
}

void StartGame()
{
    if (Game* game = Online())
        game->SendGameStart();
}

void LeaveGame()
{
    // Not bound to a connection either: the player can still leave the table after the client is
    // gone.
    if (Game* game = GetGame())
        game->ConfirmGameExit();
}

} // namespace

void Game::InstallCallbacks()
{
    // Must run before the table code calls any of these pointers. The signatures have to match the
    // slots, which is why SystemChat takes a number it does not use.
    GameCallbacks.systemChat = &SystemChat;
    GameCallbacks.help = &Help;
    GameCallbacks.buddyList = &OpenBuddyList;
    GameCallbacks.playersOnline = &PlayersOnline;
    GameCallbacks.concede = &Nothing;
    GameCallbacks.reportAbuse = &SendReportAbuse;
    GameCallbacks.pageModerator = &PageModerator;
    GameCallbacks.invite = &Invite;
    GameCallbacks.kick = &Kick;
    GameCallbacks.standUp = &StandUp;
    GameCallbacks.startGame = &StartGame;
    GameCallbacks.joinGame = &SendJoinGameByIndex;
    GameCallbacks.rerackRequest = &SendRerackRequest;
    GameCallbacks.movedBall = &SendGameMovedBall;
    GameCallbacks.tableTap = &SendGameTableTap;
    GameCallbacks.cueData = &SendCueData;
    GameCallbacks.shotData = &SendGameShotData;
    GameCallbacks.leaveGame = &LeaveGame;
    GameCallbacks.finishedPlayshot = &SendFinishedPlayshot;
}

// The dialogs open over the current state's menu only; without one nothing is asked of
// the server either.
void Game::ShowKickDialog()
{
    StateObject* state = GetCurrentState();
    if (!state || !state->GetMenu())
        return;
    // The request goes out before the dialog opens, and only once the menu is known to exist.
    SendKickRequest();
    ShowDialog(kick_.GetPtr(), true);
}

void Game::ShowInviteDialog() { ShowDialog(invite_.GetPtr(), true); }

void Game::ShowPlayersOnline() { ShowDialog(playersOnline_.GetPtr(), true); }

void Game::ShowBuddyList() { ShowDialog(buddyList_.GetPtr(), false); }

} // namespace g
