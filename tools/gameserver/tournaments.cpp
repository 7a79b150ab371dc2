/*
 * Turns an operator's one-line declaration into a tournament and builds the schedule and ladder
 * messages from it. ParseTournament checks the five comma-separated fields, then has
 * AutomationDate turn the calendar start into a day count. ScheduleItem and Ladder only read the
 * tournament, so they show the entrants and teams it holds at that moment.
 */
#include "tools/gameserver/tournaments.h"

#include "platform/os/pfUtf8.h"

#include <charconv>
#include <cstdio>

namespace gs {

namespace {

// The whole field must be the number: from_chars takes no leading space or plus sign, and the end
// check turns away "16x".
bool InRange(const std::string& text, int32_t low, int32_t high, int32_t& value)
{
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Days from the civil date to 1 January 1970 (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years run from March here, so a leap day falls at the year's end; January 1970 belongs to
    // 1969.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March: 0 for 1 March itself, 306 for 1 January.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

double AutomationDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    // 30 December 1899 is day 0.
    const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
    // Noon on 1 January 1900 gives 2 + 720 / 1440 = 2.5.
    return static_cast<double>(days) + (hour * 60.0 + minute) / 1440.0;
}

bool ParseTournament(const std::string& text, Tournament& tournament, std::string& error)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(text.substr(from, comma - from));
    parts.push_back(text.substr(from));
    int32_t level = 0, format = 0, places = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0;
    char dash1 = 0, dash2 = 0, colon = 0, space = 0;
    // The count is tested first, since the later tests index parts up to 4.
    const bool shaped = parts.size() == 5 && !parts[0].empty() && parts[0].size() <= 64 &&
                        InRange(parts[1], 1, 2, level) && InRange(parts[2], 1, 2, format) &&
                        InRange(parts[3], 2, static_cast<int32_t>(kMaxPlaces), places) && parts[4].size() == 16;
    if (!shaped || std::sscanf(parts[4].c_str(), "%4d%c%2d%c%2d%c%2d%c%2d", &year, &dash1, &month, &dash2, &day, &space,
                               &hour, &colon, &minute) != 9 ||
        dash1 != '-' || dash2 != '-' || space != ' ' || colon != ':' || year < 1900 || year > 9999 || month < 1 ||
        month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || hour < 0 || minute < 0) {
        error = "a tournament is \"name,level 1-2,format 1-2,places 2-64,YYYY-MM-DD HH:MM\": " + text;
        return false;
    }
    // A refused text never gets here and leaves the tournament as it was; the reset drops earlier
    // entrants and teams.
    tournament = {};
    tournament.name = pf::Utf8ToUtf16(parts[0]);
    tournament.level = static_cast<uint32_t>(level);
    tournament.format = static_cast<uint32_t>(format);
    tournament.places = static_cast<uint32_t>(places);
    tournament.start = AutomationDate(year, month, day, hour, minute);
    return true;
}

snMsg::TournamentItem ScheduleItem(const Tournament& tournament)
{
    snMsg::TournamentItem item;
    item.name = tournament.name;
    item.firstNumber = static_cast<uint32_t>(tournament.entrants.size());
    item.secondNumber = tournament.places;
    item.level = tournament.level;
    item.format = tournament.format;
    item.start = tournament.start;
    return item;
}

snMsg::TrnLadderMessage Ladder(const Tournament& tournament)
{
    snMsg::TrnLadderMessage ladder;
    ladder.type = static_cast<uint8_t>(tournament.format);
    std::vector<std::u16string> draw = tournament.entrants;
    if (tournament.format == 2) {
        draw.clear();
        // A team short of members is padded with empty names, so the places of later teams do not
        // shift.
        for (const TournamentTeam& team : tournament.teams)
            for (size_t i = 0; i < kTeamSize; ++i)
                draw.push_back(i < team.members.size() ? team.members[i] : u"");
    }
    ladder.columns.push_back(draw);
    ladder.columns.push_back(draw);
    ladder.columns.emplace_back();
    return ladder;
}

} // namespace gs
