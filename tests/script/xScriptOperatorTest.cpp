/*
 * Checks the results of the script operators, the conversions between the basic types and the
 * errors for operands that do not fit. Most tests are tables that pair a script with the values it
 * prints or the error it ends with. A declaration prints its variable's value too, so the expected
 * text often starts with an initial value. Read-only and change tracking are checked on variables
 * that C++ adds to the module and inspects after a run.
 */
#include "ScriptFixture.h"

namespace {

using namespace x::script;

class ScriptOperators : public test::ScriptFixture {};

// Braces do not protect commas from the preprocessor, so a table arrives as many macro arguments
// and is joined again here.
#define RUN_CASES(...) ExpectRuns({__VA_ARGS__})

TEST_F(ScriptOperators, IntegerArithmeticWrapsAndTruncates)
{
    // Division truncates toward zero and the remainder takes the sign of the left operand.
    // Overflow wraps at 32 bits: 65537 * 65537 is 4295098369, less 2^32 leaves 131073. The lowest
    // int is written as a difference because 2147483648 alone is read as a real.
    RUN_CASES(
        {u"7 / 2; -7 / 2; -7 % 2; 7 % -2;", u"3 -3 -1 1"},
        {u"7 + 3; 7 - 10; 7 * -3; +5; -5; - -5;", u"10 -3 -21 5 -5 5"},
        {u"2147483647 + 1; -2147483647 - 2; 65536 * 65536; 65537 * 65537;", u"-2147483648 2147483647 0 131073"},
        {u"-(-2147483647 - 1); (-2147483647 - 1) / -1; (-2147483647 - 1) % -1;", u"-2147483648 -2147483648 0"},
        {u"7 / 0;", u"runtime error: division by zero"},
        {u"7 % 0;", u"runtime error: division by zero"},
        {u"int n = 5; --n; n; ++n; ++n;", u"5 4 4 5 6"},
        {u"int m = 2147483647; ++m;", u"2147483647 -2147483648"},
    );
}

TEST_F(ScriptOperators, RealArithmetic)
{
    // Powers group from the left, so 2 ** 3 ** 2 is 8 ** 2 = 64, and unary minus binds tighter
    // than "**". Dividing a real by zero is no error. The last remainder is not a number, hence
    // unequal to itself.
    RUN_CASES(
        {u"1.5 + 2.25; 1.5 - 2.25; 1.5 * 2.0; 1.0 / 4.0; -2.5; +2.5;",
         u"3.750000 -0.750000 3.000000 0.250000 -2.500000 2.500000"},
        {u"7.5 % 2.0; -7.5 % 2.0; 2.0 ** 10.0; 2 ** 3 ** 2; -2.0 ** 2.0;",
         u"1.500000 -1.500000 1024.000000 64.000000 4.000000"},
        {u"1.0 / 0.0; -1.0 / 0.0; 1.0 % 0.0 == 1.0 % 0.0;", u"inf -inf 0"},
    );
}

TEST_F(ScriptOperators, ComparisonsOfEveryType)
{
    // Strings compare by character code, so "B" comes before "a", and a prefix is less than the
    // longer string.
    RUN_CASES(
        {u"1 == 1; 1 != 1; 2 <= 2; 2 >= 3; 1 < 2; 1 > 2;", u"1 0 1 0 1 0"},
        {u"1.5 == 1.5; 0.25 + 0.25 == 0.5; 1.0 == 1.0000001; 1.5 <= 1.0; 1.5 >= 1.0; 1.5 < 1.0; 1.5 > 1.0;", u"1 1 0 0 1 0 1"},
        {u"true == false; true != false;", u"0 1"},
        {u"\"abc\" < \"abd\"; \"B\" < \"a\"; \"a\" == \"a\"; \"a\" != \"a\"; \"ab\" <= \"a\"; \"ab\" >= \"a\"; \"b\" > \"ab\";",
         u"1 1 1 0 0 1 1"},
    );
}

TEST_F(ScriptOperators, BooleansAndStrings)
{
    // A bitwise "&" of 1 and 2 would give 0; as bools both are true. In 0 | -3 both are false,
    // since a negative int converts to false.
    RUN_CASES(
        {u"true | false; true & false; true ^ true; false ^ true; !true; !!true;", u"1 0 0 1 0 1"},
        {u"\"ab\" + \"c\"; \"\" + \"\";", u"\"abc\" \"\""},
        // No short-circuit: both operands run before the operator does.
        {u"false & (1 / 0 == 0);", u"runtime error: division by zero"},
        // Integers have no "&": both convert to bool, which has.
        {u"1 & 2; 0 | -3;", u"1 0"},
    );
}

TEST_F(ScriptOperators, AssignmentForms)
{
    // An assignment yields the new value, which is what gets printed. A comma expression leaves
    // just its last value, so (1, 2) + 3 is 5.
    RUN_CASES(
        {u"int i = 5; i -= 2; i += 10; i *= 2; i /= 4; i %= 4; i = 7;", u"5 3 13 26 6 2 7"},
        {u"real r = 1.5; r -= 0.5; r += 1.0; r *= 3.0; r /= 2.0; r %= 2.0; r **= 3.0; r = 0.5;",
         u"1.500000 1.000000 2.000000 6.000000 3.000000 1.000000 1.000000 0.500000"},
        {u"string s = \"ab\"; s += \"c\"; s = \"x\";", u"\"ab\" \"abc\" \"x\""},
        {u"bool b = true; b |= false; b &= false; b ^= true; b = false;", u"1 1 0 1 0"},
        {u"int i = 1; i /= 0;", u"runtime error: division by zero"},
        {u"1, \"s\"; 1, 2, 3; (1, 2) + 3; \"a\", 2.5;", u"\"s\" 3 5 2.500000"},
    );
}

// Every conversion, through an assignment to a variable of the target type.
TEST_F(ScriptOperators, Conversions)
{
    // Only numbers above zero become true, and a real as tiny as 1e-17 does not count. A real too
    // large for an int wraps: 2^32 + 5 gives 5. Text is read as far as it forms a number, and
    // gives 0 if it does not start with one.
    RUN_CASES(
        {u"bool b; b = 1e-17; b = -0.5; b = 2.0e-16;", u"0 0 1 1"},
        {u"bool b; b = -1; b = 0; b = 2;", u"0 0 0 1"},
        {u"int i; i = true; i = false;", u"0 1 0"},
        {u"int i; i = 2.9; i = -2.9; i = 4294967296.0 + 5.0; i = 1e300; i = 0.0 / 0.0;", u"0 2 -2 5 0 0"},
        {u"int i; i = \"-0x1F\"; i = \"12abc\"; i = \"abc\"; i = \"0X10\";", u"0 -31 12 0 16"},
        {u"real r; r = true; r = 3; r = -2147483647 - 1;", u"0.000000 1.000000 3.000000 -2147483648.000000"},
        {u"real r; r = \"1.5e2x\"; r = \"-2.5.3\"; r = \"x\";", u"0.000000 150.000000 -2.500000 0.000000"},
        {u"string s; s = true; s = -12; s = 2.5;", u"\"\" \"true\" \"-12\" \"2.500000\""},
        {u"bool b; b = \"true\";",
         u"error (line=1, column=20): 'operator = ( bool, const string )' : isn't defined or there is no aceptable conversion"},
    );
}

// Doubling a text in a few lines would otherwise eat the memory.
TEST_F(ScriptOperators, JoinedStringsHaveALimit)
{
    std::u16string text = u"string s = \"" + std::u16string(64, u'x') + u"\";";
    for (int i = 0; i < 10; ++i)
        text += u" s += s;";   // 64 * 2^10 = 65536 units, the most a string may have
    // A string of exactly the limit still passes; one more unit fails, with "+" as well as with
    // "+=".
    EXPECT_EQ(Run(text + u" 1;", kRunSilent), u"");
    EXPECT_EQ(Run(text + u" s + \"y\";", kRunSilent), u"runtime error: string too long");
    EXPECT_EQ(Run(text + u" s += \"y\";", kRunSilent), u"runtime error: string too long");
}

TEST_F(ScriptOperators, AssignmentGoesThroughTheVariablesOwnSet)
{
    x::H<IntVar> locked = new IntVar(4);
    locked->SetReadOnly();
    x::H<IntVar> counter = new IntVar(9);
    module.AddVariable(locked, u"locked", typeInt, 0);
    module.AddVariable(counter, u"counter", typeInt, 0);

    // Writing to a read-only variable raises no error; the expression yields the unchanged 4.
    EXPECT_EQ(Run(u"locked = 5; locked += 1; ++locked;"), u"4 4 4");
    EXPECT_EQ(locked->Get(), 4);

    // Clears the flag first, so that it tells only about the runs below. Assigning the value
    // already held does not set it.
    counter->TestAndClearChanged();
    EXPECT_EQ(Run(u"counter = 9;"), u"9");
    EXPECT_FALSE(counter->TestAndClearChanged());
    EXPECT_EQ(Run(u"counter = 3;"), u"3");
    EXPECT_TRUE(counter->TestAndClearChanged());
    EXPECT_FALSE(counter->TestAndClearChanged());

    for (const char16_t* text : {u"counter /= 0;", u"counter %= 0;"}) {
        SCOPED_TRACE(test::Narrow(text));
        EXPECT_EQ(Run(text), u"runtime error: division by zero");
        // The failed division leaves the variable as it was.
        EXPECT_EQ(counter->Get(), 3);
    }
}

TEST_F(ScriptOperators, OperandsWithoutAnOverload)
{
    // The column is one past the semicolon, as the operator is resolved after the next token has
    // been read. A literal is const, so "++" has nothing it may change.
    RUN_CASES(
        {u"true + true;", u"error (line=1, column=13): '+' : unable to resolve operator overload"},
        {u"\"a\" - \"b\";", u"error (line=1, column=11): '-' : unable to resolve operator overload"},
        {u"-true;", u"error (line=1, column=7): '-' : unable to resolve operator overload"},
        {u"++1;", u"error (line=1, column=5): 'operator ++ ( const int )' : isn't defined or there is no aceptable conversion"},
        {u"!\"x\";", u"error (line=1, column=6): 'operator ! ( const string )' : isn't defined or there is no aceptable conversion"},
    );
}

} // namespace
