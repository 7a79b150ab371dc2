/*
 * Selects and sorts the players a list shows, and looks up or replaces the stored players, tables
 * and clubs. GetPlayers gathers pointers by kind and hands them to SortPlayers, which reorders the
 * pointers and leaves the records where they are. The pointers lead into the controller's own
 * containers, so they must not be kept across a call that replaces or removes those records.
 */
#include "game/app/controller/game.h"

#include "base/xCase.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace g {

namespace {

// The text orders compare lower-case keys made once a call, all in one buffer: made in
// every comparison they cost two strings each time, and a string a player still costs an
// allocation each, most of a list's refresh among a thousand players.
void SortByText(std::vector<PlayerInfo*>& list, std::u16string PlayerInfo::*field)
{
    size_t total = 0;
    for (const PlayerInfo* player : list)
        total += (player->*field).size();
    // Sized once for all the texts: the views taken below point into this buffer and would dangle
    // if it grew.
    std::u16string keys(total, u'\0');
    std::vector<std::pair<std::u16string_view, PlayerInfo*>> keyed;
    keyed.reserve(list.size());
    size_t at = 0;
    for (PlayerInfo* player : list) {
        // "Bob" and "al" fill the buffer as "bobal", with views of 3 characters at 0 and 2 at 3;
        // "al" then sorts first. Lowering goes character by character, so a key is as long as its
        // text.
        const std::u16string& text = player->*field;
        for (size_t i = 0; i < text.size(); ++i)
            keys[at + i] = x::LowerChar(text[i]);
        keyed.emplace_back(std::u16string_view(keys).substr(at, text.size()), player);
        at += text.size();
    }
    // Only the keys are compared. The pair's own order would break ties by pointer and lose the
    // selection order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        list[i] = keyed[i].second;
}

// Every order is stable: equal keys keep their selection order, so two runs list alike.
void SortPlayers(std::vector<PlayerInfo*>& list, int32_t order)
{
    auto by = [&list](auto less) { std::stable_sort(list.begin(), list.end(), less); };
    // Numbers sort from high to low except the table, which sorts upwards, so players at table -1
    // come first. An order without a case leaves the selection order.
    switch (order) {
    case 0:
        SortByText(list, &PlayerInfo::name);
        break;
    case 1:
        by([](const PlayerInfo* a, const PlayerInfo* b) { return a->rating > b->rating; });
        break;
    case 2:
        by([](const PlayerInfo* a, const PlayerInfo* b) { return a->thirdInteger > b->thirdInteger; });
        break;
    case 3:
        by([](const PlayerInfo* a, const PlayerInfo* b) { return a->table < b->table; });
        break;
    case 4:
        by([](const PlayerInfo* a, const PlayerInfo* b) { return a->fourthInteger > b->fourthInteger; });
        break;
    case 6:
        SortByText(list, &PlayerInfo::secondText);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<PlayerInfo*> Game::GetPlayers(int32_t kind, int32_t order)
{
    std::vector<PlayerInfo*> list;
    switch (kind) {
    case 5:
        for (PlayerInfo& buddy : buddies_) {
            // The online record carries the live fields; an offline buddy is shown by the stored
            // one, which has only a name.
            PlayerInfo* online = FindPlayer(buddy.name);
            list.push_back(online ? online : &buddy);
        }
        break;
    case 7:
        for (PlayerInfo& kick : kicks_)
            list.push_back(&kick);
        break;
    case 8:
        // This kind goes by secondText alone and takes players of every club, unlike the default
        // branch.
        for (auto& [name, player] : players_)
            if (!player.secondText.empty())
                list.push_back(&player);
        break;
    default:
        for (auto& [name, player] : players_) {
            if (player.firstText != clubName_)
                continue;
            // Kind 6 with ownTable_ 3: a player at table -1 is taken, one at table 5 only when
            // flagged, one at table 3 never. Kinds not named here take everyone in the club.
            const bool take = kind == 1        ? player.fifthInteger == 2 || player.fifthInteger == 3
                              : kind == 2 || kind == 4 ? player.fifthInteger == 2
                              : kind == 6 ? (player.table < 0 || player.flag) && player.table != ownTable_
                                          : true;
            if (take)
                list.push_back(&player);
        }
        break;
    }
    SortPlayers(list, order);
    return list;
}

PlayerInfo* Game::FindPlayer(const std::u16string& name)
{
    // An empty name finds nobody, even if a record was stored under it.
    if (name.empty())
        return nullptr;
    auto it = players_.find(name);
    return it == players_.end() ? nullptr : &it->second;
}

bool Game::IsBuddy(const std::u16string& name) const
{
    return std::any_of(buddies_.begin(), buddies_.end(), [&name](const PlayerInfo& b) { return b.name == name; });
}

void Game::SetPlayers(const std::vector<PlayerInfo>& players)
{
    players_.clear();
    for (const PlayerInfo& player : players) {
        // The limit counts distinct names: a repeated name overwrites its earlier record and uses
        // no further room.
        if (players_.size() >= kMaxPlayers)
            break;
        players_[player.name] = player;
        if (player.name == login_)
            tournamentEntry_ = player.secondText;
    }
}

GameInfo* Game::GetTable(int32_t index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && size_t(index) < tables_.size() ? &tables_[size_t(index)] : nullptr;
}

std::vector<GameInfo*> Game::GetTables()
{
    std::vector<GameInfo*> list;
    for (GameInfo& table : tables_)
        list.push_back(&table);
    return list;
}

void Game::SetTables(const std::vector<GameInfo>& tables)
{
    // A table's index is its position in this list, so a new list can change what GetTable returns
    // for the same number.
    tables_.assign(tables.begin(), tables.begin() + std::ptrdiff_t(std::min(tables.size(), kMaxTables)));
}

void Game::RemoveSpectator(const std::u16string& name, int32_t table)
{
    if (GameInfo* info = GetTable(table))
        info->RemoveWatcher(name);
}

snMsg::ClubRecord* Game::GetClub(int32_t index)
{
    return index >= 0 && size_t(index) < clubs_.size() ? &clubs_[size_t(index)] : nullptr;
}

} // namespace g
