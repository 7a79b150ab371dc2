#pragma once
#include "base/xSmartPtr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace x::file {
class Log;
}
namespace snMsg {
struct PlayerRecord;
}

namespace g {

// The most players the client keeps of what a server reports (online players, buddies,
// kicks): a club's lists are read by scrolling, and no club the server runs comes near it.
constexpr size_t kMaxPlayers = 2000;
// A player's record names its table in a signed byte: a table past this could never be
// anybody's, and each costs a row of the tables screen.
constexpr size_t kMaxTables = 128;
// The clubs of the lobby's list: a server runs a handful, a list past this is a flood.
constexpr size_t kMaxClubs = 256;
// The spectators of one table, shown as one line of names under the table: more than
// this could never be read there.
constexpr size_t kMaxWatchers = 64;
// The tournament schedule's rows, six windows each, read by scrolling: no club's calendar
// comes near it.
constexpr size_t kMaxTournaments = 1000;
// A ladder's rounds and the names of one round: a knockout of 1,024 entrants takes 11.
constexpr size_t kMaxLadderRounds = 16;
constexpr size_t kMaxLadderEntries = 1024;
// A name of a top-ten row: wider than the ranking board's column ever shows.
constexpr size_t kMaxTop10Name = 64;
// The club's news on the notice board: the lines its text keeps (older ones would scroll
// out of it) and the characters of a notice that long.
constexpr size_t kMaxNewsLines = 255;
constexpr size_t kMaxNewsChars = 32768;

// What the server told us about players, tables and tournaments. The records live by
// value in the controller's lists; the valid flag says a reaction filled one from a message.
class GameData_Base : public x::RefCount {
public:
    void SetValid(bool valid) { valid_ = valid; }
    bool IsValid() const { return valid_; }

private:
    bool valid_ = false;
};

// One online player. Only the name, table, flag, texts, type and rating mean something
// here; the rest is the server's, copied so the lists can compare and sort by it.
class PlayerInfo : public GameData_Base {
public:
    void FillFromRecord(const snMsg::PlayerRecord& record);

    std::u16string name;
    int32_t table = -1;
    bool flag = false;
    std::u16string firstText;    // the player's club
    std::u16string secondText;   // the tournament entry, empty when not registered
    int32_t playerType = 0;      // EPlayerType
    int32_t rating = -1;
    uint8_t smallValue = 0;
    int32_t thirdInteger = -1;
    int32_t fourthInteger = -1;
    int32_t fifthInteger = -1;
    int32_t sixthInteger = -1;
};

// One game table with its settings, its four seats and its spectators.
class GameInfo : public GameData_Base {
public:
    static constexpr char16_t kInvalidWatcher[] = u"Invalid watcher name.";

    void AddPlayer(int32_t player, int32_t team, const std::u16string& name);
    std::u16string GetPlayer(int32_t player, int32_t team) const;
    // Past kMaxWatchers a name is left out: the list stays short enough to search.
    void AddWatcher(const std::u16string& name);
    // Blanks the entry, so a watcher's place in the list never moves.
    void RemoveWatcher(const std::u16string& name);
    std::u16string GetWatchersText() const;
    std::u16string GetDescription() const;
    void Dump(x::file::Log& log) const;

    int32_t table = -1;
    int32_t gameType = 0;       // EGameType
    int32_t playersCount = 0;   // EGamePlayersCount
    int32_t difficulty = 0;     // EGameDifficulty
    int32_t tableColour = 0;    // 1 to 8: a colour of the settings; else green
    int32_t access = 0;         // EGameAccess
    bool rated = false;
    int32_t raceTo = 0;
    int32_t shotTime = 0;       // seconds; 0 or less: no limit
    std::vector<std::u16string> watchers;
    std::array<std::u16string, 4> players;   // by 2 * team + player
};

// One tournament of the schedule; start is an OLE Automation date.
class TournamentInfo : public GameData_Base {
public:
    std::u16string name;
    int32_t firstCount = 0;
    int32_t secondCount = 0;
    int32_t difficulty = 0;
    int32_t playersCount = 0;
    double start = 0;
};

} // namespace g
