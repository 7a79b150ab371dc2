/*
 * Holds the bodies of the script's built-in operators and type conversions, and the table that
 * says which operand types each one serves. Small plain functions do the arithmetic, comparing and
 * converting; body templates wrap them to take operands from the stack and put the result back,
 * while a few bodies work on the stack directly. The system module reads the table when it is
 * constructed and enters each row as an overload. Integer division by zero and overlong strings
 * throw out of the body.
 */
#include "script/xScriptOperators.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xStr.h"
#include "script/xScriptBodies.h"
#include "script/xScriptLexer.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace x::script {

void ScriptRuntimeError(const std::u16string& text) { throw Exception(text, 0, true); }

namespace {

using namespace bodies;

// The assignment forms compute first, so a failing body leaves the variable as it was,
// then go through the variable's own Set and leave the variable as the result.
template <class Operand, auto F>
void AssignBody(Stack& stack)
{
    // The right operand was pushed last and so comes off first. For x -= 3 with x at 10 this gives
    // SubInt(10, 3) = 7; with the two pops swapped the 3 would be taken for the variable.
    H<Var> right = stack.Pop();
    H<Var> left = stack.Pop();
    Operand& variable = As<Operand>(left);
    // F returns by value before Set runs, so x += x reads both sides from the old value: 4 becomes
    // 8. For x /= 0 on integers DivInt throws here and Set is not reached.
    variable.Set(F(variable.Get(), As<Operand>(right).Get()));
    stack.Push(std::move(left));
}

// Integers wrap around in 32 bits; the arithmetic runs unsigned so that it is defined.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }
// 2147483647 + 1 is 2147483648 as unsigned and reads back as -2147483648.
int32_t AddInt(const int32_t& a, const int32_t& b) { return Wrap(uint32_t(a) + uint32_t(b)); }
int32_t SubInt(const int32_t& a, const int32_t& b) { return Wrap(uint32_t(a) - uint32_t(b)); }
int32_t MulInt(const int32_t& a, const int32_t& b) { return Wrap(uint32_t(a) * uint32_t(b)); }
// The smallest integer is its own negative: 0 - 2147483648 modulo 2^32 is 2147483648 again. DivInt
// relies on this.
int32_t NegInt(const int32_t& a) { return Wrap(0u - uint32_t(a)); }

int32_t DivInt(const int32_t& a, const int32_t& b)
{
    if (b == 0)
        ScriptRuntimeError(u"runtime error: division by zero");
    // -2147483648 / -1 has no 32-bit result, so the plain division would be undefined; for every
    // other a negation gives the same quotient.
    if (b == -1)
        return NegInt(a);   // the smallest integer divided by -1 wraps to itself
    // Rounds toward zero: -7 / 2 is -3.
    return a / b;
}

int32_t ModInt(const int32_t& a, const int32_t& b)
{
    if (b == 0)
        ScriptRuntimeError(u"runtime error: division by zero");
    // Dividing by -1 leaves no remainder for any a. The shortcut is needed for the smallest
    // integer, where C++ leaves a % -1 undefined because the quotient overflows.
    if (b == -1)
        return 0;
    // The remainder takes the sign of a, matching the truncating division: -7 % 3 is -1, and -2 *
    // 3 + -1 gives back -7.
    return a % b;
}

// Serves both ++ and --. The operand itself goes back on the stack after the change, so the result
// reads as the new value: at 5, ++ leaves 6.
template <int32_t Step>
void StepBody(Stack& stack)
{
    H<Var> operand = stack.Pop();
    IntVar& variable = As<IntVar>(operand);
    // A step of -1 is 4294967295 as unsigned, and adding that modulo 2^32 subtracts one: 5 gives
    // 4.
    variable.Set(AddInt(variable.Get(), Step));
    stack.Push(std::move(operand));
}

double AddReal(const double& a, const double& b) { return a + b; }
double SubReal(const double& a, const double& b) { return a - b; }
double MulReal(const double& a, const double& b) { return a * b; }
// No test for zero as in DivInt: with IEEE doubles 1.0 / 0.0 is infinity and 0.0 / 0.0 is NaN, and
// nothing is thrown.
double DivReal(const double& a, const double& b) { return a / b; }
double ModReal(const double& a, const double& b) { return std::fmod(a, b); }
double PowReal(const double& a, const double& b) { return std::pow(a, b); }
double NegReal(const double& a) { return -a; }

std::u16string AddString(const std::u16string& a, const std::u16string& b)
{
    // Tested before joining, so the oversized text is never built. Sizes count UTF-16 units; a sum
    // of exactly 65536 passes, 65537 throws. For += the throw comes before Set, so the variable
    // keeps its text.
    if (a.size() + b.size() > kMaxStringLength)
        ScriptRuntimeError(u"runtime error: string too long");
    return a + b;
}

// Both operands are already values on the stack when the body runs, so the short circuit of || and
// && skips no evaluation in the script.
bool OrBool(const bool& a, const bool& b) { return a || b; }
bool AndBool(const bool& a, const bool& b) { return a && b; }
bool XorBool(const bool& a, const bool& b) { return a != b; }
bool NotBool(const bool& a) { return !a; }

// Exact, with no tolerance for reals: 0.1 + 0.2 does not equal 0.3.
template <class T> bool Equal(const T& a, const T& b) { return a == b; }
template <class T> bool NotEqual(const T& a, const T& b) { return !(a == b); }
// With NaN on either side all four order tests give false, so a >= b is not the same as !(a < b).
// Strings order by UTF-16 unit value, not as numbers: "10" comes before "9".
template <class T> bool LessEqual(const T& a, const T& b) { return a <= b; }
template <class T> bool GreaterEqual(const T& a, const T& b) { return a >= b; }
template <class T> bool Less(const T& a, const T& b) { return a < b; }
template <class T> bool Greater(const T& a, const T& b) { return a > b; }
// Lets plain assignment share AssignBody: the old value is passed in and ignored, and the new one
// comes back for Set.
template <class T> T Right(const T&, const T& b) { return b; }

// Nothing to do: the operand stays on the stack as the result.
void KeepBody(Stack&) {}

// The one overload of ",", used for operands of every type: the right one is the result.
void CommaBody(Stack& stack)
{
    H<Var> right = stack.Pop();
    // The left operand lies below the right one and is dropped unread. Nothing here depends on a
    // type, so the table needs just one row for it.
    stack.Pop();
    stack.Push(std::move(right));
}

// Values within 1e-16 of zero count as false, so a tiny rounding remainder does not read as true.
// NaN fails the comparison and is false too; -0.5 is true.
bool RealToBool(const double& v) { return std::fabs(v) > 1e-16; }
bool IntToBool(const int32_t& v) { return v > 0; }
int32_t BoolToInt(const bool& v) { return v ? 1 : 0; }

// Truncated toward zero and cut to its low 32 bits; a value beyond the 64-bit range,
// or NaN, has no integer and gives 0.
int32_t RealToInt(const double& v)
{
    const double t = std::trunc(v);
    // A negated range test, because NaN fails every comparison and so lands here too. 2^63 is shut
    // out since it does not fit int64_t and the cast would be undefined. -2^63 would fit, but its
    // low 32 bits are 0, so the result is the same.
    if (!(t > -9223372036854775808.0 && t < 9223372036854775808.0))
        return 0;
    // Goes through 64 bits, since casting a double straight to a type it does not fit is
    // undefined. 3000000000.0 gives -1294967296, 4294967301.0 gives 5, and -1.9 gives -1.
    return Wrap(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t))));
}

