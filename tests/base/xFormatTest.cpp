/*
 * Pins down the printf-like formatter by comparing finished strings with expected ones, grouped by
 * integers, text, reals, long output, and pointers or missing arguments. Arguments carry their own
 * type into the formatter, so a conversion that does not fit its argument still gives a defined
 * result. The tables go through Check, which names the failing row.
 */
#include "base/xException.h"
#include "base/xFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
    std::u16string got;
    std::u16string want;
};

// The rows are formatted before the call, so the index is what leads back to a failing format.
void Check(const std::vector<Case>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(FormatString, Integers)
{
    // The h prefix keeps the low 16 bits: 70000 - 65536 = 4464. A star takes its width from the
    // arguments before the value, so 4, 1, 3, 2 means 1 in width 4, then 2 in width 3.
    Check({
        {x::FormatString(u"%d", -5), u"-5"},
        {x::FormatString(u"[%5d]", 42), u"[   42]"},
        {x::FormatString(u"[%-5d]", 42), u"[42   ]"},
        {x::FormatString(u"%05d", -42), u"-0042"},
        {x::FormatString(u"%+d % d", 3, 3), u"+3  3"},
        {x::FormatString(u"%.3d", 7), u"007"},
        {x::FormatString(u"%u", -1), u"4294967295"},        // the int's own width
        {x::FormatString(u"%x %X", 255, -1), u"ff FFFFFFFF"},
        {x::FormatString(u"@%08X", 0xBEEF), u"@0000BEEF"},
        {x::FormatString(u"%#x %#o %o", 255, 8, 8), u"0xff 010 10"},
        {x::FormatString(u"%lld %I64d", int64_t(-9000000000), int64_t(9000000000)), u"-9000000000 9000000000"},
        {x::FormatString(u"%u", uint64_t(5000000000)), u"5000000000"},   // never cut to 32 bits
        {x::FormatString(u"%hd %hu", 70000, 70000), u"4464 4464"},
        {x::FormatString(u"%d", 2.9), u"2"},
        {x::FormatString(u"%*d|%-*d|", 4, 1, 3, 2), u"   1|2  |"},
    });
}

TEST(FormatString, WideAndNarrowTextTheSystemsWay)
{
    const char16_t* none = nullptr;
    // An inserted "%d" is copied as it is; the real %d after it has no argument left and gives 0.
    // An unknown conversion and a lone % at the end are copied too. The literal before "B" is
    // split because B would otherwise count as a hex digit of the escape.
    Check({
        {x::FormatString(u"%s", u"abc"), u"abc"},
        {x::FormatString(u"%s!", std::u16string(u"wide")), u"wide!"},
        {x::FormatString(u"%S", "narrow"), u"narrow"},
        {x::FormatString(u"%S", "\x80"), u"\x20AC"},          // through the ANSI code page
        {x::FormatString(u"%hs %ls", "n", u"w"), u"n w"},
        {x::FormatString(u"%c%C%C", u'\x263A', 'B', '\x80'), u"\x263A" u"B\x20AC"},
        {x::FormatString(u"%.2s|%5s|%-5s|", u"abcdef", u"abc", u"abc"), u"ab|  abc|abc  |"},
        {x::FormatString(u"%s", none), u"(null)"},
        {x::FormatString(u"%s and %d", u"%d"), u"%d and 0"},   // text is never a format
        {x::FormatString(u"100%% %y %"), u"100% %y %"},
    });
}

TEST(FormatString, RealsInTheCForm)
{
    // With the default precision of 6, %g keeps 0.0001 in plain form, but 123456789 has exponent 8
    // and turns to 1.23457e+08. Zero padding goes between sign and digits: -00001.500 fills width
    // 10. An integer given to %f is converted.
    Check({
        {x::FormatString(u"%f", 1.5), u"1.500000"},
        {x::FormatString(u"%f", 0.1f), u"0.100000"},
        {x::FormatString(u"%f", -0.0), u"-0.000000"},
        {x::FormatString(u"%.2f", 3.14159), u"3.14"},
        {x::FormatString(u"%.0f %#.0f", 2.0, 2.0), u"2 2."},
        {x::FormatString(u"[%10.3f] [%010.3f] [%-9.1f]", -1.5, -1.5, 2.25), u"[    -1.500] [-00001.500] [2.2      ]"},
        {x::FormatString(u"%e %E", 12345.678, 12345.678), u"1.234568e+04 1.234568E+04"},
        {x::FormatString(u"%.2e", 1e-300), u"1.00e-300"},
        {x::FormatString(u"%g %g %g %g", 0.0001, 0.00001, 123456789.0, 100.0), u"0.0001 1e-05 1.23457e+08 100"},
        {x::FormatString(u"%G %#g %g", 1e-10, 1.0, 0.0), u"1E-10 1.00000 0"},
        {x::FormatString(u"%f %F %f", INFINITY, -INFINITY, NAN), u"inf -INF nan"},
        {x::FormatString(u"%a", 1.0), u"0x1p+0"},
        {x::FormatString(u"%.2f", 1), u"1.00"},
    });
}

TEST(FormatString, GrowsInsteadOfCutting)
{
    EXPECT_EQ(x::FormatString(u"%s", std::u16string(10000, u'a')).size(), 10000u);
    const std::u16string big = x::FormatString(u"%f", 1e300);
    // 1e300 has 301 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(big.size(), 301u + 7u);
    EXPECT_EQ(big.substr(big.size() - 7), u".000000");
    EXPECT_EQ(x::FormatString(u"%5000d", 1).size(), 5000u);
}

TEST(FormatString, PointersAndMissingArguments)
{
    int value = 0;
    const std::u16string p = x::FormatString(u"%p", &value);
    // Two hex digits a byte with leading zeros kept, so 16 characters for an 8-byte pointer, and
    // no 0x in front.
    EXPECT_EQ(p.size(), 2 * sizeof(void*));
    EXPECT_EQ(p.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
    EXPECT_EQ(x::FormatString(u"%d %d %s.", 5), u"5 0 (null).");
    EXPECT_THROW(x::FormatString(nullptr), x::Exception);
}

} // namespace
