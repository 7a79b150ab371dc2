/*
 * Stores incoming clubs, players, name lists, tournament ladder, top tens and news in the
 * controller's members, and several setters then tell the screen. Player lists are told through
 * PlayerList::RefreshLists, the current state through Ready, and the lobby's club list is refilled
 * directly when it is open. Clubs, players and name lists are cut at fixed limits, so an oversized
 * message cannot grow them further.
 */
#include "game/app/controller/game.h"

#include "game/app/windows/player_list.h"
#include "game/app/screens/state_lobby.h"
#include "ui/uiGfxList.h"

#include <algorithm>

namespace g {

namespace {

constexpr size_t kTop10Columns = 4;

// Only the name is filled in, the other fields keep PlayerInfo's defaults, which is why GetPlayers
// prefers a buddy's online record. Names past kMaxPlayers are dropped; duplicates and empty names
// are kept.
std::vector<PlayerInfo> NameOnly(const std::vector<std::u16string>& names)
{
    std::vector<PlayerInfo> list;
    list.reserve(std::min(names.size(), kMaxPlayers));
    for (const std::u16string& name : names) {
        if (list.size() >= kMaxPlayers)
            break;
        PlayerInfo player;
        player.name = name;
        list.push_back(player);
    }
    return list;
}

} // namespace

void Game::SetClubs(const std::vector<snMsg::ClubRecord>& clubs)
{
    clubs_.assign(clubs.begin(), clubs.begin() + std::ptrdiff_t(std::min(clubs.size(), kMaxClubs)));
    // The cast is tried only in the lobby state, and the list may still be null there. Either way
    // the clubs stay stored and only the refill is skipped.
    auto* lobby = current_ == kStateLobby ? dynamic_cast<LobbyState*>(GetCurrentState()) : nullptr;
    if (ui::GfxList* list = lobby ? lobby->GetClubList() : nullptr) {
        // A refresh keeps the player's place in the list; a first list starts on its first club.
        const ui::GfxList::ScrollState saved = list->GetScrollState();
        lobby->ClearClubs();
        for (const snMsg::ClubRecord& club : clubs_)
            lobby->AddClub(club.name, club.description, club.players, club.maxPlayers);
        if (saved.selectedItem < 0 && !clubs_.empty())
            list->SetSelectedItem(0);
        else
            list->SetScrollState(saved);
    }
    SetStatusText(Lookup(u"UI.Messages.Updated"));
}

void Game::StorePlayer(const PlayerInfo& player)
{
    if (player.name == login_) {
        // During a game the server reports the own player seatless between frames; the
        // table the player sits at stays the one remembered.
        if (!(player.table < 0 && current_ == kStateGame))
            ownTable_ = player.table;
        tournamentEntry_ = player.secondText;
        if (StateObject* state = GetCurrentState())
            state->Ready();
    }
    // A full store still takes updates for players it already holds, and the own player even when
    // new; only other newcomers are turned away.
    if (players_.size() >= kMaxPlayers && !players_.count(player.name) && player.name != login_)
        return;
    players_[player.name] = player;
    PlayerList::RefreshLists(false, 0);
}

void Game::RemovePlayer(const std::u16string& name) { players_.erase(name); }

void Game::SetBuddyList(const std::vector<std::u16string>& names)
{
    buddies_ = NameOnly(names);
    PlayerList::RefreshLists(false, 0);
}

void Game::SetKickList(const std::vector<std::u16string>& names)
{
    kicks_ = NameOnly(names);
    PlayerList::RefreshLists(false, 0);
}

void Game::SetTrnLadder(int32_t type, const std::vector<std::vector<std::u16string>>& columns)
{
    // Another type leaves the previous ladder as it was.
    if (type != 1 && type != 2)
        return;
    trnLadderType_ = type;
    ladderColumns_ = columns;
    // Two names a match one against one, four two against two.
    FillTournamentLadder(type == 1 ? 2 : 4, ladderColumns_);
}

void Game::SetTop10(const std::array<snMsg::Top10Entry, 40>& entries)
{
    std::array<std::vector<snMsg::Top10Entry>, kTop10Columns> lists;
    // Entries are dealt round the four columns: 0, 4 and 8 go to the first, 5 to the second. An
    // empty name is skipped without shifting the rest, since the column comes from the index.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].name.empty())
            lists[i % kTop10Columns].push_back(entries[i]);
    top10_ = std::move(lists);
    if (StateObject* state = GetCurrentState())
        state->Ready();
}

const std::vector<snMsg::Top10Entry>& Game::GetTop10(int32_t column) const
{
    // Static, so that the reference returned for an out-of-range column outlives the call.
    static const std::vector<snMsg::Top10Entry> kNone;
    return column >= 0 && size_t(column) < top10_.size() ? top10_[size_t(column)] : kNone;
}

void Game::SetFullInfo(const snMsg::FullInfoMessage& info)
{
    SetPlayerInfo(info, info.warningTexts, info.warnings, info.kicks, info.gamesCancelled);
}

void Game::SetNewsText(const std::u16string& text)
{
    newsText_ = text;
    if (StateObject* state = GetCurrentState())
        state->Ready();
}

} // namespace g
