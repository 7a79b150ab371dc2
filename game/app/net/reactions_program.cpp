/*
 * Turns the server's messages about state changes, clubs, tables, tournaments, players and news
 * into calls on the game controller. Each reaction logs first, then converts or trims what came,
 * stores it through the controller and, where a screen depends on it, refreshes lists or tells the
 * current state that its data is ready. Without a controller nothing is stored. Several lists and
 * texts from the server are held to fixed limits on the way, and LogCut or a similar line tells
 * how much was kept.
 */
#include "game/app/net/reactions.h"

#include "base/xStr.h"
#include "game/app/controller/game.h"
#include "game/app/controller/game_log.h"
#include "game/app/net/net_session.h"
#include "game/app/windows/player_list.h"
#include "game/protocol/msg_login.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "game/protocol/msg_tournament.h"
#include "game/protocol/peer_text.h"
#include "game/protocol/state_graph.h"

#include <algorithm>

namespace g {

// Named, not anonymous: the folder builds as one unit, beside the other reaction groups.
namespace program_reactions {

std::u16string N(int32_t value) { return x::IntToStr(value); }

// Counts are capped before narrowing to 32 bits: 5000000000 prints as 4294967295, where a bare
// cast would wrap round to 705032704.
std::u16string N(size_t value) { return x::UIntToString(uint32_t(std::min<size_t>(value, UINT32_MAX))); }

// A list a peer filled past what its screen can show: one line says what was kept.
void LogCut(const std::u16string& what, size_t count, size_t kept)
{
    LogGameLine(u"    " + what + u": " + N(count) + u", the first " + N(kept) + u" kept");
}

// Tells the current state that the data it waits for has been stored, so callers run it last. With
// no current state it does nothing.
void Ready(Game& game)
{
    if (StateObject* state = game.GetCurrentState())
        state->Ready();
}

void OnStateChange(snMsg::StateChangeMessage& m)
{
    LogReceived(m, {u"    procid: " + N(m.procid)});
    if (Game* game = GetGame()) {
        // The club's time is set before the process change, so whatever the change sets off
        // already sees the new time.
        game->SetClubTime(uint16_t(m.hour), uint16_t(m.minute), uint16_t(m.second));
        game->OnProcessChange(m.procid);
    }
}

void OnSubStateChange(snMsg::SubStateChangeMessage& m)
{
    LogReceived(m, {u"    procid:   " + N(m.targetState), u"    substate: " + N(m.value)});
    if (Game* game = GetGame())
        game->OnSubStateChange(m.targetState, m.value);
}

void OnText(snMsg::TextMessage& m)
{
    LogReceived(m, {u"    text: " + m.text});
    if (Game* game = GetGame()) {
        // The wait is ended before the box opens, so the server's text is not shown while the game
        // still counts as waiting.
        game->EndWait();
        game->ShowMessageBox(m.text, kBoxOk, kAskNothing);
    }
}

void OnDisconnect(snMsg::DisconnectMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame()) {
        // The exit goes out before the return to the login. Where there is no client left,
        // SendGameExit itself switches to the login state, and ReturnToLogin still follows with
        // the server's text.
        game->SendGameExit();
        game->ReturnToLogin(m.text);
    }
}

void OnSummonPlayer(snMsg::SummonPlayerMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame()) {
        // The summons is honoured only if SummonToGameTable agrees; otherwise the state stays as
        // it is and the log says why.
        if (!snMsg::SummonToGameTable()) {
            LogGameLine(u"summon refused: no table to go to from here");
            return;
        }
        game->SetState(kStateGame);
    }
}

void OnSummonClubName(snMsg::SummonClubNameMessage& m)
{
    LogReceived(m, {u"    clubName: " + m.clubName, u"    clubType: " + N(m.clubType)});
    if (Game* game = GetGame()) {
        // The club name serves twice: it is stored with the type, and it selects the banners.
        game->SetClub(m.clubName, m.clubType);
        game->SelectBanners(m.clubName);
    }
}

// The club's files are received and dropped.
template <class M>
void OnLogOnly(M& m)
{
    LogReceived(m);
}

void OnClubsInfo(snMsg::ClubsInfoMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame())
        game->SetClubs(m.clubs);
}

