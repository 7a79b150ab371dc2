/*
 * Checks the conversions between text and numbers, replacing, escaping, lower case, environment
 * names and code pages. Many tests run a table of inputs and results through one function, so a
 * new case is a new row. The rows also pin down what happens to text that breaks off or is no
 * number at all. The code page is one setting for the process: one test requires 1252, and the one
 * that changes it selects 1252 again at its end.
 */
#include "base/xCodePage.h"
#include "base/xStr.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Str, IntegersByTheIntegerRule)
{
    // Reading stops at the first character that does not fit, and what was read so far counts. A
    // plus sign or a leading blank stops it at once, hence 0. Large values wrap instead of being
    // clamped: 4294967295 is 2^32 - 1 and becomes -1.
    struct Case { std::u16string text; int32_t value; } cases[] = {
        {u"-0x1F", -31}, {u"12abc", 12}, {u"", 0}, {u"abc", 0}, {u"0x", 0}, {u"0XfF", 255},
        {u"-", 0}, {u"4294967295", -1}, {u"2147483648", INT32_MIN}, {u"+1", 0}, {u" 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(x::ToInt(c.text), c.value);
    }
    // The unsigned form knows no minus: it stops at the sign and gives 0, not a wrapped
    // 4294967291.
    EXPECT_EQ(x::ToUInt(u"-5"), 0u);
    EXPECT_EQ(x::ToUInt(u"0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(x::ToInt(static_cast<const char16_t*>(nullptr)), 0);

    const char16_t* text = u"0x1Gz";
    // The pointer is moved to the first character not used: 0x1 is read and G is left for the
    // caller.
    EXPECT_EQ(x::ParseInt(&text), 1);
    EXPECT_EQ(*text, u'G');
}

TEST(Str, FloatsByTheSystemsAccumulation)
{
    // A second point ends the number, so 1.2.3 gives 1.2, and an exponent without digits counts
    // for nothing.
    struct Case { std::u16string text; float value; } cases[] = {
        {u"1.5e-2", 0.015f}, {u"2E+3", 2000.0f}, {u"1.2.3", 1.2f}, {u"-.5", -0.5f},
        {u"3e", 3.0f}, {u"", 0.0f}, {u"x", 0.0f}, {u"0.1", 0.1f}, {u"-12.25", -12.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_FLOAT_EQ(x::ToFloat(c.text.c_str()), c.value);
        // The expected value is a float widened to double and already off by its own rounding,
        // hence a tolerance here.
        EXPECT_NEAR(x::ToDouble(c.text.c_str()), c.value, 1e-6);
    }
    // Each fraction digit is scaled by a step multiplied by 0.1 once more, rounded to
    // float every time: these are the bits stored files were read with.
    EXPECT_EQ(x::ToFloat(u"0.3"), 0.3f);
    // The sum repeats the steps for the digits 1, 2 and 3. Do not shorten it to 0.123f, whose last
    // bits may differ.
    EXPECT_EQ(x::ToFloat(u"0.123"), 0.1f + 2 * 0.0099999998f + 3 * float(0.0099999998f * 0.1));
    const char16_t* text = u"1.5x";
    x::ParseFloat(&text);
    EXPECT_EQ(*text, u'x');
}

TEST(Str, BooleansAndNumberTexts)
{
    EXPECT_TRUE(x::ToBool(u"true"));
    EXPECT_FALSE(x::ToBool(u"false"));
    EXPECT_FALSE(x::ToBool(u"True"));   // neither word: the integer 0
    EXPECT_TRUE(x::ToBool(u"2"));
    EXPECT_FALSE(x::ToBool(nullptr));
    EXPECT_EQ(x::IntToStr(-17), u"-17");
    // Above INT32_MAX, so a path through the signed form would print a negative number.
    EXPECT_EQ(x::UIntToString(4000000000u), u"4000000000");
    EXPECT_EQ(x::FloatToStr(0.5f), u"0.500000");
    // 21 digits, the point and six decimals make 28.
    EXPECT_EQ(x::FloatToStr(3e20f).size(), 28u);   // no cut at a fixed size
}

TEST(Str, ReplaceAllResumesAfterTheInsertedText)
{
    // In abab the first ab becomes ba and the search goes on at index 2, giving baba. The ab that
    // now stands at index 1 is left alone; a search from the start would turn it round as well. An
    // empty pattern would match everywhere and so changes nothing.
    struct Case { std::u16string text, pattern, replacement, result; } cases[] = {
        {u"aaa", u"a", u"b", u"bbb"},
        {u"a-a", u"a", u"aa", u"aa-aa"},     // would never end if the search restarted
        {u"%1 %1", u"%1", u"", u" "},
        {u"abc", u"", u"x", u"abc"},
        {u"abab", u"ab", u"ba", u"baba"},
    };
    for (Case& c : cases) {
        x::ReplaceAll(c.text, c.pattern, c.replacement);
        EXPECT_EQ(c.text, c.result);
    }
}

TEST(Str, ControlsOfOutsideTextAreEscapedForOneLine)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a.txt", u"a.txt"},
        {u"evil\r\nquenlo: forged", u"evil\\r\\nquenlo: forged"},
        {u"tab\there", u"tab\\there"},
        {std::u16string(u"nul\0bell\a", 9), u"nul\\x00bell\\x07"},
        {u"\x1b[2Jclear", u"\\x1B[2Jclear"},
        {u"del\x7F csi\x9B nbsp\xA0", u"del\\x7F csi\\x9B nbsp\xA0"},
        {u"line\u2028para\u2029", u"line\\u2028para\\u2029"},
        // Backslashes are the list's own separators: they stay.
        {u"textures\\a.dds", u"textures\\a.dds"},
        {u"\u00E9t\u00E9", u"\u00E9t\u00E9"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(x::ToNarrow(x::EscapeControls(text)), x::ToNarrow(escaped)) << x::ToNarrow(text);
}

TEST(Str, LowerCaseFromTheOwnTable)
{
    // A result may lie in another block than its source: 0x0178 goes down to 0xFF and 0x0130 to a
    // plain i.
    struct Case { std::u16string text, lower; } cases[] = {
        {u"ABC xyz 09_", u"abc xyz 09_"},
        {u"\xC0\xC9\xDE\xDF\xFF", u"\xE0\xE9\xFE\xDF\xFF"},                 // Latin-1; sharp s stays
        {u"\x0100\x0178\x0130\x0131", u"\x0101\xFF\x0069\x0131"},          // Latin Extended, Turkish I
        {u"\x0391\x03A3\x03AB", u"\x03B1\x03C3\x03CB"},                     // Greek
        {u"\x0401\x0410\x042F", u"\x0451\x0430\x044F"},                     // Cyrillic
        {u"\xFF21\x24B6\x2160", u"\xFF41\x24D0\x2170"},                     // fullwidth, circled, Roman
        {u"\xD83D\xDE00", u"\xD83D\xDE00"},                                 // surrogates untouched
    };
    for (const Case& c : cases)
        EXPECT_EQ(x::ToLower(c.text), c.lower);
    // Lower case is a fixed point: nothing the table gives is lowered again.
    for (char32_t c = 0; c < 0x10000; ++c) {
        // The counter is wider than char16_t because a 16-bit one would wrap from 0xFFFF to 0 and
        // the loop would not end.
        const std::u16string once = x::ToLower(std::u16string(1, static_cast<char16_t>(c)));
        ASSERT_EQ(x::ToLower(once), once) << std::hex << uint32_t(c);
    }
}

TEST(Str, ExpandEnvironment)
{
    ::setenv("VK_TEST_HOME", "/home/\xC3\xA9", 1);
    ::unsetenv("VK_TEST_UNSET");
    // An unset name stays as written, percent signs included. In the third row its closing sign
    // does not open the next name, so VK_TEST_HOME is not replaced there. Values are read as
    // UTF-8: the bytes C3 A9 become the one character E9.
    struct Case { std::u16string text, result; } cases[] = {
        {u"%VK_TEST_HOME%\\x", u"/home/\xE9\\x"},
        {u"a%VK_TEST_UNSET%b", u"a%VK_TEST_UNSET%b"},
        {u"%VK_TEST_UNSET%VK_TEST_HOME%", u"%VK_TEST_UNSET%VK_TEST_HOME%"},
        {u"100%", u"100%"},
        {u"%%", u"%%"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x::ExpandEnvironment(c.text.c_str()), c.result);
    EXPECT_EQ(x::ExpandEnvironment(nullptr), u"");
}

TEST(CodePage, UpperControlRangeMapsAsWindows1252)
{
    // The five bytes without a character of their own (81, 8D, 8F, 90, 9D) map to the same number,
    // so the way back through ToNarrow loses nothing.
    const char16_t expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    ASSERT_EQ(x::CodePage::Current(), 1252u);
    std::string bytes;
    for (int b = 0x80; b < 0xA0; ++b)
        bytes += static_cast<char>(b);
    const std::u16string wide = x::ToWide(bytes.c_str());
    EXPECT_EQ(wide, std::u16string(expected, 32));
    EXPECT_EQ(x::ToNarrow(wide), bytes);
    for (int b = 1; b < 256; ++b)   // every byte comes back
        EXPECT_EQ(x::ToNarrow(x::ToWide(std::string(1, static_cast<char>(b)).c_str())),
                  std::string(1, static_cast<char>(b)));
    // A character the page lacks becomes one question mark, so this direction can lose text.
    EXPECT_EQ(x::ToNarrow(u"\x0410\x263A"), "??");
    EXPECT_EQ(x::ToWide(nullptr), u"");
    EXPECT_EQ(x::ToNarrow(static_cast<const char16_t*>(nullptr)), "");
}

TEST(CodePage, SwitchesToAnotherPage)
{
    ASSERT_TRUE(x::CodePage::Select(1251));
    EXPECT_EQ(x::ToWide("\xC0\xFF"), u"\x0410\x044F");
    EXPECT_EQ(x::ToNarrow(u"\x0410"), "\xC0");
    // A page that cannot be selected must leave the current one in force.
    EXPECT_FALSE(x::CodePage::Select(99999));
    EXPECT_EQ(x::CodePage::Current(), 1251u);
    // Set back for the tests that count on 1252.
    ASSERT_TRUE(x::CodePage::Select(1252));
}

} // namespace
