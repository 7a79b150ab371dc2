#pragma once
// What the server keeps of its players for its own life: each account's statistics of
// the frames played on it (frames, wins, breaks, rating), each account's buddies, and the
// records, full information and top tens built from them.
#include "game/protocol/msg_players.h"
#include "tools/gameserver/accounts.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gs {

// The player record's place, which the client's lists pick players by: the bar's list
// takes those in the bar, the tables screen's those in the bar and at the tables.
constexpr int32_t kPlaceBar = 2, kPlaceTables = 3;
constexpr int32_t kStartingRating = 1000;
// What a rated frame moves the winner's and the loser's rating by.
constexpr int32_t kRatingStep = 10;
// A buddy list is no longer than this.
constexpr size_t kMaxBuddies = 64;

struct SessionStats {
    int32_t framesPlayed = 0, framesWon = 0, framesLost = 0;
    int32_t streak = 0;   // frames won in a row
    int32_t highestBreak = 0;
    int32_t breaks30 = 0, breaks60 = 0, centuries = 0, maximums = 0;
    int32_t rating = kStartingRating;
    int32_t tournamentScore = 0;
};

// One seat's counters of a finished frame, as the referee kept them.
struct FrameCounters {
    int32_t highestBreak = 0;
    int32_t breaks30 = 0, breaks60 = 0, centuries = 0, maximums = 0;
};

class PlayerLedger {
public:
    // A frame played to its end: won or lost, the seat's breaks, rated or not.
    void RecordFrame(const std::u16string& name, bool won, const FrameCounters& counters, bool rated);
    void AddTournamentScore(const std::u16string& name, int32_t points);
    const SessionStats& Stats(const std::u16string& name) const;

    // The buddies of an account; adding one already there or oneself changes nothing,
    // nor does one beyond the bound. False when nothing changed.
    bool AddBuddy(const std::u16string& of, const std::u16string& buddy);
    bool RemoveBuddy(const std::u16string& of, const std::u16string& buddy);
    std::vector<std::u16string> Buddies(const std::u16string& of) const;

    // The full information the player-information page shows.
    snMsg::FullInfoMessage FullInfo(const std::u16string& name) const;
    // The four lists of ten of the accounts: by rating, by tournament score, by highest
    // break, by breaks of 30 and more; nobody with nothing to show in the last three.
    snMsg::Top10Message TopTen(const std::vector<Account>& accounts) const;

private:
    std::map<std::u16string, SessionStats> stats_;
    std::map<std::u16string, std::vector<std::u16string>> buddies_;
};

} // namespace gs
