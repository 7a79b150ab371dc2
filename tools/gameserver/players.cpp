/*
 * Keeps statistics and buddy lists by player name, in memory alone. RecordFrame and
 * AddTournamentScore write the statistics; FullInfo and TopTen read them through Stats, which also
 * answers for names that have none. The buddy methods work on a map of their own and share nothing
 * with the statistics.
 */
#include "tools/gameserver/players.h"

#include <algorithm>
#include <functional>

namespace gs {

namespace {

const SessionStats kNoStats{};

// Statistics block: tournaments won, runner-up, semi-finals, quarter-finals, streak, games
// played, wins, losses, highest break, breaks 30-59, 60-99, centuries, maximums.
snMsg::StatisticsBlock BlockOf(const SessionStats& s)
{
    // The four leading zeros are the tournament results, which SessionStats does not hold.
    return {0, 0, 0, 0, s.streak, s.framesPlayed, s.framesWon, s.framesLost, s.highestBreak,
            s.breaks30, s.breaks60, s.centuries, s.maximums};
}

} // namespace

void PlayerLedger::RecordFrame(const std::u16string& name, bool won, const FrameCounters& c, bool rated)
{
    // A name's first frame creates its record here, with the starting rating of 1000.
    SessionStats& s = stats_[name];
    ++s.framesPlayed;
    if (won) {
        ++s.framesWon;
        ++s.streak;
    } else {
        ++s.framesLost;
        s.streak = 0;
    }
    s.highestBreak = std::max(s.highestBreak, c.highestBreak);
    s.breaks30 += c.breaks30;
    s.breaks60 += c.breaks60;
    s.centuries += c.centuries;
    s.maximums += c.maximums;
    // A win takes 1000 to 1010 and a loss to 990; a loss at 5 stops at 0, not -5.
    if (rated)
        s.rating = std::max(0, s.rating + (won ? kRatingStep : -kRatingStep));
}

void PlayerLedger::AddTournamentScore(const std::u16string& name, int32_t points)
{
    stats_[name].tournamentScore += points;
}

const SessionStats& PlayerLedger::Stats(const std::u16string& name) const
{
    const auto found = stats_.find(name);
    // The reference points into the map or at the shared kNoStats, so an unknown name reads as
    // rating 1000 and zeros without a record being made.
    return found != stats_.end() ? found->second : kNoStats;
}

bool PlayerLedger::AddBuddy(const std::u16string& of, const std::u16string& buddy)
{
    std::vector<std::u16string>& list = buddies_[of];
    // The bound is tested with the other conditions before anything is added, so a refused buddy
    // leaves the names as they were.
    if (buddy.empty() || buddy == of || list.size() >= kMaxBuddies ||
        std::find(list.begin(), list.end(), buddy) != list.end())
        return false;
    list.push_back(buddy);
    return true;
}

bool PlayerLedger::RemoveBuddy(const std::u16string& of, const std::u16string& buddy)
{
    const auto found = buddies_.find(of);
    return found != buddies_.end() && std::erase(found->second, buddy) > 0;
}

std::vector<std::u16string> PlayerLedger::Buddies(const std::u16string& of) const
{
    const auto found = buddies_.find(of);
    return found != buddies_.end() ? found->second : std::vector<std::u16string>{};
}

snMsg::FullInfoMessage PlayerLedger::FullInfo(const std::u16string& name) const
{
    snMsg::FullInfoMessage info;
    const SessionStats& s = Stats(name);
    // The server keeps one level of play: every frame counts in the amateur block.
    info.amateur = BlockOf(s);
    info.name = name;
    info.kicks = 0;
    info.warnings = 0;
    info.gamesCancelled = 0;
    return info;
}

snMsg::Top10Message PlayerLedger::TopTen(const std::vector<Account>& accounts) const
{
    snMsg::Top10Message top;
    const std::function<int32_t(const SessionStats&)> keys[4] = {
        [](const SessionStats& s) { return s.rating; },
        [](const SessionStats& s) { return s.tournamentScore; },
        [](const SessionStats& s) { return s.highestBreak; },
        [](const SessionStats& s) { return s.breaks30 + s.breaks60 + s.centuries + s.maximums; },
    };
    for (size_t list = 0; list < 4; ++list) {
        std::vector<std::pair<int32_t, std::u16string>> ranked;
        for (const Account& a : accounts) {
            // Accounts without a frame still rank by rating, at 1000; in the other three lists a
            // value of 0 keeps them out.
            const int32_t value = keys[list](Stats(a.name));
            if (list == 0 || value > 0)
                ranked.emplace_back(value, a.name);
        }
        // Highest first; equal values by name, so the order never depends on the file's.
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (size_t row = 0; row < 10 && row < ranked.size(); ++row) {
            // The four lists lie interleaved, row by row: the third row of the highest breaks
            // (list 2) is entry 2 * 4 + 2 = 10. Rows beyond the ranked players keep their default
            // entry.
            snMsg::Top10Entry& e = top.entries[row * 4 + list];
            e.name = ranked[row].second;
            e.value = ranked[row].first;
        }
    }
    return top;
}

} // namespace gs
