/*
 * Checks that valid text survives the way to UTF-8 and back, and that malformed input turns into
 * U+FFFD.
 */
#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, EveryBmpCodePointAndSurrogatePairsRoundTrip)
{
    std::u16string all;
    // Surrogates are left out, as they stand for a character just in pairs.
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c >= 0xE000)
            all += static_cast<char16_t>(c);
    all += u"\U0001F3B1\U0010FFFF\U00010000";
    EXPECT_EQ(pf::Utf8ToUtf16(pf::Utf16ToUtf8(all)), all);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters)
{
    // The first literal is split because "\xFFb" would read b as another hex digit.
    struct Case { std::string in; std::u16string out; } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD"},            // overlong
        {"\xE2\x82", u"\uFFFD"},            // cut short
        {"\xED\xA0\x80", u"\uFFFD"},        // encoded surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(pf::Utf8ToUtf16(c.in), c.out);
    }
    EXPECT_EQ(pf::Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");   // lone surrogate
}

} // namespace
