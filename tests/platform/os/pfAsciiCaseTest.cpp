#include "platform/os/pfAsciiCase.h"

#include <gtest/gtest.h>

namespace {

// Only the 26 letters fold: the neighbours of 'A'..'Z' and 'a'..'z' in ASCII, and letters
// beyond it, must come out as they went in, or names would match that differ.
TEST(AsciiCase, OnlyTheTwentySixLettersFold)
{
    struct Case { char16_t in, lower, upper; } cases[] = {
        {u'A', u'a', u'A'}, {u'Z', u'z', u'Z'}, {u'a', u'a', u'A'}, {u'z', u'z', u'Z'},
        {u'@', u'@', u'@'}, {u'[', u'[', u'['}, {u'`', u'`', u'`'}, {u'{', u'{', u'{'},
        {u'\u00C9', u'\u00C9', u'\u00C9'}, {u'\u00E9', u'\u00E9', u'\u00E9'}, {u'\uFF21', u'\uFF21', u'\uFF21'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.in));
        EXPECT_EQ(pf::AsciiLower(c.in), c.lower);
        EXPECT_EQ(pf::AsciiUpper(c.in), c.upper);
        if (c.in < 0x80) {
            EXPECT_EQ(pf::AsciiLower(static_cast<char>(c.in)), static_cast<char>(c.lower));
            EXPECT_EQ(pf::AsciiUpper(static_cast<char>(c.in)), static_cast<char>(c.upper));
        }
    }
    EXPECT_EQ(pf::AsciiLower(std::u16string_view(u"Data\\\u00C9T\u00C9.XML")), u"data\\\u00C9t\u00C9.xml");
    // A byte above 0x7F in a narrow text is no letter, whatever the signedness of char.
    EXPECT_EQ(pf::AsciiLower('\xC9'), '\xC9');
}

} // namespace
