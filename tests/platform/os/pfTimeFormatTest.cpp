#include "platform/os/pfTimeFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeFormat, TwentyFourHoursWithLeadingZerosAndWrapping)
{
    struct Case { pf::ClockTime time; const char16_t* text; } cases[] = {
        {{0, 0, 0}, u": 00:00:00"},
        {{7, 5, 9}, u": 07:05:09"},
        {{13, 30, 0}, u": 13:30:00"},      // no AM/PM, whatever the locale
        {{23, 59, 59}, u": 23:59:59"},
        {{24, 0, 5}, u": 00:00:05"},       // a clock that ran past midnight
        {{49, 0, 0}, u": 01:00:00"},
        {{65535, 60, 61}, u": 15:00:01"},  // the widest the wire holds: still a time
        {{-1, -1, -1}, u": 23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.hour);
        EXPECT_EQ(pf::FormatClockTime(c.time), c.text);
    }
}

} // namespace