// Builds the controller's record of one table from the server's entry. The number is the entry's
// position in the message, since the entry's own fields are copied without one.
GameInfo TableOf(const snMsg::GameRecord& entry, int32_t number)
{
    GameInfo info;
    info.table = number;
    info.gameType = entry.gameType;
    info.playersCount = entry.playersCount;
    info.difficulty = entry.difficulty;
    info.tableColour = entry.tableColour;
    info.access = entry.access;
    info.rated = entry.rated != 0;
    info.raceTo = entry.raceTo;
    info.shotTime = entry.shotTime;
    // Players come as a flat list that alternates between the two teams: entries 0, 1, 2 and 3
    // become team 0 seat 0, team 1 seat 0, team 0 seat 1 and team 1 seat 1. SendJoinGameByIndex
    // uses the same layout.
    for (size_t i = 0; i < entry.players.size(); ++i)
        info.AddPlayer(int32_t(i % 2), int32_t(i / 2), entry.players[i]);
    // A nameless spectator is the server's slip: it is left out, the table stays.
    for (const std::u16string& watcher : entry.watchers)
        if (!watcher.empty())
            info.AddWatcher(watcher);
    // Marked valid only once every field, player and watcher is in.
    info.SetValid(true);
    return info;
}

void OnTablesData(snMsg::TablesDataMessage& m)
{
    LogReceived(m);
    Game* game = GetGame();
    if (!game)
        return;
    std::vector<GameInfo> tables;
    // Entries past kMaxTables are dropped. Table numbers are positions in the list, so cutting at
    // the end leaves the numbers of the kept tables unchanged.
    const size_t count = std::min(m.tables.size(), kMaxTables);
    tables.reserve(count);
    for (size_t i = 0; i < count; ++i)
        tables.push_back(TableOf(m.tables[i], int32_t(i)));
    game->SetTables(tables);
    // Comes after SetTables, so a state that reads the tables when told finds the new ones.
    Ready(*game);
}

void OnTournamentsData(snMsg::TournamentsDataMessage& m)
{
    LogReceived(m);
    Game* game = GetGame();
    if (!game)
        return;
    // The smaller of the two sizes bounds the loop below, so a short list is never read past its
    // end and a long one stops at kMaxTournaments.
    const size_t count = std::min(m.tournaments.size(), kMaxTournaments);
    if (m.tournaments.size() > count)
        LogCut(u"tournaments", m.tournaments.size(), count);
    std::vector<TournamentInfo> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const snMsg::TournamentItem& item = m.tournaments[i];
        TournamentInfo info;
        info.name = item.name;
        info.firstCount = int32_t(item.firstNumber);
        info.secondCount = int32_t(item.secondNumber);
        info.difficulty = int32_t(item.level);
        info.playersCount = int32_t(item.format);
        info.start = item.start;
        info.SetValid(true);
        list.push_back(info);
    }
    // The order matters: the new list is stored, then sorted by the column and direction already
    // chosen, and only then is the schedule filled, so it shows the sorted rows.
    game->SetTournaments(list);
    game->SortTournaments(Game::GetTournamentSortColumn(), Game::IsTournamentSortAscending());
    game->FillTournamentSchedule();
}

void OnTrnLadder(snMsg::TrnLadderMessage& m)
{
    LogReceived(m, {u"    type: " + N(m.type)});
    // Counts all names and those that fit, without changing anything yet. With limits of 2 rounds
    // and 4 entries, columns of 5, 3 and 1 names give 9 names and 4 + 3 = 7 kept; the third column
    // adds to the total only.
    size_t names = 0, kept = 0;
    for (size_t j = 0; j < m.columns.size(); ++j) {
        names += m.columns[j].size();
        if (j < kMaxLadderRounds)
            kept += std::min(m.columns[j].size(), kMaxLadderEntries);
    }
    if (kept < names) {
        LogCut(u"ladder names (" + N(kMaxLadderRounds) + u" rounds of " + N(kMaxLadderEntries) + u" at most)", names,
               kept);
        // The log line is written before this trim, while the counts still describe what came.
        // Taking the minimum matters because resize with a larger number would add empty columns
        // or names.
        m.columns.resize(std::min(m.columns.size(), kMaxLadderRounds));
        for (std::vector<std::u16string>& column : m.columns)
            column.resize(std::min(column.size(), kMaxLadderEntries));
    }
    if (Game* game = GetGame())
        game->SetTrnLadder(m.type, m.columns);
}

void OnPlayersBasicInfo(snMsg::PlayersBasicInfoMessage& m)
{
    LogReceived(m);
    Game* game = GetGame();
    if (!game)
        return;
    // One default record is made for each entry and filled in place, so the order of the message
    // is kept.
    std::vector<PlayerInfo> players(m.players.size());
    for (size_t i = 0; i < m.players.size(); ++i)
        players[i].FillFromRecord(m.players[i]);
    game->SetPlayers(players);
    // The player lists are refreshed after the new players are stored, and the state is told last;
    // an earlier refresh would draw the old players.
    PlayerList::RefreshLists(false, 0);
    Ready(*game);
}

