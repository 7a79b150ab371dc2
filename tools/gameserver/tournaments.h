#pragma once
// The tournaments a server operator declares: each one's schedule entry, its entrants and
// its ladder as the client's schedule and ladder dialogs show them.
#include "game/protocol/msg_tournament.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gs {

// A team of two against two: its name, the password its founder chose, its members.
struct TournamentTeam {
    std::u16string name, password;
    std::vector<std::u16string> members;
};

struct Tournament {
    std::u16string name;
    uint32_t level = 1;    // 1 amateur, 2 professional
    uint32_t format = 1;   // 1 one against one, 2 two against two
    uint32_t places = 16;  // entrants it takes
    double start = 0.0;    // days since midnight of 30 December 1899
    std::vector<std::u16string> entrants;   // one against one: the players; else the teams' names
    std::vector<TournamentTeam> teams;

    bool Full() const { return entrants.size() >= places; }
};

constexpr size_t kTeamSize = 2;
constexpr size_t kMaxTeamName = 32;

// Tournaments a server keeps; names and places are bounded so a declaration stays small.
constexpr size_t kMaxTournaments = 8;
constexpr uint32_t kMaxPlaces = 64;

// "name,level,format,places,YYYY-MM-DD HH:MM", level 1 amateur or 2 professional,
// format 1 one against one or 2 two against two; false with the reason otherwise.
bool ParseTournament(const std::string& text, Tournament& tournament, std::string& error);
// The automation date of a calendar day and time.
double AutomationDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);

// The schedule's entry: the entrants over the places.
snMsg::TournamentItem ScheduleItem(const Tournament& tournament);
// The ladder: every entrant, then the first round's draw in pairs (for two against two
// the teams' members, a team's two places together, two teams a match), then an empty
// column for the round after it.
snMsg::TrnLadderMessage Ladder(const Tournament& tournament);

} // namespace gs
