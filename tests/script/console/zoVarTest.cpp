/*
 * Exercises the number variables with a range and the string variables with a length limit. Set
 * clips or cuts the new value, reports a clip through the print function that PrintCapture
 * collects, and stores the result unless the variable is read-only. Moving a bound or the default
 * can change the stored value as well. The last test follows a secret string from being set to
 * being forgotten.
 */
#include "ConsoleFixture.h"
#include "base/xSecrets.h"
#include "script/console/zoStringVar.h"
#include "script/console/zoVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using test::Narrow;
using test::PrintCapture;

TEST(ConsoleRangedVar, ClipsWithAMessageAndStoresTheBound)
{
    struct Case {
        double min, max, value;
        double held;
        const char16_t* printed;
    } cases[] = {
        {0.1, 10, 20, 10, u"'20.000000': clipped to '10.000000'"},
        {0.1, 10, 5, 5, u""},
        {0.1, 10, -3, 0.1, u"'-3.000000': clipped to '0.100000'"},
        {0, 1, 1, 1, u""},                 // the bounds themselves are inside
        {0, 1, 0, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The default 1 lies inside each of these ranges, so building the variable clips nothing.
        zo::RangedRealVar var(1, c.min, c.max);
        PrintCapture print;
        var.Set(c.value);
        EXPECT_EQ(var.Get(), c.held);
        EXPECT_EQ(Narrow(print.Joined()), Narrow(c.printed));
    }

    zo::RangedIntVar count(2, 1, 128);
    PrintCapture print;
    count.Set(500);
    EXPECT_EQ(count.Get(), 128);
    EXPECT_EQ(Narrow(print.Joined()), "'500': clipped to '128'");
}

TEST(ConsoleRangedVar, ReadOnlyStillReportsTheClipButKeepsItsValue)
{
    // The clip comes before the read-only test: 9 is reported as clipped to 4 and then dropped,
    // while 2 is in range and is dropped without a message.
    zo::RangedIntVar var(3, 1, 4);
    var.TestAndClearChanged();
    var.SetReadOnly();
    PrintCapture print;
    var.Set(9);
    var.Set(2);
    EXPECT_EQ(var.Get(), 3);
    EXPECT_FALSE(var.TestAndClearChanged());
    EXPECT_EQ(Narrow(print.Joined()), "'9': clipped to '4'");
}

TEST(ConsoleRangedVar, NotANumberIsNeitherBelowNorAbove)
{
    zo::RangedRealVar var(1, 0, 1);
    PrintCapture print;
    // Comparisons with NaN are false, so it passes both bounds and is stored without a message.
    var.Set(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(var.Get()));
    EXPECT_TRUE(print.Lines().empty());
    EXPECT_EQ(var.Clamp(7), 1);
    EXPECT_EQ(var.Clamp(-7), 0);
}

TEST(ConsoleRangedVar, DefaultOutsideTheRangeIsClippedButRemembered)
{
    // The capture has to exist before the variable, because the constructor itself prints the
    // clip.
    PrintCapture print;
    zo::RangedRealVar var(20, 0.5, 10);
    EXPECT_EQ(Narrow(print.Joined()), "'20.000000': clipped to '10.000000'");
    EXPECT_EQ(var.Get(), 10);
    EXPECT_EQ(var.GetDefault(), 20);
    EXPECT_TRUE(var.TestAndClearChanged());   // new values count as changed
}

TEST(ConsoleRangedVar, MovingABoundMovesTheValueEvenWhenReadOnly)
{
    // Each row starts from 100 in the range 1 to 128. A bound never passes the other one: a
    // maximum of -5 stops at the minimum 1, and a minimum of 500 stops at 128. The value then
    // follows into the new range.
    struct Case {
        const char* what;
        bool setMax;
        int32_t bound;
        int32_t min, max, value;
        bool changed;
    } cases[] = {
        {"max below the value", true, 16, 1, 16, 16, true},
        {"max above the value", true, 200, 1, 200, 100, false},
        {"max below the minimum", true, -5, 1, 1, 1, true},
        {"min above the value", false, 110, 110, 128, 110, true},
        {"min above the maximum", false, 500, 128, 128, 128, true},
        {"min below the value", false, -4, -4, 128, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::RangedIntVar var(100, 1, 128);
        // A new variable counts as changed, so the flag is cleared to show the effect of the
        // bound.
        var.TestAndClearChanged();
        var.SetReadOnly();
        if (c.setMax)
            var.SetMax(c.bound);
        else
            var.SetMin(c.bound);
        EXPECT_EQ(var.GetMin(), c.min);
        EXPECT_EQ(var.GetMax(), c.max);
        EXPECT_EQ(var.Get(), c.value);
        EXPECT_EQ(var.TestAndClearChanged(), c.changed);
    }
}

TEST(ConsoleStringVar, CutsToItsLimitButNotItsDefault)
{
    const std::u16string longText = u"abcdefghijklmnopqrstuvwxy";   // 25 characters
    // The limit applies to Set and not to the constructor: all 25 characters of the default stay,
    // but the next value is cut to 20.
    zo::StringVar limited(longText, 20);
    EXPECT_EQ(limited.Get(), longText);
    limited.Set(u"0123456789012345678901234");
    EXPECT_EQ(limited.Get(), u"01234567890123456789");

    // A limit of 0 means no limit.
    zo::StringVar free(u"", 0);
    free.Set(longText);
    EXPECT_EQ(free.Get(), longText);
}

TEST(ConsoleStringVar, NewDefaultFollowsOnlyWhileTheValueIsTheOldDefault)
{
    zo::StringVar untouched(u"a");
    untouched.SetDefault(u"b");
    EXPECT_EQ(untouched.Get(), u"b");
    EXPECT_EQ(untouched.GetDefault(), u"b");

    // Once the value differs from the old default, a new default is remembered but no longer
    // copied into the value.
    zo::StringVar changed(u"a");
    changed.Set(u"mine");
    changed.SetDefault(u"b");
    EXPECT_EQ(changed.Get(), u"mine");
    EXPECT_EQ(changed.GetDefault(), u"b");
}

TEST(ConsoleStringVar, SecretNeverPrintsAndIsHiddenInLogs)
{
    {
        // The inner block ends the variable's life before the final check, which needs its secret
        // to be gone.
        zo::StringVar password(u"", 20);
        password.SetSecret();
        password.Set(u"hunter2");
        PrintCapture print;
        password.Print();
        // The mask has eight stars for a password of seven characters, so it does not give away
        // the length.
        EXPECT_EQ(Narrow(print.Joined()), "\"********\"");
        EXPECT_EQ(Narrow(x::HideSecrets(u"login with hunter2")), "login with ********");

        password.Set(u"swordfish");
        // Only the current value is hidden; the old password is dropped when a new one is set.
        EXPECT_EQ(Narrow(x::HideSecrets(u"hunter2 swordfish")), "hunter2 ********");
        EXPECT_EQ(password.Get(), u"swordfish");
    }
    // Gone with the variable.
    EXPECT_EQ(Narrow(x::HideSecrets(u"swordfish")), "swordfish");
}

} // namespace
