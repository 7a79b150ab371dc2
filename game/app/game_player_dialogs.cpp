/*
 * Opens the controller's player dialogs; the private message one opens only for a name FindPlayer
 * knows.
 */
#include "game/app/game.h"

namespace g {

void Game::ShowRegisteredPlayers() { ShowDialog(registeredPlayers_.GetPtr(), true); }

void Game::ShowPrivateMessageDialog(const std::u16string& name)
{
    if (!FindPlayer(name))
        return;
    ShowDialog(privateMessage_.GetPtr(), true);
}

void Game::BuildPlayerDialogs() {}

} // namespace g
