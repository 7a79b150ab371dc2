/*
 * Runs short scripts through the fixture's environment and compares the text they print or the
 * error they report. Beside that it reads the system module's tables directly for the constants,
 * types and overload counts, which printed text alone would not show. Random draws depend on the
 * shared generator outside the script, so that test seeds it first.
 */
#include "ScriptFixture.h"
#include "base/xRand.h"
#include "base/xStr.h"
#include "script/xScriptSystemModule.h"

#include <bit>

namespace {

using namespace x::script;

class ScriptSystem : public test::ScriptFixture {};

TEST_F(ScriptSystem, ConstantsAreSinglePrecisionValues)
{
    const SystemModule& system = *environment.GetSystemModule();
    const NameEntry pi = system.FindName(u"pi");
    const NameEntry e = system.FindName(u"e");
    ASSERT_EQ(pi.kind, nameVariable);
    const VariableEntry& piEntry = *system.GetVariable(0, pi.index);
    EXPECT_EQ(piEntry.isConst, 1);
    EXPECT_EQ(piEntry.typeIndex, typeReal);
    // The cast is unchecked and relies on the entry holding a real, which the type check above is
    // there to show.
    const double piValue = static_cast<RealVar&>(*piEntry.value).Get();
    const double eValue = static_cast<RealVar&>(*system.GetVariable(0, e.index)->value).Get();
    // The low 29 bits are zero because the value is a float widened to double.
    EXPECT_EQ(std::bit_cast<uint64_t>(piValue), 0x400921FB60000000u);
    EXPECT_EQ(std::bit_cast<uint64_t>(eValue), 0x4005BF0A80000000u);
    EXPECT_EQ(Run(u"pi; e;"), u"3.141593 2.718282");
    // Float pi lies about 8.742278e-8 above the double literal, so the factor of 1e8 lifts the
    // difference into the six printed decimals.
    EXPECT_EQ(Run(u"(pi - 3.141592653589793) * 100000000.0;"), u"8.742278");
    EXPECT_EQ(Run(u"pi = 3;"),
              u"error (line=1, column=8): 'operator = ( const real, const int )' : isn't defined or there is no aceptable conversion");
}

TEST_F(ScriptSystem, FunctionsGiveTheirValues)
{
    // Ints print plain and reals with six decimals, so the text also shows which overload ran. The
    // lowest int is written as a subtraction because 2147483648 is above the int range, and its
    // abs stays negative for the same reason. log takes its base second: log(8, 2) is 3, log(2, 8)
    // a third.
    struct Case { const char16_t* text; const char16_t* printed; } cases[] = {
        {u"min(3, -2); min(2.5, 1.5); max(3, -2); max(2.5, 1.5);", u"-2 1.500000 3 2.500000"},
        {u"abs(-5); abs(-5.5); abs(-2147483647 - 1);", u"5 5.500000 -2147483648"},
        {u"sin(pi / 2.0); cos(0.0); tg(0.5); ctg(0.5);", u"1.000000 1.000000 0.546302 1.830488"},
        {u"arcsin(1.0); arccos(-1.0); arctg(1.0); arcctg(0.0); arcctg(1.0);",
         u"1.570796 3.141593 0.785398 1.570796 0.785398"},
        {u"sh(1.0); ch(1.0); th(1.0); cth(1.0);", u"1.175201 1.543081 0.761594 1.313035"},
        {u"ln(e); lg(1000.0); log(8.0, 2.0); log(2.0, 8.0); sqrt(2.25);",
         u"1.000000 3.000000 3.000000 0.333333 1.500000"},
        {u"ln(0.0); 1.0 / 0.0;", u"-inf inf"},
        {u"arcsin(1.5);", u"runtime error : arcsin() - invalid argument"},
        {u"arccos(-1.0001);", u"runtime error : arccos() - invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        EXPECT_EQ(Run(c.text), c.printed);
    }
    // The sign printed with a NaN varies between C libraries, so only the word is looked for.
    const std::u16string nan = Run(u"sqrt(-1.0);");
    EXPECT_NE(nan.find(u"nan"), std::u16string::npos) << test::Narrow(nan);
}

TEST_F(ScriptSystem, RandomDrawsFromTheSharedGenerator)
{
    x::Rand::Shared().Seed(1);
    EXPECT_EQ(Run(u"random(); random(); random();"), u"41 18467 6334");
    // These draws go on from the seeded state; both ends of the range are allowed values.
    for (int i = 0; i < 200; ++i) {
        const int32_t value = x::ToInt(Run(u"random();"));
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

TEST_F(ScriptSystem, TypesFunctionsAndOperatorsAreInPlace)
{
    const SystemModule& system = *environment.GetSystemModule();
    EXPECT_EQ(system.GetTypeCount(), 5u);
    EXPECT_EQ(system.GetType(0, typeVoid)->factory, nullptr);
    EXPECT_NE(system.GetType(0, typeString)->factory, nullptr);
    EXPECT_EQ(system.GetFunctionCount(), 20u);
    const NameEntry min = system.FindName(u"min");
    EXPECT_EQ(system.GetFunction(0, min.index)->overloads.size(), 2u);
    EXPECT_EQ(system.GetOperator(opComma).overloads.size(), 1u);
    EXPECT_EQ(system.GetOperator(opConversion).overloads.size(), 11u);
    EXPECT_EQ(system.GetOperator(0).overloads.size(), 0u);
    EXPECT_EQ(system.GetOperator(7).overloads.size(), 0u);
    // Every module sees the system module's types.
    Module other(&environment);
    EXPECT_EQ(other.FindType(u"int").moduleId, 0);
    EXPECT_EQ(other.FindType(u"int").typeIndex, typeInt);
}

} // namespace
