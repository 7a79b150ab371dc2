/*
 * Fills the lobby's slot with a state that holds no clubs; GetClubList answers null, so callers
 * must test it.
 */
#include "game/app/state_lobby.h"

namespace g {

LobbyState::LobbyState(Game* game) : StateObject(game, kStateLobby) {}

LobbyState::~LobbyState() = default;

ui::GfxList* LobbyState::GetClubList() const { return nullptr; }

void LobbyState::ClearClubs() {}

void LobbyState::AddClub(const std::u16string&, const std::u16string&, int32_t, int32_t) {}

} // namespace g
