#pragma once
#include <string>

namespace pf {

// A time of day as a clock shows it.
struct ClockTime {
    int hour = 0, minute = 0, second = 0;
};

// The clock's picture "':' HH':'mm':'ss" with 24 hours whatever the locale: ": 23:59:59".
// A count past its range wraps (hour 24 is 0, a 61st minute is 1) instead of failing, so
// a clock that ran past midnight keeps showing a time.
std::u16string FormatClockTime(const ClockTime& time);

} // namespace pf