void OnAddPlayer(snMsg::AddPlayerMessage& m)
{
    LogReceived(m, {u"    player: " + m.player.name});
    if (Game* game = GetGame()) {
        PlayerInfo player;
        player.FillFromRecord(m.player);
        game->StorePlayer(player);
    }
}

// An update binds to the same parameter type as an addition, so both log alike and end in
// StorePlayer.
void OnUpdatePlayer(snMsg::UpdatePlayerMessage& m) { OnAddPlayer(m); }

void OnRemovePlayer(snMsg::RemovePlayerMessage& m)
{
    LogReceived(m, {u"    player: " + m.text});
    if (Game* game = GetGame()) {
        // The player has to be gone from the controller before the lists are refreshed, or the
        // name would be drawn again.
        game->RemovePlayer(m.text);
        PlayerList::RefreshLists(false, 0);
    }
}

void OnPlayersName(snMsg::PlayersNameMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame())
        game->SetLoginName(m.text);
}

void OnBuddyList(snMsg::BuddyListMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame())
        game->SetBuddyList(m.names);
}

void OnKickList(snMsg::KickListMessage& m)
{
    LogReceived(m);
    if (Game* game = GetGame())
        game->SetKickList(m.names);
}

void OnTop10(snMsg::Top10Message& m)
{
    LogReceived(m);
    size_t cut = 0;
    // Entries are changed in place, so SetTop10 below gets the shortened names. The length is
    // checked on the name as it came, before ShownPeerText, and the count of cut names feeds a
    // single log line.
    for (snMsg::Top10Entry& entry : m.entries) {
        if (entry.name.size() > kMaxTop10Name) {
            entry.name.resize(kMaxTop10Name);
            ++cut;
        }
        entry.name = snMsg::ShownPeerText(entry.name, snMsg::PeerControls::Spaced);
    }
    if (cut > 0)
        LogGameLine(u"    top ten: " + N(cut) + u" names cut to " + N(kMaxTop10Name) + u" characters");
    if (Game* game = GetGame())
        game->SetTop10(m.entries);
}

void OnFullInfo(snMsg::FullInfoMessage& m)
{
    LogReceived(m);
    // The player information page shows it when it comes.
    if (Game* game = GetGame())
        game->SetFullInfo(m);
}

void OnNewsText(snMsg::NewsTextMessage& m)
{
    LogReceived(m);
    // The notice board's text keeps its first lines: a notice past them is cut there.
    size_t end = std::min(m.text.size(), kMaxNewsChars), lines = 1;
    // Lines start at 1 because text before the first newline is a line already. With a limit of 3,
    // the third newline raises the count to 4 and moves the end to that newline, which is left out
    // itself; the loop then stops because i has reached the end.
    for (size_t i = 0; i < end; ++i)
        if (m.text[i] == u'\n' && ++lines > kMaxNewsLines)
            end = i;
    if (end < m.text.size()) {
        LogGameLine(u"    news: " + N(m.text.size()) + u" characters, the first " + N(end) + u" kept (" +
                    N(kMaxNewsLines) + u" lines or " + N(kMaxNewsChars) + u" characters at most)");
        m.text.resize(end);
    }
    if (Game* game = GetGame())
        game->SetNewsText(m.text);
}

} // namespace program_reactions

void InstallProgramReactions()
{
    using namespace program_reactions;
    SetReactionOf(&OnStateChange);
    SetReactionOf(&OnSubStateChange);
    SetReactionOf(&OnText);
    SetReactionOf(&OnDisconnect);
    SetReactionOf(&OnSummonPlayer);
    SetReactionOf(&OnSummonClubName);
    // Each instantiation of the template is a separate function with its own message type, so it
    // is registered one by one.
    SetReactionOf(&OnLogOnly<snMsg::ClubIconMessage>);
    SetReactionOf(&OnLogOnly<snMsg::ClubFileInfoMessage>);
    SetReactionOf(&OnLogOnly<snMsg::ClubTextureMessage>);
    SetReactionOf(&OnClubsInfo);
    SetReactionOf(&OnTablesData);
    SetReactionOf(&OnTournamentsData);
    SetReactionOf(&OnTrnLadder);
    SetReactionOf(&OnPlayersBasicInfo);
    SetReactionOf(&OnAddPlayer);
    SetReactionOf(&OnUpdatePlayer);
    SetReactionOf(&OnRemovePlayer);
    SetReactionOf(&OnLogOnly<snMsg::PlayersNamesMessage>);
    SetReactionOf(&OnPlayersName);
    SetReactionOf(&OnBuddyList);
    SetReactionOf(&OnKickList);
    SetReactionOf(&OnTop10);
    SetReactionOf(&OnFullInfo);
    SetReactionOf(&OnNewsText);
}

} // namespace g
