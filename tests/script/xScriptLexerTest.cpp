/*
 * Checks how the script lexer cuts a text into tokens, which values it reads for them and where it
 * places syntax errors. The token cases go through one helper, which calls Next() until it returns
 * false and writes the tokens as one line, so a case is just a pair of strings. The error cases
 * run the same helper and compare the text of what it throws. Exact number values and the escaping
 * of strings are read from a lexer directly.
 */
#include "ScriptTestUtil.h"
#include "base/xException.h"
#include "base/xFormat.h"
#include "script/xScriptLexer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using x::script::Lexer;

// One line per token: the kind and what the compiler reads for it.
std::u16string Tokens(const std::u16string& text)
{
    Lexer lexer;
    lexer.SetText(text);
    std::u16string out;
    // Bad input leaves this loop by an exception, so the check of the final kind is reached only
    // for texts that can be read to their end.
    while (lexer.Next()) {
        if (!out.empty())
            out += u' ';
        switch (lexer.kind) {
        case x::script::tokenIdentifier: out += u"id:" + lexer.identifier; break;
        case x::script::tokenKeyword: out += u"kw:" + Lexer::KeywordText(lexer.keyword); break;
        case x::script::tokenReal: out += u"real:" + x::FormatString(u"%g", lexer.realValue); break;
        case x::script::tokenInt: out += u"int:" + x::FormatString(u"%d", lexer.intValue); break;
        case x::script::tokenBool: out += lexer.boolValue ? u"bool:1" : u"bool:0"; break;
        case x::script::tokenString: out += u"str:[" + lexer.literal + u"]"; break;
        case x::script::tokenOperator: out += u"op" + x::FormatString(u"%d", lexer.op); break;
        case x::script::tokenPunct: out += u"p:" + Lexer::PunctText(lexer.punct); break;
        default: out += u"?"; break;
        }
    }
    EXPECT_EQ(lexer.kind, x::script::tokenEnd);
    return out;
}

