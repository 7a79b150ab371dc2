#pragma once
#include <memory>
#include <string>

namespace pf {

// A calendar date as the program holds it: year, month 1 to 12, day of the month.
struct CalendarDate {
    int year = 0, month = 0, day = 0;
};

// The user's short date: how a date is written where a screen shows one in little room.
class DateFormat {
public:
    virtual ~DateFormat() = default;
    // False for a date the calendar does not hold (month 13, 30 February, year 0) and
    // when the text cannot be made; text is then left as it was.
    virtual bool ShortDate(const CalendarDate& date, std::u16string& text) = 0;
};

// The short date of the user's LC_TIME locale (from the environment; "C" when it names
// none that is installed): its D_FMT pattern with its month and day names.
std::unique_ptr<DateFormat> MakeLocaleDateFormat();
// A fixed strftime pattern in the C locale; tests and headless runs fix the look with it.
std::unique_ptr<DateFormat> MakePatternDateFormat(std::string pattern);

// The one the program formats with: the user's locale until another is put in.
DateFormat& GetDateFormat();
// Null puts the user's locale back.
void SetDateFormat(std::unique_ptr<DateFormat> format);

} // namespace pf
