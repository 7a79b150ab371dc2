/*
 * Builds the clock text field by field; each field wraps on its own, so nothing carries into the
 * next.
 */
#include "platform/os/pfTimeFormat.h"

namespace pf {

namespace {

int Wrap(int value, int range)
{
    // The remainder keeps the sign of value: -1 % 24 is -1, which becomes 23.
    const int r = value % range;
    return r < 0 ? r + range : r;
}

void AppendTwoDigits(std::u16string& text, int value)
{
    text += char16_t(u'0' + value / 10);
    text += char16_t(u'0' + value % 10);
}

} // namespace

std::u16string FormatClockTime(const ClockTime& time)
{
    std::u16string text = u": ";
    AppendTwoDigits(text, Wrap(time.hour, 24));
    text += u':';
    AppendTwoDigits(text, Wrap(time.minute, 60));
    text += u':';
    AppendTwoDigits(text, Wrap(time.second, 60));
    return text;
}

} // namespace pf