TEST(ScriptLexer, TokensOfTexts)
{
    // Comments nest, and the slash right after an opening mark does not close the comment.
    // Operators take the longest match: "***=" gives "**" (32), then "*=" (17). A whole number
    // above 2147483647 becomes a real, and a minus sign is a token of its own.
    struct Case { std::u16string text, tokens; } cases[] = {
        {u"", u""},
        {u"  \t\r\n", u""},
        {u"a // comment without line feed", u"id:a"},
        {u"a // one\nb", u"id:a id:b"},
        {u"a /* x /* inner */ still comment */ b", u"id:a id:b"},
        {u"a /* never closed /* */", u"id:a"},
        {u"a /*/ b */ c", u"id:a id:c"},
        {u"a / b", u"id:a op27 id:b"},
        {u"const if else goto namespace Const", u"kw:const kw:if kw:else kw:goto kw:namespace id:Const"},
        {u"true false True _x9 x_Y", u"bool:1 bool:0 id:True id:_x9 id:x_Y"},
        {u"2147483647 2147483648", u"int:2147483647 real:2.14748e+09"},
        {u"0xFFFFFFFF 0x7fffffff 0x 0X1f", u"real:4.29497e+09 int:2147483647 int:0 int:31"},
        {u"5. 1e3 1E+2 25e-1 1.5e1", u"real:5 real:1000 real:100 real:2.5 real:15"},
        {u"12abc", u"int:12 id:abc"},
        {u"1.2", u"real:1.2"},
        {u"**= ***=", u"op23 op32 op17"},
        {u"&&", u"op30 op30"},
        {u"!= ! %= % &= & *= * ++ += + , -- -= - /= <= < == = >= > ^= ^ |= |",
         u"op9 op6 op19 op28 op21 op30 op17 op26 op2 op16 op24 op33 op3 op15 op25 op18 op10 "
         u"op12 op8 op14 op11 op13 op22 op31 op20 op29"},
        {u"{};():", u"p:{ p:} p:; p:( p:) p::"},
        {u"-1", u"op25 int:1"},
        {u"\"a\\\\b\" \"q\\\"\" \"two\nlines\"", u"str:[a\\b] str:[q\"] str:[two\nlines]"},
        {std::u16string(u"a\0b", 3), u"id:a"},   // the text ends at a zero unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

TEST(ScriptLexer, NumberValuesAndSourceText)
{
    Lexer lexer;
    lexer.SetText(u"2147483648 0xFFFFFFFF 1e3 0.5");
    ASSERT_TRUE(lexer.Next());
    // Compared exactly here, because "%g" in the helper keeps six digits and would hide a small
    // error.
    EXPECT_EQ(lexer.realValue, 2147483648.0);
    EXPECT_EQ(lexer.literal, u"2147483648");
    ASSERT_TRUE(lexer.Next());
    EXPECT_EQ(lexer.realValue, 4294967295.0);
    EXPECT_EQ(lexer.literal, u"0xFFFFFFFF");
    ASSERT_TRUE(lexer.Next());
    EXPECT_EQ(lexer.realValue, 1000.0);
    EXPECT_EQ(lexer.literal, u"1e3");
    ASSERT_TRUE(lexer.Next());
    EXPECT_EQ(lexer.realValue, 0.5);
    // A new text restarts the same lexer. Exponents out of range are no error: they give infinity
    // or zero.
    lexer.SetText(u"1e99999 1e-99999");
    ASSERT_TRUE(lexer.Next());
    EXPECT_TRUE(std::isinf(lexer.realValue));
    ASSERT_TRUE(lexer.Next());
    EXPECT_EQ(lexer.realValue, 0.0);
}

TEST(ScriptLexer, ErrorsNameLineAndColumn)
{
    struct Case { std::u16string text, error; } cases[] = {
        {u"a #", u"syntax error (line=1, column=3): unknown character '0x23'"},
        {u"1.2.3", u"syntax error (line=1, column=4): unknown character '0x2e'"},
        {u".5", u"syntax error (line=1, column=1): unknown character '0x2e'"},
        {u"x\n  \"open", u"syntax error (line=2, column=8): '\"' expected"},
        {u"\"a\\nb\"", u"syntax error (line=1, column=4): esc sequence expected"},
        {u"\"a\\", u"syntax error (line=1, column=4): esc sequence expected"},
        {u"\x00e9", u"syntax error (line=1, column=1): unknown character '0xe9'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        EXPECT_EQ(test::ErrorOf([&] { Tokens(c.text); }), c.error);
    }
}

TEST(ScriptLexer, TextsOfCodes)
{
    EXPECT_EQ(Lexer::OperatorText(x::script::opPowAssign), u"**=");
    EXPECT_EQ(Lexer::OperatorText(x::script::opMinus), u"-");
    EXPECT_EQ(Lexer::OperatorText(x::script::opComma), u",");
    // The codes have gaps: 7 lies between "!" (6) and "==" (8), and 34 is one past the comma (33).
    EXPECT_EQ(Lexer::OperatorText(0), u"unknown");
    EXPECT_EQ(Lexer::OperatorText(7), u"unknown");
    EXPECT_EQ(Lexer::OperatorText(34), u"unknown");
    EXPECT_EQ(Lexer::KeywordText(x::script::keywordNamespace), u"namespace");
    EXPECT_EQ(Lexer::KeywordText(2), u"unknown");
    EXPECT_EQ(Lexer::PunctText(x::script::punctColon), u":");
    EXPECT_EQ(Lexer::PunctText(6), u"unknown");
}

TEST(ScriptLexer, EscapedTextReadsBackUnchanged)
{
    const std::u16string text = u"say \"hi\" \\ back";
    const std::u16string escaped = x::script::EscapeScriptString(text);
    EXPECT_EQ(escaped, u"say \\\"hi\\\" \\\\ back");
    EXPECT_EQ(x::script::EscapeScriptString(u"\"\\").size(), 4u);
    Lexer lexer;
    // The escaped text comes without enclosing quotes, so they are added here.
    lexer.SetText(u"\"" + escaped + u"\"");
    ASSERT_TRUE(lexer.Next());
    EXPECT_EQ(lexer.kind, x::script::tokenString);
    EXPECT_EQ(lexer.literal, text);
    // A quote left unescaped would have ended the string early and left more to read.
    EXPECT_FALSE(lexer.Next());
}

} // namespace
