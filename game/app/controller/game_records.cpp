/*
 * Fills and reads the records the controller keeps for players and tables. A player record is
 * copied from its wire form in one step; a table record seats players, tracks watchers by name,
 * and turns its settings into a localized description or a log dump. An empty string marks a free
 * seat, which is why empty names are refused when players or watchers are added.
 */
#include "game/app/controller/game_records.h"

#include "base/xException.h"
#include "base/xLog.h"
#include "base/xStr.h"
#include "game/app/screens/state_object.h"
#include "game/protocol/enums.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/peer_text.h"

#include <algorithm>

namespace g {

void PlayerInfo::FillFromRecord(const snMsg::PlayerRecord& record)
{
    name = record.name;
    // The table is a signed byte on the wire: 255 is -1, no table.
    table = record.table;
    // Any nonzero byte counts as set.
    flag = record.keptFlag != 0;
    // GetPlayers matches this text against the own club's name, and picks its kind 8 by
    // secondText.
    firstText = record.keptText;
    secondText = record.lastText;
    playerType = record.playerType;
    rating = record.rating;
    smallValue = record.tableStar;
    thirdInteger = record.tournamentRanking;
    // Values 2 and 3 decide which of GetPlayers' kinds list this player. fourthInteger is not
    // filled from the record and keeps its earlier value.
    fifthInteger = record.keptNumber1;
    sixthInteger = record.keptNumber2;
    SetValid(true);
}

void GameInfo::AddPlayer(int32_t player, int32_t team, const std::u16string& name)
{
    if (name.empty() || team < 0 || team > 1 || player < 0 || player > 1)
        return;
    // Seats lie team by team: team 1, player 0 is seat 2, and team 1, player 1 is seat 3.
    std::u16string& seat = players[size_t(2 * team + player)];
    // A taken seat is not overwritten, and a name sits at the table only once.
    if (!seat.empty() || std::find(players.begin(), players.end(), name) != players.end())
        return;
    // A one-against-one table seats only the first player of each team.
    if (playersCount == 0 || (playersCount == 1 && player != 0))
        return;
    seat = name;
}

std::u16string GameInfo::GetPlayer(int32_t player, int32_t team) const
{
    // Out-of-range positions read like a free seat, so callers cannot tell the two apart.
    if (team < 0 || team > 1 || player < 0 || player > 1)
        return {};
    return players[size_t(2 * team + player)];
}

void GameInfo::AddWatcher(const std::u16string& name)
{
    // Tested before the limit, so an empty name throws even when the list is full.
    if (name.empty())
        throw x::Exception(kInvalidWatcher);
    if (watchers.size() >= kMaxWatchers)
        return;
    // Adding a present watcher again changes nothing.
    if (std::find(watchers.begin(), watchers.end(), name) == watchers.end())
        watchers.push_back(name);
}

void GameInfo::RemoveWatcher(const std::u16string& name)
{
    auto it = std::find(watchers.begin(), watchers.end(), name);
    // The entry is blanked in place, so the other watchers keep their positions.
    if (it != watchers.end())
        it->clear();
}

std::u16string GameInfo::GetWatchersText() const
{
    std::u16string text;
    for (size_t i = 0; i < watchers.size(); ++i) {
        if (i)
            text += u", ";
        text += snMsg::ShownPeerText(watchers[i], snMsg::PeerControls::Spaced);
    }
    return text;
}

namespace {

// The key of a value, or null when the value has no text: the description is then empty.
const char16_t* DescriptionKey(int32_t value, std::initializer_list<const char16_t*> keys)
{
    // Values count from 1: with three keys, 2 gives the second, while 0 and 4 give null. The
    // result points at a string literal, so it outlives the temporary list.
    return value >= 1 && size_t(value) <= keys.size() ? keys.begin()[value - 1] : nullptr;
}

} // namespace

std::u16string GameInfo::GetDescription() const
{
    if (!IsValid())
        return {};
    const char16_t* type = DescriptionKey(gameType, {u"UI.Game.Type.Snooker", u"UI.Game.Type.ShortSnooker", u"UI.Game.Type.MiniSnooker"});
    const char16_t* level = DescriptionKey(difficulty, {u"UI.Game.Difficulty.Amateur", u"UI.Game.Difficulty.Professional"});
    const char16_t* kind = DescriptionKey(access, {u"UI.Game.Access.Public", u"UI.Game.Access.Protected",
                                          u"UI.Game.Access.Private", u"UI.Game.Access.Member"});
    // One setting without a text empties the whole description instead of leaving a gap in it.
    if (!type || !level || !kind)
        return {};
    std::u16string text = Lookup(type);
    text += u"^7, " + Lookup(level) + u" " + Lookup(u"UI.Game.Text.Level");
    text += u"^7, " + Lookup(rated ? u"UI.Game.Scoring.Rated" : u"UI.Game.Scoring.NonRated");
    // A shot time of 0 leaves this part out; 30 adds the label, the number and the word for
    // seconds.
    if (shotTime > 0)
        text += u"^7, " + Lookup(u"UI.Game.Text.ShotTime") + u"^7: " + x::IntToStr(shotTime) + u" " +
                Lookup(u"UI.Game.Text.Seconds");
    text += u"^7, " + Lookup(kind);
    return text;
}

void GameInfo::Dump(x::file::Log& log) const
{
    // Nothing is checked for validity here, so an unfilled record is dumped too. Inner blocks are
    // closed before the outer one.
    log.BeginBlock(u"GameInfo");
    log.WriteLine(u"Table: " + x::IntToStr(table));
    log.WriteLine(u"Type: " + snMsg::EGameTypeToText(gameType));
    log.WriteLine(u"PlayersNum: " + snMsg::EGamePlayersCountToText(playersCount));
    log.WriteLine(u"Diff: " + snMsg::EGameDifficultyToText(difficulty));
    log.WriteLine(u"Access: " + snMsg::EGameAccessToText(access));
    log.WriteLine(u"Rated: " + x::IntToStr(rated ? 1 : 0));
    log.WriteLine(u"RaceTo: " + x::IntToStr(raceTo));
    log.WriteLine(u"ShootTime: " + x::IntToStr(shotTime));
    log.BeginBlock(u"Players");
    // Numbered by seat, so Player2 is the first player of team 1; free seats show an empty name.
    for (size_t i = 0; i < players.size(); ++i)
        log.WriteLine(u"Player" + x::IntToStr(int32_t(i)) + u": " + players[i]);
    log.EndBlock(u"//Players");
    log.BeginBlock(u"Watchers");
    for (size_t i = 0; i < watchers.size(); ++i)
        log.WriteLine(u"Watcher" + x::IntToStr(int32_t(i)) + u": " + watchers[i]);
    log.EndBlock(u"//Watchers");
    log.EndBlock(u"//GameInfo");
}

} // namespace g
