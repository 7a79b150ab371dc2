#include "ScriptFixture.h"
#include "base/xMemoryStream.h"

#include <cstring>

namespace {

using namespace x::script;

class ScriptInterpreter : public test::ScriptFixture {
protected:
    // Replaces the module's byte code with the given bytes.
    void SetCode(std::initializer_list<uint8_t> bytes)
    {
        x::mStream& code = module.GetCode();
        code.position = 0;
        code.size = 0;
        for (uint8_t b : bytes)
            code << b;
    }

    std::u16string RunCode(uint32_t flags = 0)
    {
        Printed().clear();
        return test::ErrorOf([&] { module.Run(flags); });
    }

    Stack& stack() { return environment.GetInterpreter()->GetStack(); }
};

TEST_F(ScriptInterpreter, EmptyCodeRunsWithoutTouchingTheStack)
{
    stack().Push(new IntVar(4));
    EXPECT_EQ(RunCode(), u"(no error)");
    EXPECT_EQ(stack().Size(), 1u);
    EXPECT_TRUE(Printed().empty());
    stack().Truncate(0);
}

TEST_F(ScriptInterpreter, PrintingAndSilentRuns)
{
    EXPECT_EQ(Run(u"1 + 2;"), u"3");
    EXPECT_EQ(Run(u"1 + 2;", kRunSilent), u"");
    // A declaration leaves its variable on the stack: a printing run shows its value.
    EXPECT_EQ(Run(u"int a = 4;"), u"4");
    EXPECT_EQ(Run(u"string s;"), u"\"\"");
    // The last value pushed prints first.
    EXPECT_EQ(Run(u"1, 2; 3;"), u"2 3");
}

TEST_F(ScriptInterpreter, InvalidByteCodeNamesThePositionAfterTheInstruction)
{
    struct Case {
        std::initializer_list<uint8_t> code;
        const char16_t* prefix;
    } cases[] = {
        {{4}, u"runtime error (offset = 1): invalid byte-code ("},
        {{0, 0, 9}, u"runtime error (offset = 3): invalid byte-code ("},
        {{6, 0, 0}, u"runtime error (offset = 1): invalid byte-code ("},                            // operands cut short
        {{6, 0, 0, 0, 0, 99, 0, 0, 0}, u"runtime error (offset = 9): invalid byte-code ("},         // no such variable
        {{2, 7, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0}, u"runtime error (offset = 13): invalid byte-code ("},   // no module 7
        {{7, 0, 0, 0, 0, 0, 0, 0, 0}, u"runtime error (offset = 9): invalid byte-code ("},          // a void local
    };
    for (const Case& c : cases) {
        SetCode(c.code);
        const std::u16string error = RunCode();
        SCOPED_TRACE(test::Narrow(error));
        EXPECT_EQ(error.rfind(c.prefix, 0), 0u);
        EXPECT_EQ(error.back(), u')');
    }
}

TEST_F(ScriptInterpreter, HandWrittenCodeRuns)
{
    // PushConstant int 5, PushConstant int 2, CallOperator 0 "-" overload 1, EndStatement.
    SetCode({5, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0,
             5, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,
             2, 0, 0, 0, 0, 25, 0, 0, 0, 1, 0, 0, 0,
             8});
    EXPECT_EQ(RunCode(), u"(no error)");
    EXPECT_EQ(Joined(), u"3");
}

TEST_F(ScriptInterpreter, VariablesOfARunDisappearWithIt)
{
    module.AddVariable(new IntVar(1), u"kept", typeInt, 0);
    const size_t before = module.GetVariableCount();
    EXPECT_EQ(Run(u"int a = 1; { int b = 2; } int c = kept + a;", kRunSilent), u"");
    EXPECT_EQ(module.GetVariableCount(), before);
    EXPECT_EQ(Run(u"int a = 1; int d = a / 0;", kRunSilent), u"runtime error: division by zero");
    EXPECT_EQ(module.GetVariableCount(), before);
    EXPECT_EQ(module.FindName(u"a").kind, nameNone);
}

// What a failed statement had pushed is gone: a later run prints only its own values.
TEST_F(ScriptInterpreter, FailedRunLeavesNothingOnTheStack)
{
    EXPECT_EQ(Run(u"int a = 1; a, a + 7 / 0;"), u"runtime error: division by zero");
    EXPECT_EQ(stack().Size(), 0u);
    EXPECT_EQ(Run(u"2;"), u"2");
}

x::script::Module* gInner = nullptr;
std::u16string gInnerText;
std::u16string gInnerError;

// A native command that compiles and runs a text in gInner, as the console's command
// that runs a settings file does; it reports a failure of the inner run and goes on.
void RunInner(Stack&)
{
    try {
        gInner->Compile(gInnerText);
        gInner->Run(0);
    } catch (const x::Exception& e) {
        gInnerError = e.GetText();
    }
}

void RunInnerGiving(Stack& stack)
{
    RunInner(stack);
    stack.Push(new IntVar(100));
}

class ScriptNestedRun : public ScriptInterpreter {
protected:
    void SetUp() override
    {
        ScriptInterpreter::SetUp();
        ASSERT_TRUE(module.DeclareFunction(u"void RunInner();", &RunInner));
        ASSERT_TRUE(module.DeclareFunction(u"int RunInnerGiving();", &RunInnerGiving));
        gInnerError.clear();
    }
};

TEST_F(ScriptNestedRun, OuterScriptGoesOnAfterAnInnerRunOfItsOwnModule)
{
    gInner = &module;
    gInnerText = u"int inner = 3; inner * 2;";
    EXPECT_EQ(Run(u"int a = 5; RunInner(); a + 1; int b = 7;"), u"5 3 6 6 7");
    EXPECT_EQ(gInnerError, u"");
}

TEST_F(ScriptNestedRun, InnerRunKeepsToItsOwnPartOfTheStack)
{
    x::script::Module other(&environment);
    gInner = &other;
    gInnerText = u"10; 20;";
    // The outer statement has a and 1 on the stack while the inner run ends statements.
    EXPECT_EQ(Run(u"int a = 1; a + 1 + RunInnerGiving();"), u"1 10 20 102");
}

TEST_F(ScriptNestedRun, FailedInnerRunCaughtByTheNativeLeavesTheOuterRunGoing)
{
    gInner = &module;
    gInnerText = u"int z = 2; z, 1 / 0;";
    EXPECT_EQ(Run(u"int a = 5; a + RunInnerGiving();"), u"5 2 105");
    EXPECT_EQ(gInnerError, u"runtime error: division by zero");
    EXPECT_EQ(stack().Size(), 0u);
}

} // namespace
