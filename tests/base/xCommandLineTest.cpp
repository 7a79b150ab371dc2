/*
 * Checks how SplitCommandLine breaks text into words at spaces, tabs and line ends, with quotes
 * holding a word together.
 */
#include "base/xCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsIntoWords)
{
    using Words = std::vector<std::u16string>;
    // An unclosed quote loses its word, a leading space gives an empty first word, and quotes
    // inside a word stay.
    struct Case { const char16_t* text; Words words; } cases[] = {
        {u"a \"b c\" \"d\\\"e\"", {u"a", u"b c", u"d\"e"}},
        {u"velkin.exe /cfg=my.cfg\t/debuginfo\r\n", {u"velkin.exe", u"/cfg=my.cfg", u"/debuginfo"}},
        {u"a \"never closed", {u"a"}},
        {u" a", {u"", u"a"}},
        {u"\"\" x", {u"", u"x"}},
        {u"c:\\games\\velkin a\\b", {u"c:\\games\\velkin", u"a\\b"}},
        {u"say\"hi\"", {u"say\"hi\""}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        // The old word must vanish, even for empty text, whereas a null text leaves the list
        // alone.
        Words words = {u"old"};
        x::SplitCommandLine(words, c.text);
        EXPECT_EQ(words, c.words);
    }
    Words kept = {u"old"};
    x::SplitCommandLine(kept, nullptr);
    EXPECT_EQ(kept, Words{u"old"});
}

} // namespace
