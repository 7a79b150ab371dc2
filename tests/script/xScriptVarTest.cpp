/*
 * Exercises the script variables and the built-in operator bodies directly, without parsing a
 * script. Printed text arrives through the global PrintFunc, which the fixture points at a
 * collector for the length of each test. Operator bodies are looked up in the built-in table and
 * run on a stack prepared by hand.
 */
#include "ScriptTestUtil.h"
#include "base/xMemoryStream.h"
#include "script/xScriptFunctions.h"
#include "script/xScriptOperators.h"
#include "script/xScriptVar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace x::script;

std::u16string gPrinted;
void Collect(const std::u16string& text) { gPrinted += text; }

class ScriptVar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is global to the process, so the old one is kept and put back in TearDown;
        // otherwise later tests would print into this buffer.
        saved_ = PrintFunc;
        PrintFunc = &Collect;
        gPrinted.clear();
    }
    void TearDown() override { PrintFunc = saved_; }

    PrintFunction saved_ = nullptr;
};

TEST_F(ScriptVar, PrintedForms)
{
    x::H<Var> values[] = {new IntVar(-12), new BoolVar(true), new BoolVar(false), new RealVar(2.5),
                          new StringVar(u"a\"b")};
    for (const x::H<Var>& v : values) {
        v->Print();
        gPrinted += u'|';
    }
    // Bools print as 1 and 0, and a string gets surrounding quotes while the quote inside it stays
    // unescaped.
    EXPECT_EQ(gPrinted, u"-12|1|0|2.500000|\"a\"b\"|");
}

TEST_F(ScriptVar, ChangedFlagFollowsRealChangesOnly)
{
    IntVar v;
    EXPECT_TRUE(v.TestAndClearChanged());   // new values start changed
    EXPECT_FALSE(v.TestAndClearChanged());
    v.Set(0);                               // the value it already holds
    EXPECT_FALSE(v.TestAndClearChanged());
    v.Set(3);
    EXPECT_TRUE(v.TestAndClearChanged());
    EXPECT_FALSE(v.TestAndClearChanged());

    StringVar s(u"x");
    // A new value starts changed, so the flag is cleared before the Set under test.
    s.TestAndClearChanged();
    s.Set(u"x");
    EXPECT_FALSE(s.TestAndClearChanged());
    s.Set(u"y");
    EXPECT_TRUE(s.TestAndClearChanged());
}

TEST_F(ScriptVar, ReadOnlyValueIgnoresSet)
{
    RealVar v(1.5);
    v.SetReadOnly();
    EXPECT_TRUE(v.IsReadOnly());
    v.TestAndClearChanged();
    v.Set(7);
    EXPECT_EQ(v.Get(), 1.5);
    EXPECT_FALSE(v.TestAndClearChanged());
    v.ClearReadOnly();
    v.Set(7);
    EXPECT_EQ(v.Get(), 7.0);
}

TEST_F(ScriptVar, ReadFromTakesTheRawStreamForms)
{
    x::mStream stream;
    stream << int32_t(-5) << true << 0.25;
    stream.WriteString(u"txt");
    // Reading starts at the stream's position, so it is rewound first; the reads below must then
    // follow the order of the writes.
    stream.position = 0;
    IntVar i;
    BoolVar b;
    RealVar r;
    StringVar s;
    i.ReadFrom(stream);
    b.ReadFrom(stream);
    r.ReadFrom(stream);
    s.ReadFrom(stream);
    EXPECT_EQ(i.Get(), -5);
    EXPECT_TRUE(b.Get());
    EXPECT_EQ(r.Get(), 0.25);
    EXPECT_EQ(s.Get(), u"txt");
}

// Finds the first table row with this operator, result type and first operand type. The second
// operand's type is not compared, and null comes back when no row fits.
NativeFunction Body(int32_t op, TypeId result, TypeId first)
{
    for (const BuiltinOperator& o : BuiltinOperators())
        if (o.op == op && o.result == result && o.first == first)
            return o.body;
    return nullptr;
}

// The assignment forms check before they set: a failing body leaves the variable alone
// and pushes nothing.
TEST_F(ScriptVar, IntegerDivisionByZeroLeavesVariableAndStack)
{
    for (int32_t op : {opDivAssign, opModAssign, opDiv, opMod}) {
        SCOPED_TRACE(op);
        Stack stack;
        x::H<IntVar> variable = new IntVar(9);
        // The left operand goes in first and the divisor on top. The local handle shares the
        // variable with the stack, so its value can still be read after the body has popped it.
        stack.Push(variable);
        stack.Push(new IntVar(0));
        EXPECT_EQ(test::ErrorOf([&] { Body(op, typeInt, typeInt)(stack); }),
                  u"runtime error: division by zero");
        EXPECT_EQ(variable->Get(), 9);
        EXPECT_TRUE(stack.Empty());
    }
}

TEST_F(ScriptVar, TableCountsAndCommaOverload)
{
    int conversions = 0, commas = 0;
    for (const BuiltinOperator& o : BuiltinOperators()) {
        conversions += o.op == opConversion;
        commas += o.op == opComma;
        EXPECT_NE(o.op, 0);
        EXPECT_NE(o.op, 7);
    }
    EXPECT_EQ(conversions, 11);
    EXPECT_EQ(commas, 1);
    // This counts rows, one for each overload, so it is higher than the 20 function names the
    // system module reports: min alone takes two.
    EXPECT_EQ(BuiltinFunctions().size(), 23u);
}

} // namespace
