#include "game/protocol/msg_tournament.h"

#include <cmath>

namespace snMsg {

SystemTime AutomationDateToTime(double date)
{
    // The range the platform's own conversion takes: the years 100 to 9999. A value from
    // the server outside it shows as the empty date.
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0)
        return {};
    // The fraction is the time of day on either side of the epoch: -1.5 is noon of the
    // day before the epoch's eve.
    double whole = std::trunc(date);
    int64_t milliseconds = std::llround(std::fabs(date - whole) * 86400000.0);
    int64_t days = static_cast<int64_t>(whole);
    if (milliseconds >= 86400000) {
        milliseconds -= 86400000;
        days += date < 0 ? -1 : 1;
    }
    // Days since 1 March of year 0, then the civil date (the proleptic Gregorian calendar).
    const int64_t z = days - 25569 + 719468;   // 30 December 1899 is 25569 days before 1970
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    SystemTime t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.dayOfWeek = static_cast<uint16_t>(((days % 7) + 7 + 6) % 7);   // the epoch was a Saturday
    t.hour = static_cast<uint16_t>(milliseconds / 3600000);
    t.minute = static_cast<uint16_t>(milliseconds / 60000 % 60);
    t.second = static_cast<uint16_t>(milliseconds / 1000 % 60);
    t.milliseconds = static_cast<uint16_t>(milliseconds % 1000);
    return t;
}

} // namespace snMsg
