/*
 * Supplies the bodies of the language's built-in functions and the table that describes them to
 * the system module. The plain functions compute on C++ values; UnaryBody and BinaryBody wrap them
 * into the NativeFunction form that works on the value stack, while Random handles the stack
 * itself. BuiltinFunctions hands out the finished table. The value classes in a row's body must
 * agree with the type ids beside it, because nothing here compares the two.
 */
#include "script/xScriptFunctions.h"

#include "base/xRand.h"
#include "script/xScriptBodies.h"
#include "script/xScriptOperators.h"

#include <cmath>

namespace x::script {

namespace {

using namespace bodies;

// Computed in extended precision and stored as double, as the language always has.
using Wide = long double;

int32_t MinInt(const int32_t& a, const int32_t& b) { return a < b ? a : b; }
int32_t MaxInt(const int32_t& a, const int32_t& b) { return a > b ? a : b; }
// A comparison with NaN is false, so the second argument comes back: min(NaN, 1) is 1, but min(1,
// NaN) is NaN. MaxReal follows the same rule.
double MinReal(const double& a, const double& b) { return a < b ? a : b; }
double MaxReal(const double& a, const double& b) { return a > b ? a : b; }
// The smallest integer has no positive twin and stays itself.
int32_t AbsInt(const int32_t& a) { return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a; }
double AbsReal(const double& a) { return std::fabs(a); }

double Sin(const double& a) { return static_cast<double>(std::sin(Wide(a))); }
double Cos(const double& a) { return static_cast<double>(std::cos(Wide(a))); }
// The quotient is formed in Wide and narrowed once, so sine and cosine are not rounded to double
// beforehand.
double Tg(const double& a) { return static_cast<double>(std::sin(Wide(a)) / std::cos(Wide(a))); }
double Ctg(const double& a) { return static_cast<double>(std::cos(Wide(a)) / std::sin(Wide(a))); }

double ArcSin(const double& a)
{
    // NaN fails both comparisons and goes on to asin, which answers NaN.
    if (a < -1 || a > 1)
        ScriptRuntimeError(u"runtime error : arcsin() - invalid argument");
    return static_cast<double>(std::asin(Wide(a)));
}

double ArcCos(const double& a)
{
    if (a < -1 || a > 1)
        ScriptRuntimeError(u"runtime error : arccos() - invalid argument");
    return static_cast<double>(std::acos(Wide(a)));
}

double ArcTg(const double& a) { return static_cast<double>(std::atan(Wide(a))); }
// Going through the reciprocal puts results between -pi/2 and pi/2: arcctg(-1) is -pi/4, not
// 3pi/4.
double ArcCtg(const double& a) { return static_cast<double>(std::atan(1 / Wide(a))); }
double Sh(const double& a) { return static_cast<double>(std::sinh(Wide(a))); }
double Ch(const double& a) { return static_cast<double>(std::cosh(Wide(a))); }
double Th(const double& a) { return static_cast<double>(std::tanh(Wide(a))); }
double Cth(const double& a) { return static_cast<double>(1 / std::tanh(Wide(a))); }
double Ln(const double& a) { return static_cast<double>(std::log(Wide(a))); }
double Lg(const double& a) { return static_cast<double>(std::log10(Wide(a))); }
// The second argument is the base: log(8, 2) is ln 8 / ln 2 = 3.
double Log(const double& a, const double& b) { return static_cast<double>(std::log(Wide(a)) / std::log(Wide(b))); }
double Sqrt(const double& a) { return static_cast<double>(std::sqrt(Wide(a))); }

// With no operand to take, neither body template fits, so the result is wrapped and pushed here.
void Random(Stack& stack) { stack.Push(H<Var>(new IntVar(Rand::Shared().Next()))); }

// Wraps a function of one real into a stack body; F is a template argument, so each function gets
// its own instantiation and needs no state.
template <auto F>
constexpr NativeFunction kReal1 = &UnaryBody<RealVar, RealVar, F>;

// Rows that share a name are overloads of one function, numbered in row order, so moving a row
// changes which overload is considered first. The count tells how many of the two parameter slots
// are in use.
constexpr BuiltinFunction kFunctions[] = {
//    name        result    count  parameters            body
    { u"min",     typeInt,  2,     {typeInt, typeInt},   &BinaryBody<IntVar, IntVar, &MinInt> },
    { u"min",     typeReal, 2,     {typeReal, typeReal}, &BinaryBody<RealVar, RealVar, &MinReal> },
    { u"max",     typeInt,  2,     {typeInt, typeInt},   &BinaryBody<IntVar, IntVar, &MaxInt> },
    { u"max",     typeReal, 2,     {typeReal, typeReal}, &BinaryBody<RealVar, RealVar, &MaxReal> },
    { u"abs",     typeInt,  1,     {typeInt},            &UnaryBody<IntVar, IntVar, &AbsInt> },
    { u"abs",     typeReal, 1,     {typeReal},           kReal1<&AbsReal> },
    { u"sin",     typeReal, 1,     {typeReal},           kReal1<&Sin> },
    { u"cos",     typeReal, 1,     {typeReal},           kReal1<&Cos> },
    { u"tg",      typeReal, 1,     {typeReal},           kReal1<&Tg> },
    { u"ctg",     typeReal, 1,     {typeReal},           kReal1<&Ctg> },
    { u"arcsin",  typeReal, 1,     {typeReal},           kReal1<&ArcSin> },
    { u"arccos",  typeReal, 1,     {typeReal},           kReal1<&ArcCos> },
    { u"arctg",   typeReal, 1,     {typeReal},           kReal1<&ArcTg> },
    { u"arcctg",  typeReal, 1,     {typeReal},           kReal1<&ArcCtg> },
    { u"sh",      typeReal, 1,     {typeReal},           kReal1<&Sh> },
    { u"ch",      typeReal, 1,     {typeReal},           kReal1<&Ch> },
    { u"th",      typeReal, 1,     {typeReal},           kReal1<&Th> },
    { u"cth",     typeReal, 1,     {typeReal},           kReal1<&Cth> },
    { u"ln",      typeReal, 1,     {typeReal},           kReal1<&Ln> },
    { u"lg",      typeReal, 1,     {typeReal},           kReal1<&Lg> },
    { u"log",     typeReal, 2,     {typeReal, typeReal}, &BinaryBody<RealVar, RealVar, &Log> },
    { u"sqrt",    typeReal, 1,     {typeReal},           kReal1<&Sqrt> },
    { u"random",  typeInt,  0,     {},                   &Random },
};

} // namespace

// The table has static storage, so the span stays valid for the whole program.
std::span<const BuiltinFunction> BuiltinFunctions() { return kFunctions; }

} // namespace x::script