int32_t StringToInt(const std::u16string& v) { return ToInt(v); }
double BoolToReal(const bool& v) { return v ? 1.0 : 0.0; }
double IntToReal(const int32_t& v) { return v; }
double StringToReal(const std::u16string& v) { return ToDouble(v.c_str()); }
std::u16string BoolToString(const bool& v) { return v ? u"true" : u"false"; }
std::u16string IntToString(const int32_t& v) { return FormatString(u"%d", v); }
std::u16string RealToString(const double& v) { return FormatString(u"%lf", v); }

// Negative because SystemModule tests second >= 0, where 0 counts as a type id.
constexpr int32_t kNone = -1;

// A row's types must agree with the template arguments of its body: all bodies share one function
// type, so a mismatch between the two would still compile. The op must stay below kOperatorCount,
// because it indexes the operator table. Operand types without a row have no exact overload: opPow
// knows reals only, ++ and -- integers only.
constexpr BuiltinOperator kOperators[] = {
//    op               result      first       second      var    body
    { opConversion,    typeBool,   typeReal,   kNone,      false, &UnaryBody<BoolVar, RealVar, &RealToBool> },
    { opConversion,    typeBool,   typeInt,    kNone,      false, &UnaryBody<BoolVar, IntVar, &IntToBool> },
    { opConversion,    typeInt,    typeBool,   kNone,      false, &UnaryBody<IntVar, BoolVar, &BoolToInt> },
    { opConversion,    typeInt,    typeReal,   kNone,      false, &UnaryBody<IntVar, RealVar, &RealToInt> },
    { opConversion,    typeInt,    typeString, kNone,      false, &UnaryBody<IntVar, StringVar, &StringToInt> },
    { opConversion,    typeReal,   typeBool,   kNone,      false, &UnaryBody<RealVar, BoolVar, &BoolToReal> },
    { opConversion,    typeReal,   typeInt,    kNone,      false, &UnaryBody<RealVar, IntVar, &IntToReal> },
    { opConversion,    typeReal,   typeString, kNone,      false, &UnaryBody<RealVar, StringVar, &StringToReal> },
    { opConversion,    typeString, typeBool,   kNone,      false, &UnaryBody<StringVar, BoolVar, &BoolToString> },
    { opConversion,    typeString, typeInt,    kNone,      false, &UnaryBody<StringVar, IntVar, &IntToString> },
    { opConversion,    typeString, typeReal,   kNone,      false, &UnaryBody<StringVar, RealVar, &RealToString> },

    { opIncrement,     typeInt,    typeInt,    kNone,      true,  &StepBody<1> },
    { opDecrement,     typeInt,    typeInt,    kNone,      true,  &StepBody<-1> },
    { opPlus,          typeReal,   typeReal,   kNone,      false, &KeepBody },
    { opPlus,          typeInt,    typeInt,    kNone,      false, &KeepBody },
    { opMinus,         typeReal,   typeReal,   kNone,      false, &UnaryBody<RealVar, RealVar, &NegReal> },
    { opMinus,         typeInt,    typeInt,    kNone,      false, &UnaryBody<IntVar, IntVar, &NegInt> },
    { opNot,           typeBool,   typeBool,   kNone,      false, &UnaryBody<BoolVar, BoolVar, &NotBool> },

    { opEqual,         typeBool,   typeBool,   typeBool,   false, &BinaryBody<BoolVar, BoolVar, &Equal<bool>> },
    { opEqual,         typeBool,   typeReal,   typeReal,   false, &BinaryBody<BoolVar, RealVar, &Equal<double>> },
    { opEqual,         typeBool,   typeInt,    typeInt,    false, &BinaryBody<BoolVar, IntVar, &Equal<int32_t>> },
    { opEqual,         typeBool,   typeString, typeString, false, &BinaryBody<BoolVar, StringVar, &Equal<std::u16string>> },
    { opNotEqual,      typeBool,   typeBool,   typeBool,   false, &BinaryBody<BoolVar, BoolVar, &NotEqual<bool>> },
    { opNotEqual,      typeBool,   typeReal,   typeReal,   false, &BinaryBody<BoolVar, RealVar, &NotEqual<double>> },
    { opNotEqual,      typeBool,   typeInt,    typeInt,    false, &BinaryBody<BoolVar, IntVar, &NotEqual<int32_t>> },
    { opNotEqual,      typeBool,   typeString, typeString, false, &BinaryBody<BoolVar, StringVar, &NotEqual<std::u16string>> },
    { opLessEqual,     typeBool,   typeReal,   typeReal,   false, &BinaryBody<BoolVar, RealVar, &LessEqual<double>> },
    { opLessEqual,     typeBool,   typeInt,    typeInt,    false, &BinaryBody<BoolVar, IntVar, &LessEqual<int32_t>> },
    { opLessEqual,     typeBool,   typeString, typeString, false, &BinaryBody<BoolVar, StringVar, &LessEqual<std::u16string>> },
    { opGreaterEqual,  typeBool,   typeReal,   typeReal,   false, &BinaryBody<BoolVar, RealVar, &GreaterEqual<double>> },
    { opGreaterEqual,  typeBool,   typeInt,    typeInt,    false, &BinaryBody<BoolVar, IntVar, &GreaterEqual<int32_t>> },
    { opGreaterEqual,  typeBool,   typeString, typeString, false, &BinaryBody<BoolVar, StringVar, &GreaterEqual<std::u16string>> },
    { opLess,          typeBool,   typeReal,   typeReal,   false, &BinaryBody<BoolVar, RealVar, &Less<double>> },
    { opLess,          typeBool,   typeInt,    typeInt,    false, &BinaryBody<BoolVar, IntVar, &Less<int32_t>> },
    { opLess,          typeBool,   typeString, typeString, false, &BinaryBody<BoolVar, StringVar, &Less<std::u16string>> },
    { opGreater,       typeBool,   typeReal,   typeReal,   false, &BinaryBody<BoolVar, RealVar, &Greater<double>> },
    { opGreater,       typeBool,   typeInt,    typeInt,    false, &BinaryBody<BoolVar, IntVar, &Greater<int32_t>> },
    { opGreater,       typeBool,   typeString, typeString, false, &BinaryBody<BoolVar, StringVar, &Greater<std::u16string>> },

    { opAssign,        typeReal,   typeReal,   typeReal,   true,  &AssignBody<RealVar, &Right<double>> },
    { opAssign,        typeInt,    typeInt,    typeInt,    true,  &AssignBody<IntVar, &Right<int32_t>> },
    { opAssign,        typeBool,   typeBool,   typeBool,   true,  &AssignBody<BoolVar, &Right<bool>> },
    { opAssign,        typeString, typeString, typeString, true,  &AssignBody<StringVar, &Right<std::u16string>> },
    { opSubAssign,     typeReal,   typeReal,   typeReal,   true,  &AssignBody<RealVar, &SubReal> },
    { opSubAssign,     typeInt,    typeInt,    typeInt,    true,  &AssignBody<IntVar, &SubInt> },
    { opAddAssign,     typeReal,   typeReal,   typeReal,   true,  &AssignBody<RealVar, &AddReal> },
    { opAddAssign,     typeInt,    typeInt,    typeInt,    true,  &AssignBody<IntVar, &AddInt> },
    { opAddAssign,     typeString, typeString, typeString, true,  &AssignBody<StringVar, &AddString> },
    { opMulAssign,     typeReal,   typeReal,   typeReal,   true,  &AssignBody<RealVar, &MulReal> },
    { opMulAssign,     typeInt,    typeInt,    typeInt,    true,  &AssignBody<IntVar, &MulInt> },
    { opDivAssign,     typeReal,   typeReal,   typeReal,   true,  &AssignBody<RealVar, &DivReal> },
    { opDivAssign,     typeInt,    typeInt,    typeInt,    true,  &AssignBody<IntVar, &DivInt> },
    { opModAssign,     typeReal,   typeReal,   typeReal,   true,  &AssignBody<RealVar, &ModReal> },
    { opModAssign,     typeInt,    typeInt,    typeInt,    true,  &AssignBody<IntVar, &ModInt> },
    { opOrAssign,      typeBool,   typeBool,   typeBool,   true,  &AssignBody<BoolVar, &OrBool> },
    { opAndAssign,     typeBool,   typeBool,   typeBool,   true,  &AssignBody<BoolVar, &AndBool> },
    { opXorAssign,     typeBool,   typeBool,   typeBool,   true,  &AssignBody<BoolVar, &XorBool> },
    { opPowAssign,     typeReal,   typeReal,   typeReal,   true,  &AssignBody<RealVar, &PowReal> },

    { opAdd,           typeReal,   typeReal,   typeReal,   false, &BinaryBody<RealVar, RealVar, &AddReal> },
    { opAdd,           typeInt,    typeInt,    typeInt,    false, &BinaryBody<IntVar, IntVar, &AddInt> },
    { opAdd,           typeString, typeString, typeString, false, &BinaryBody<StringVar, StringVar, &AddString> },
    { opSub,           typeReal,   typeReal,   typeReal,   false, &BinaryBody<RealVar, RealVar, &SubReal> },
    { opSub,           typeInt,    typeInt,    typeInt,    false, &BinaryBody<IntVar, IntVar, &SubInt> },
    { opMul,           typeReal,   typeReal,   typeReal,   false, &BinaryBody<RealVar, RealVar, &MulReal> },
    { opMul,           typeInt,    typeInt,    typeInt,    false, &BinaryBody<IntVar, IntVar, &MulInt> },
    { opDiv,           typeReal,   typeReal,   typeReal,   false, &BinaryBody<RealVar, RealVar, &DivReal> },
    { opDiv,           typeInt,    typeInt,    typeInt,    false, &BinaryBody<IntVar, IntVar, &DivInt> },
    { opMod,           typeReal,   typeReal,   typeReal,   false, &BinaryBody<RealVar, RealVar, &ModReal> },
    { opMod,           typeInt,    typeInt,    typeInt,    false, &BinaryBody<IntVar, IntVar, &ModInt> },
    { opOr,            typeBool,   typeBool,   typeBool,   false, &BinaryBody<BoolVar, BoolVar, &OrBool> },
    { opAnd,           typeBool,   typeBool,   typeBool,   false, &BinaryBody<BoolVar, BoolVar, &AndBool> },
    { opXor,           typeBool,   typeBool,   typeBool,   false, &BinaryBody<BoolVar, BoolVar, &XorBool> },
    { opPow,           typeReal,   typeReal,   typeReal,   false, &BinaryBody<RealVar, RealVar, &PowReal> },
    { opComma,         typeReal,   typeReal,   typeReal,   false, &CommaBody },
};

} // namespace

// A view of the static table, valid for the whole program; nothing is copied.
std::span<const BuiltinOperator> BuiltinOperators() { return kOperators; }

} // namespace x::script
