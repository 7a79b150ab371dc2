/*
 * Checks short dates written from a pattern, from the user's locale and through the program-wide
 * format. The pattern tests need no setup, while the locale tests force LC_ALL and LC_TIME through
 * a scoped object, so that the expected text does not depend on the machine. The program-wide
 * format is shared state, so the test that replaces it also takes it out again.
 */
#include "platform/os/pfDateFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets the environment's locale variables for one test and puts them back.
class LocaleEnvironment {
public:
    // The old values are saved in the initialisers, before the body overwrites the variables. A
    // null argument removes the variable, which differs from setting it to an empty text.
    LocaleEnvironment(const char* all, const char* time) : all_(Get("LC_ALL")), time_(Get("LC_TIME"))
    {
        Put("LC_ALL", all);
        Put("LC_TIME", time);
    }
    ~LocaleEnvironment()
    {
        // A variable that was not set before is removed again, not left behind as an empty one.
        Put("LC_ALL", all_ ? all_->c_str() : nullptr);
        Put("LC_TIME", time_ ? time_->c_str() : nullptr);
    }

private:
    static std::optional<std::string> Get(const char* name)
    {
        // The text is copied because a later setenv or unsetenv may invalidate the pointer getenv
        // returned.
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Put(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> all_, time_;
};

TEST(DateFormat, APatternWritesTheDateWithItsNamesAndItsWeekday)
{
    struct Case {
        const char* pattern;
        pf::CalendarDate date;
        const char16_t* text;
    } cases[] = {
        {"%d.%m.%Y", {2005, 3, 15}, u"15.03.2005"},
        {"%x", {2005, 3, 15}, u"03/15/05"},                            // the C locale's own short date
        {"%A %e %B %Y", {2005, 3, 15}, u"Tuesday 15 March 2005"},      // the weekday is worked out
        {"%a %d/%m/%Y", {2000, 1, 1}, u"Sat 01/01/2000"},
        {"%a %j", {2004, 12, 31}, u"Fri 366"},                         // the day of a leap year
        {"%Y-%m-%d", {100, 1, 1}, u"100-01-01"},
        {"%Y-%m-%d", {9999, 12, 31}, u"9999-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::u16string text;
        ASSERT_TRUE(pf::MakePatternDateFormat(c.pattern)->ShortDate(c.date, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(DateFormat, ADateTheCalendarDoesNotHoldIsRefusedAndLeavesTheText)
{
    // The leap day follows the Gregorian rule: 1900 divides by 100 but not by 400, so it has no 29
    // February, while 2000 below does.
    const pf::CalendarDate refused[] = {
        {0, 3, 15}, {10000, 1, 1}, {-5, 1, 1}, {2005, 0, 1}, {2005, 13, 1}, {2005, 1, 0},
        {2005, 1, 32}, {2005, 2, 29}, {1900, 2, 29}, {2005, 4, 31}, {2005, 65535, 65535},
    };
    const std::unique_ptr<pf::DateFormat> format = pf::MakePatternDateFormat("%d.%m.%Y");
    for (const pf::CalendarDate& date : refused) {
        SCOPED_TRACE(std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day));
        // Filled beforehand, so a format that writes part of its result before refusing is caught.
        std::u16string text = u"kept";
        EXPECT_FALSE(format->ShortDate(date, text));
        EXPECT_EQ(text, u"kept");
    }
    std::u16string text;
    EXPECT_TRUE(format->ShortDate({2000, 2, 29}, text));   // every 400 years the leap day stays
    EXPECT_TRUE(format->ShortDate({2004, 2, 29}, text));
    EXPECT_FALSE(pf::MakePatternDateFormat("")->ShortDate({2005, 3, 15}, text));
}

TEST(DateFormat, TheUsersLocaleGivesItsShortDateAndAnUnknownOneTheCLocales)
{
    // LC_ALL overrides LC_TIME, so the rows that try LC_TIME remove LC_ALL. Each row sets at least
    // one of the two, which the trace below relies on.
    struct Case {
        const char* all;
        const char* time;
    } cases[] = {
        {"C", nullptr},
        {nullptr, "C.UTF-8"},
        {nullptr, "xx_NOWHERE.UTF-8"},   // not installed: the C locale's form, not a failure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time ? c.time : c.all);
        // Must stand before the format is made and outlive its use; it restores the variables at
        // the end of each pass.
        LocaleEnvironment environment(c.all, c.time);
        std::u16string text;
        ASSERT_TRUE(pf::MakeLocaleDateFormat()->ShortDate({2005, 3, 15}, text));
        EXPECT_EQ(text, u"03/15/05");
    }
}

TEST(DateFormat, TheProgramsFormatIsTheOnePutInUntilItIsTakenOut)
{
    pf::SetDateFormat(pf::MakePatternDateFormat("<%d|%m|%Y>"));
    std::u16string text;
    ASSERT_TRUE(pf::GetDateFormat().ShortDate({1999, 12, 31}, text));
    EXPECT_EQ(text, u"<31|12|1999>");
    {
        LocaleEnvironment environment("C", nullptr);
        pf::SetDateFormat(nullptr);
        ASSERT_TRUE(pf::GetDateFormat().ShortDate({1999, 12, 31}, text));
        EXPECT_EQ(text, u"12/31/99");
    }
    // Taken out once more after the variables are back, so nothing made under the forced C locale
    // stays for later tests.
    pf::SetDateFormat(nullptr);
}

} // namespace
