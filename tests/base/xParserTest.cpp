/*
 * Tests the parser that reads numbers, booleans, words, quoted strings and lines from a text held
 * in memory. Its reads share one position, which moves on as each succeeds, so the calls in a test
 * must follow the order of the text. The tests fix what is skipped before a value, where the
 * position stands afterwards, and the line and column named in an error.
 */
#include "base/xException.h"
#include "base/xParser.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(Parser, FailuresNameLineColumnAndMessage)
{
    // Blanks are skipped before the position is reported, so .5 after two spaces fails at column
    // 3. An unclosed comment runs to the end: its 15 characters put the error at column 16. A
    // leading plus is refused, as is a minus for an unsigned number.
    struct Case {
        std::u16string text;
        std::function<void(x::Parser&)> read;
        std::u16string error;
    } cases[] = {
        {u"yes", [](x::Parser& p) { p.ReadBool(); },
         u"syntax error (line=1, column=1): boolean constant expected"},
        {u"  .5", [](x::Parser& p) { p.ReadFloat(); },
         u"syntax error (line=1, column=3): floating point number expected"},
        {u"\n\n  +1", [](x::Parser& p) { p.ReadInt(); },
         u"syntax error (line=3, column=3): number expected"},
        {u"a\r\n-1", [](x::Parser& p) { p.SetPosition(p.GetPosition() + 3); p.ReadUInt(); },
         u"syntax error (line=2, column=1): number expected"},
        {u"1;", [](x::Parser& p) { p.ReadInt(); p.Expect(u','); },
         u"syntax error (line=1, column=2): ',' expected"},
        {u"\"open", [](x::Parser& p) { std::u16string s; p.ReadQuoted(s); },
         u"syntax error (line=1, column=6): '\"' expected"},
        {u"/* never closed", [](x::Parser& p) { p.ReadInt(); },
         u"syntax error (line=1, column=16): number expected"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        x::Parser parser(c.text);
        EXPECT_EQ(test::ErrorText([&] { c.read(parser); }), c.error);
    }
}

TEST(Parser, LineAndColumnAtLineBreaks)
{
    // In the rows with an LF, the column is the position less the index of that LF. For a, CR, LF,
    // b the LF is at 2, so position 3 gives column 1 and position 1, on the CR, gives -1.
    struct Case { std::u16string text; size_t at; int32_t line, column; } cases[] = {
        {u"abc", 0, 1, 1},
        {u"abc", 2, 1, 3},
        {u"a\nb", 1, 2, 0},       // standing on the LF: the next line, column 0
        {u"a\nb", 2, 2, 1},
        {u"a\r\nb", 1, 2, -1},    // on the CR of a pair
        {u"a\r\nb", 3, 2, 1},
        {u"a\rb", 2, 1, 3},       // a lone CR starts no line
    };
    for (const Case& c : cases) {
        x::Parser parser(c.text);
        parser.SetPosition(parser.GetPosition() + c.at);
        int32_t line = 0, column = 0;
        parser.GetLineColumn(line, column);
        EXPECT_EQ(line, c.line) << c.at;
        EXPECT_EQ(column, c.column) << c.at;
    }
    x::Parser first(u"x");
    EXPECT_EQ(first.GetPositionText(), u"line=1, column=1");
}

TEST(Parser, SkipsBlanksAndEveryKindOfComment)
{
    // A comment closes only on its exact end mark, so neither the star and slash with a space
    // between them nor the spaced -- > ends one. 0x1F is 16 + 15 = 31.
    x::Parser p(u"  // comment\n  -7, /**/ 8 /* a * / b */ 9 <!-- x -- > --> 0x1F");
    EXPECT_EQ(p.ReadInt(), -7);
    // A number leaves the position right behind its last digit, so the comma is there for Expect.
    EXPECT_EQ(*p.GetPosition(), u',');
    p.Expect(u',');
    EXPECT_EQ(p.ReadInt(), 8);
    EXPECT_EQ(p.ReadInt(), 9);
    EXPECT_EQ(p.ReadUInt(), 31u);
    p.SkipSpaces();
    EXPECT_TRUE(p.AtEnd());

    x::Parser off(u"// 5");
    off.slashComments = false;
    EXPECT_THROW(off.ReadInt(), x::Exception);
    x::Parser markupOff(u"<!-- -->5");
    markupOff.markupComments = false;
    EXPECT_THROW(markupOff.ReadInt(), x::Exception);
}

TEST(Parser, BooleansWordsQuotesAndLines)
{
    // A doubled quote is no escape: 'It''s' reads as two strings, It and then s.
    x::Parser p(u"TRUE 10 False  _Name2x 'It''s' \"\"");
    EXPECT_TRUE(p.ReadBool());
    EXPECT_TRUE(p.ReadBool());     // '1' alone; the 0 stays
    EXPECT_FALSE(p.ReadBool());
    EXPECT_FALSE(p.ReadBool());
    std::u16string s;
    EXPECT_TRUE(p.ReadWord(s));
    EXPECT_EQ(s, u"_Name2x");
    p.ReadQuoted(s, u'\'');
    EXPECT_EQ(s, u"It");
    p.ReadQuoted(s, u'\'');
    EXPECT_EQ(s, u"s");
    p.ReadQuoted(s);
    EXPECT_EQ(s, u"");
    EXPECT_FALSE(p.ReadWord(s));

    x::Parser lower(u"Word \"Quoted\"");
    lower.caseMode = 1;
    lower.ReadWord(s);
    EXPECT_EQ(s, u"word");
    lower.ReadQuoted(s);
    EXPECT_EQ(s, u"Quoted");       // strings keep their case unless asked
    // Goes back to the start of the text but keeps the options, so caseMode still applies.
    lower.Rewind();
    lower.lowerCaseStrings = true;
    lower.ReadWord(s);
    lower.ReadQuoted(s);
    EXPECT_EQ(s, u"quoted");

    x::Parser lines(u"first line\r\n\r\nsecond\n\nthird");
    EXPECT_TRUE(lines.ReadLine(s));
    EXPECT_EQ(s, u"first line");
    EXPECT_TRUE(lines.ReadLine(s));   // every CR and LF after a line is skipped
    EXPECT_EQ(s, u"second");
    EXPECT_TRUE(lines.ReadLine(s));
    EXPECT_EQ(s, u"third");
    EXPECT_FALSE(lines.ReadLine(s));

    x::Parser blankFirst(u"\nx");
    // A blank line at the position gives false without moving, so false does not by itself mean
    // the end of the text.
    EXPECT_FALSE(blankFirst.ReadLine(s));
    EXPECT_EQ(*blankFirst.GetPosition(), u'\n');
}

TEST(Parser, FloatsFollowTheValueRule)
{
    x::Parser p(u"1.5e-2 -3 2E+3");
    // 0.015 has no exact binary form and needs a tolerant comparison, while -3 and 2000 are exact.
    EXPECT_FLOAT_EQ(p.ReadFloat(), 0.015f);
    EXPECT_EQ(p.ReadFloat(), -3.0f);
    EXPECT_EQ(p.ReadFloat(), 2000.0f);
}

} // namespace
