/*
 * Covers a string variable that takes its value from a fixed list in which single entries can be
 * marked unsupported. Setting goes by name, stepping and reading by index, and all three move off
 * unsupported entries to a supported one if there is any. The tests build a variable with
 * MakeChoice, capture what it prints and compare the text, the index and the changed flag.
 */
#include "ConsoleFixture.h"
#include "script/console/zoStringEnumVar.h"

#include <gtest/gtest.h>

namespace {

using test::Narrow;
using test::PrintCapture;

// Values a to e; the string of '1' and '0' says which are supported.
x::H<zo::StringEnumVar> MakeChoice(const char* supported, const char16_t* selected)
{
    x::H<zo::StringEnumVar> var = new zo::StringEnumVar;
    for (int32_t i = 0; supported[i]; ++i)
        var->AddValue(std::u16string(1, static_cast<char16_t>(u'a' + i)));
    // The default is chosen while all values still count as supported. That lets a table row start
    // on a value that the next loop marks as unsupported, as "00000" with start b does.
    var->SetDefault(selected);
    for (int32_t i = 0; supported[i]; ++i)
        var->SetSupported(i, supported[i] == '1');
    return var;
}

TEST(ConsoleStringEnumVar, TexFilterChoicesAreExactAndCaseSensitive)
{
    zo::StringEnumVar filter;
    for (const char16_t* value : {u"point", u"bilinear", u"anisotropic"})
        filter.AddValue(value);
    filter.SetDefault(u"bilinear");
    EXPECT_EQ(filter.Get(), u"bilinear");
    EXPECT_EQ(filter.GetIndex(), 1);

    // A name that differs in one capital is refused with a message, and the old value stays.
    PrintCapture print;
    filter.Set(u"Bilinear");
    EXPECT_EQ(Narrow(print.Joined()), "'Bilinear': invalid value");
    EXPECT_EQ(filter.Get(), u"bilinear");

    print.Clear();
    filter.Set(u"anisotropic");
    EXPECT_TRUE(print.Lines().empty());
    EXPECT_EQ(filter.GetIndex(), 2);
    // A second default does not move a variable whose stored text is not the default.
    filter.SetDefault(u"point");
    EXPECT_EQ(filter.Get(), u"anisotropic");
}

TEST(ConsoleStringEnumVar, SetTableOfCases)
{
    // An unsupported value is replaced by the nearest supported one below it, wrapping from the
    // first to the last. With "10011", c goes past b to a; with "01110", a wraps to e, which is
    // unsupported, and ends at d. An unknown name, or a list with nothing supported, changes
    // nothing.
    struct Case {
        const char* supported;
        const char16_t* start;
        const char16_t* set;
        const char16_t* result;
        const char16_t* printed;
        bool changed;
    } cases[] = {
        {"11111", u"a", u"c", u"c", u"", true},
        {"11111", u"c", u"c", u"c", u"", true},                                   // the same index still counts
        {"11111", u"c", u"z", u"c", u"'z': invalid value", false},
        {"11011", u"a", u"c", u"b", u"'c': unsupported value, using 'b'", true},
        {"10011", u"e", u"c", u"a", u"'c': unsupported value, using 'a'", true},
        {"01110", u"b", u"a", u"d", u"'a': unsupported value, using 'd'", true},  // wraps to the end
        {"00000", u"b", u"c", u"b", u"'c': unsupported value, there are no supported values\n", false},
        {"00000", u"b", u"z", u"b", u"'z': invalid value", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.set) + " on " + c.supported);
        x::H<zo::StringEnumVar> var = MakeChoice(c.supported, c.start);
        // Clears the flag left from building the variable, so that the check below sees the effect
        // of Set alone.
        var->TestAndClearChanged();
        PrintCapture print;
        var->Set(c.set);
        EXPECT_EQ(Narrow(print.Joined()), Narrow(c.printed));
        EXPECT_EQ(Narrow(var->Get()), Narrow(c.result));
        EXPECT_EQ(var->TestAndClearChanged(), c.changed);
    }
}

TEST(ConsoleStringEnumVar, SteppingSkipsUnsupportedValuesAndWraps)
{
    // With "10100" the step forward from c passes d and e and wraps round to a.
    struct Case {
        const char* supported;
        const char16_t* start;
        bool next;
        const char16_t* result;
        const char16_t* printed;
    } cases[] = {
        {"11111", u"a", true, u"b", u""},
        {"11111", u"e", true, u"a", u""},
        {"11111", u"a", false, u"e", u""},
        {"10101", u"a", true, u"c", u""},
        {"10101", u"c", false, u"a", u""},
        {"10100", u"c", true, u"a", u""},
        // Only the current value is supported: there is nowhere to go.
        {"00100", u"c", true, u"c", u"'': invalid value"},
        {"1", u"a", true, u"a", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.start) + (c.next ? " next on " : " previous on ") + c.supported);
        x::H<zo::StringEnumVar> var = MakeChoice(c.supported, c.start);
        // Starts after the variable is built, so it holds the output of the step alone.
        PrintCapture print;
        if (c.next)
            var->SelectNext();
        else
            var->SelectPrevious();
        EXPECT_EQ(Narrow(var->Get()), Narrow(c.result));
        EXPECT_EQ(Narrow(print.Joined()), Narrow(c.printed));
    }
}

TEST(ConsoleStringEnumVar, IndexIsNormalisedOnEveryRead)
{
    x::H<zo::StringEnumVar> var = MakeChoice("11011", u"a");
    // Indexes outside the list go to the nearest end: 40 reads as 4, the last of five values, and
    // -3 as 0.
    var->SetIndex(40);
    EXPECT_EQ(var->GetIndex(), 4);
    var->SetIndex(-3);
    EXPECT_EQ(var->GetIndex(), 0);
    // A device check that takes away the current value moves the reading back.
    var->SetIndex(3);
    // From d the reading goes down past c, which is unsupported too, and stops at b.
    var->SetSupported(3, false);
    EXPECT_EQ(var->Get(), u"b");

    // A list without values has no valid index, so reading gives -1 and an empty text.
    zo::StringEnumVar empty;
    EXPECT_EQ(empty.Get(), u"");
    EXPECT_EQ(empty.GetIndex(), -1);

    // With nothing supported reading ends and keeps the index.
    x::H<zo::StringEnumVar> none = MakeChoice("000", u"b");
    EXPECT_EQ(none->Get(), u"b");
    none->SelectPrevious();
    EXPECT_EQ(none->GetIndex(), 1);
}

TEST(ConsoleStringEnumVar, ReadOnlyIgnoresSet)
{
    x::H<zo::StringEnumVar> var = MakeChoice("111", u"a");
    // The read-only state is tested before the name: neither the valid c nor the unknown zz prints
    // a message.
    var->SetReadOnly();
    PrintCapture print;
    var->Set(u"c");
    var->Set(u"zz");
    EXPECT_EQ(var->Get(), u"a");
    EXPECT_TRUE(print.Lines().empty());
}

} // namespace
