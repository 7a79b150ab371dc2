/*
 * Writes a calendar date as short text by way of strftime_l. Each of the two formats owns a
 * locale_t and hands it to Format with a pattern: one asks its locale for D_FMT, the other keeps
 * the pattern it was given and uses the C locale. Format checks the date, fills a tm and turns the
 * bytes into UTF-16. The format in use sits in one static pointer, filled on first need;
 * SetDateFormat destroys the old object, so a reference from GetDateFormat must not be kept across
 * it.
 */
#include "platform/os/pfDateFormat.h"

#include "platform/os/pfUtf8.h"

#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace pf {

namespace {

// Enough for any short date with the longest month names a locale has.
constexpr size_t kMaxDateBytes = 256;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsCalendarDate(const CalendarDate& date)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    const int days = kDays[date.month - 1] + (date.month == 2 && IsLeapYear(date.year) ? 1 : 0);
    return date.day <= days;
}

// The day of the week (0 Sunday) by Sakamoto's rule: %a and %A need it.
int DayOfWeek(int year, int month, int day)
{
    static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day comes after them: 1
    // January 2024 gives 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and 2514 % 7 = 1, a Monday.
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

int DayOfYear(const CalendarDate& date)
{
    static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // tm_yday counts from 0: 1 March 2024 is 59 + 1 - 1 + 1 = 60.
    return kBefore[date.month - 1] + date.day - 1 + (date.month > 2 && IsLeapYear(date.year) ? 1 : 0);
}

bool Format(locale_t locale, const char* pattern, const CalendarDate& date, std::u16string& text)
{
    // The check comes first because the tables behind tm_wday and tm_yday are indexed with month -
    // 1.
    if (!IsCalendarDate(date) || !pattern || !*pattern)
        return false;
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_wday = DayOfWeek(date.year, date.month, date.day);
    tm.tm_yday = DayOfYear(date);
    tm.tm_isdst = -1;
    char buffer[kMaxDateBytes];
    const size_t n = strftime_l(buffer, sizeof buffer, pattern, &tm, locale);
    // 0 means that the text did not fit or came out empty; the caller's text is left alone in both
    // cases.
    if (n == 0)
        return false;
    text = Utf8ToUtf16(std::string_view(buffer, n));
    return true;
}

class LocaleDateFormat : public DateFormat {
public:
    LocaleDateFormat()
    {
        locale_ = newlocale(LC_TIME_MASK, "", nullptr);
        if (!locale_)
            locale_ = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~LocaleDateFormat() override
    {
        if (locale_)
            freelocale(locale_);
    }
    bool ShortDate(const CalendarDate& date, std::u16string& text) override
    {
        return locale_ && Format(locale_, nl_langinfo_l(D_FMT, locale_), date, text);
    }

private:
    locale_t locale_ = nullptr;
};

class PatternDateFormat : public DateFormat {
public:
    explicit PatternDateFormat(std::string pattern) : pattern_(std::move(pattern))
    {
        locale_ = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~PatternDateFormat() override
    {
        if (locale_)
            freelocale(locale_);
    }
    bool ShortDate(const CalendarDate& date, std::u16string& text) override
    {
        return locale_ && Format(locale_, pattern_.c_str(), date, text);
    }

private:
    std::string pattern_;
    locale_t locale_ = nullptr;
};

std::unique_ptr<DateFormat>& CurrentDateFormat()
{
    static std::unique_ptr<DateFormat> current;
    return current;
}

} // namespace

std::unique_ptr<DateFormat> MakeLocaleDateFormat() { return std::make_unique<LocaleDateFormat>(); }

std::unique_ptr<DateFormat> MakePatternDateFormat(std::string pattern)
{
    return std::make_unique<PatternDateFormat>(std::move(pattern));
}

DateFormat& GetDateFormat()
{
    std::unique_ptr<DateFormat>& current = CurrentDateFormat();
    if (!current)
        current = MakeLocaleDateFormat();
    return *current;
}

void SetDateFormat(std::unique_ptr<DateFormat> format) { CurrentDateFormat() = std::move(format); }

} // namespace pf
