/*
 * Formats each text from a single clock reading, so its fields belong to the same instant.
 */
#include "base/xTimeText.h"

#include "base/xFormat.h"

#include <ctime>

namespace x {

namespace {

struct Now {
    std::tm local{};
    int milliseconds = 0;
};

Now LocalNow()
{
    Now now;
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    ::localtime_r(&ts.tv_sec, &now.local);
    // Whole milliseconds, cut off: 999999999 ns gives 999, so the field stays within three digits.
    now.milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
    return now;
}

} // namespace

std::u16string GetTimeText()
{
    const Now n = LocalNow();
    return FormatString(u"%02d:%02d:%02d", n.local.tm_hour, n.local.tm_min, n.local.tm_sec);
}

std::u16string GetTimeTextMs()
{
    const Now n = LocalNow();
    return FormatString(u"%02d:%02d:%02d:%03d", n.local.tm_hour, n.local.tm_min, n.local.tm_sec, n.milliseconds);
}

std::u16string GetDateText()
{
    const Now n = LocalNow();
    // tm_mon counts from 0 and tm_year from 1900: 4 and 124 print as 05 and 2024.
    return FormatString(u"%02d/%02d/%d", n.local.tm_mday, n.local.tm_mon + 1, n.local.tm_year + 1900);
}

} // namespace x
