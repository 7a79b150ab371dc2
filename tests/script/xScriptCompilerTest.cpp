/*
 * Compiles short scripts and checks the byte code, the error texts with their positions, and the
 * printed results. Code lists the instructions of a compiled text; Run and ExpectRuns execute a
 * text and compare what it prints or the error it gives. Variables declared by a script last for
 * that run, whereas functions and variables added to the module by a test stay for all its rows.
 * Types, operators and built-in functions come from the system module, number 0; the module under
 * test is number 1.
 */
#include "ScriptFixture.h"
#include "base/xFormat.h"
#include "base/xMemoryStream.h"
#include "script/xScriptSystemModule.h"

namespace {

using namespace x::script;

// Adds a byte code lister to the script fixture, so that a test can compare instructions as text.
class ScriptCompiler : public test::ScriptFixture {
protected:
    // The module's byte code, one instruction a line: the opcode's name and operands;
    // a constant shows its value.
    std::u16string Code(const std::u16string& text)
    {
        module.Compile(text);
        x::mStream& code = module.GetCode();
        // The list has to start with the first instruction, wherever writing left the stream.
        code.position = 0;
        std::u16string out;
        // Reads the next 32-bit operand and moves the stream on, so calls must follow the order in
        // which the operands were written.
        auto operand = [&] {
            int32_t v = 0;
            code >> v;
            return v;
        };
        // An instruction is one opcode byte followed by its operands. Each case must read exactly
        // the operands of its opcode, or the next byte taken as an opcode would be wrong.
        while (code.position < code.size) {
            uint8_t op = 0;
            code >> op;
            if (!out.empty())
                out += u"; ";
            switch (op) {
            case codeNop: out += u"Nop"; break;
            case codeEndScope: out += x::FormatString(u"EndScope %d", operand()); break;
            case codeCallOperator: {
                // The variables of one declaration are initialised from left to right. Calling
                // operand() inside the argument list of FormatString instead would leave the order
                // open and could swap the numbers.
                const int32_t m = operand(), k = operand(), i = operand();
                out += x::FormatString(u"CallOperator %d %d %d", m, k, i);
                break;
            }
            case codeCallFunction: {
                const int32_t m = operand(), f = operand(), i = operand();
                out += x::FormatString(u"CallFunction %d %d %d", m, f, i);
                break;
            }
            case codePushConstant: {
                const int32_t m = operand(), t = operand();
                out += x::FormatString(u"PushConstant %d %d ", m, t);
                // The value follows the type number directly in the stream, and its length depends
                // on the type. An empty variable of that type is made and reads its own bytes,
                // which also brings the stream to the next opcode.
                x::H<Var> value = environment.GetSystemModule()->GetType(0, t)->factory();
                value->ReadFrom(code);
                // Print writes through a global function pointer. It is pointed at the collector
                // for this one value and then put back, so that output elsewhere is not affected.
                PrintFunction saved = PrintFunc;
                Printed().clear();
                PrintFunc = &Collect;
                value->Print();
                PrintFunc = saved;
                out += Joined();
                break;
            }
            case codePushVariable: {
                const int32_t m = operand(), v = operand();
                out += x::FormatString(u"PushVariable %d %d", m, v);
                break;
            }
            case codeNewLocal: {
                const int32_t m = operand(), t = operand();
                out += x::FormatString(u"NewLocal %d %d", m, t);
                break;
            }
            case codeEndStatement: out += u"EndStatement"; break;
            default: out += u"?"; break;
            }
        }
        return out;
    }
};

TEST_F(ScriptCompiler, ByteCodeOfStatements)
{
    // Operands are pushed before the operator that uses them. PushConstant and NewLocal name a
    // module and a type, where 1 is int, 2 bool, 3 real and 4 string; PushVariable names a module
    // and a variable. EndScope carries the number of variables that remain: in the last row the
    // inner block leaves a, hence 1, and the outer leaves 0. Variables declared with commas share
    // one EndStatement.
    struct Case { const char16_t* text; const char16_t* code; } cases[] = {
        {u"", u""},
        {u"// nothing\n/* at /* all */ */", u""},
        {u";", u"EndStatement"},
        {u"{}", u"Nop; EndScope 0"},
        // = is overload 1 (int) of operator 14, + overload 1 (int) of operator 24.
        {u"int a = 1, b = a + 2;",
         u"NewLocal 0 1; PushVariable 1 0; PushConstant 0 1 1; CallOperator 0 14 1; "
         u"NewLocal 0 1; PushVariable 1 1; PushVariable 1 0; PushConstant 0 1 2; CallOperator 0 24 1; "
         u"CallOperator 0 14 1; EndStatement"},
        // The conversion of a left operand goes between the operands (real:int is conversion 6).
        {u"2 ** 3.0;", u"PushConstant 0 1 2; CallOperator 0 1 6; PushConstant 0 3 3.000000; CallOperator 0 32 0; EndStatement"},
        {u"log(8, 2.0);",
         u"PushConstant 0 1 8; CallOperator 0 1 6; PushConstant 0 3 2.000000; CallFunction 0 17 0; EndStatement"},
        {u"sqrt(4);", u"PushConstant 0 1 4; CallOperator 0 1 6; CallFunction 0 18 0; EndStatement"},
        {u"\"s\", true;", u"PushConstant 0 4 \"s\"; PushConstant 0 2 1; CallOperator 0 33 0; EndStatement"},
        {u"{ int a; { real r; } }",
         u"Nop; NewLocal 0 1; PushVariable 1 0; EndStatement; Nop; NewLocal 0 3; PushVariable 1 1; EndStatement; "
         u"EndScope 1; EndScope 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        EXPECT_EQ(Code(c.text), c.code);
        // The names declared by the text are removed once it is compiled, so each row starts
        // without variables.
        EXPECT_EQ(module.GetVariableCount(), 0u);
    }
}

// Leaves the stack untouched, as fits a function declared void.
void Nop(Stack&) {}

TEST_F(ScriptCompiler, ErrorsWithLineAndColumn)
{
    // Declared before the rows run, because one of them passes its void result to sin.
    ASSERT_TRUE(module.DeclareFunction(u"void Nop();", &Nop));
    // 300 open brackets go past the nesting limit: the compiler gives up after reading the 257th,
    // hence column 258 in the last row.
    std::u16string deep;
    for (int i = 0; i < 300; ++i)
        deep += u"(";
    // The column is mostly the one just after the last token read, which may lie beyond the faulty
    // one: in "q;" the semicolon has been read too, giving 3. The unknown character '#' is
    // reported at its own column. "a = b = 1" fails because assignment groups from the left: a = b
    // gives a const int, which cannot be assigned to. The names of system constants such as pi are
    // taken as well.
    ExpectRuns({
        {u"1 2;", u"error (line=1, column=4): ';' expected"},
        {u"int a = 1\nint b;", u"error (line=2, column=4): ';' expected"},
        {u"{ int a;", u"error (line=1, column=9): '}' expected"},
        {u"namespace 5 { }", u"error (line=1, column=12): namespace name expected"},
        {u"namespace a { int x;", u"error (line=1, column=21): unexpected end"},
        {u"a:5;", u"error (line=1, column=4): identifier expected"},
        {u"const 5;", u"error (line=1, column=8): const keyword requires variable definition"},
        {u"const", u"error (line=1, column=6): const keyword requires variable definition"},
        {u"const foo x = 1;", u"error (line=1, column=10): 'foo' : unknown type"},
        {u"void v;", u"error (line=1, column=5): 'void' : you can't create variables of this type"},
        {u"int 5;", u"error (line=1, column=6): object name expected"},
        {u"int a; int a;", u"error (line=1, column=13): 'a' : redifinition"},
        {u"real pi;", u"error (line=1, column=8): 'pi' : redifinition"},
        {u"namespace n { int x; } namespace n { int x; }", u"error (line=1, column=43): 'x' : redifinition"},
        {u"const int c;", u"error (line=1, column=13): 'c' : const object must be initialized"},
        {u"int a + 1;", u"error (line=1, column=8): '+' : bad operator at object definition"},
        {u"(1;", u"error (line=1, column=4): ')' expected"},
        {u"q;", u"error (line=1, column=3): 'q' : undeclared identifier"},
        {u"(int);", u"error (line=1, column=6): 'int' : undeclared identifier"},
        {u"if;", u"error (line=1, column=3): wrong use of 'if' keyword"},
        {u"1 + goto;", u"error (line=1, column=9): wrong use of 'goto' keyword"},
        {u"int x; x = ;", u"error (line=1, column=13): unexpected end"},
        {u"1 + ;", u"error (line=1, column=6): unexpected end"},
        {u"-;", u"error (line=1, column=3): unexpected end"},
        {u"1 + ), 2;", u"error (line=1, column=6): unexpected end"},
        {u"1 * * 2;", u"error (line=1, column=6): unexpected end"},
        {u":;", u"error (line=1, column=2): unexpected end"},
        {u"1 +", u"error (line=1, column=4): unexpected end"},
        {u"sin 1.0;", u"error (line=1, column=8): '(' : expected"},
        {u"min(1 2);", u"error (line=1, column=8): ',' : expected"},
        {u"min(1, ;", u"error (line=1, column=9): invalid function call"},
        {u"sin(1.0, 2.0);", u"error (line=1, column=15): 'sin' : no overloaded function takes 2 parameter(s)"},
        {u"sin(Nop());",
         u"error (line=1, column=12): 'function sin ( const void )' : isn't defined or there is no aceptable conversion"},
        {u"min(1, 2.5);", u"error (line=1, column=13): 'min' : unable to resolve function overload"},
        {u"1 = 2;", u"error (line=1, column=7): 'operator = ( const int, const int )' : isn't defined or there is no aceptable conversion"},
        {u"1 + 2.5;", u"error (line=1, column=9): '+' : unable to resolve operator overload"},
        {u"int a; int b; a = b = 1;",
         u"error (line=1, column=25): 'operator = ( const int, const int )' : isn't defined or there is no aceptable conversion"},
        {u"int a = ;", u"error (line=1, column=10): 'operator = ( int, unknown )' : isn't defined or there is no aceptable conversion"},
        {u"1 # 2;", u"syntax error (line=1, column=3): unknown character '0x23'"},
        {(deep + u"1").c_str(), u"error (line=1, column=258): nesting too deep"},
    });
}

TEST_F(ScriptCompiler, FailedCompilationRestoresVariablesAndPrefix)
{
    // The error strikes inside the namespace, after two variables have been declared. Both must
    // go, or the next line could not declare "kept" again.
    EXPECT_EQ(Run(u"int kept; namespace n { int a; int a; }"), u"error (line=1, column=37): 'a' : redifinition");
    EXPECT_EQ(module.GetVariableCount(), 0u);
    // If the prefix "n:" were still in force, the names of this line would be looked up inside
    // that namespace.
    EXPECT_EQ(Run(u"int kept = 2; kept;"), u"2 2");   // no prefix left over
    // A successful run drops its variables as well, so the name is unknown again.
    EXPECT_EQ(Run(u"kept;"), u"error (line=1, column=6): 'kept' : undeclared identifier");
}

TEST_F(ScriptCompiler, BlocksEndTheirDeclarations)
{
    // A declaration prints its value like an expression, and the numbers are joined by spaces. In
    // the last row the inner block still sees both outer variables: b is 2 and a is 1, which gives
    // 3.
    ExpectRuns({
        {u"{ int a = 1; } int a = 2;", u"1 2"},
        {u"{ int a = 1; } a;", u"error (line=1, column=18): 'a' : undeclared identifier"},
        {u"int a = 1; { int b = a + 1; { b + a; } }", u"1 2 3"},
    });
}

TEST_F(ScriptCompiler, Namespaces)
{
    // The test keeps its own handle to the variable, so it can check at the end that the script
    // wrote to this very object.
    x::H<IntVar> fps = new IntVar(0);
    module.AddVariable(fps, u"gfx:showFPS", typeInt, 0);
    module.AddVariable(new IntVar(5), u"gfx:e", typeInt, 0);
    // Inside a namespace the prefix is put before a name, and outside the full name finds the same
    // variable, with or without spaces round the colons. In the row without a brace, "int" is
    // taken in its place, so x is looked up as a use of "a:x" and not declared.
    ExpectRuns({
        {u"namespace gfx { showFPS = 1; } gfx:showFPS;", u"1 1"},
        {u"namespace gfx { int local = 2; } gfx:local;", u"2 2"},
        {u"namespace a { namespace b { int x = 1; } b:x; } a:b:x;", u"1 1 1"},
        {u"namespace a:b { int y = 2; } a:b:y; a : b : y;", u"2 2 2"},
        {u"namespace a { { int z = 3; } }", u"3"},
        // The system constant comes first, whatever another module holds.
        {u"namespace gfx { e; } gfx:e;", u"2.718282 2.718282"},
        // The token after the name stands for the brace, whatever it is.
        {u"namespace a int x = 1; }", u"error (line=1, column=20): 'a:x' : undeclared identifier"},
        {u"namespace a { b; }", u"error (line=1, column=17): 'a:b' : undeclared identifier"},
    });
    EXPECT_EQ(fps->Get(), 1);
}

TEST_F(ScriptCompiler, ConstRules)
{
    // The first value of a const variable is accepted and converted if needed, so 1 becomes
    // 1.000000; later assignments find no operator for a const left side. Results of one statement
    // print from the last to the first: t shows "ab" before s shows "a", and the final "ab" comes
    // from the statement t.
    ExpectRuns({
        {u"const int c = 5; c;", u"5 5"},
        {u"const real r = 1; r;", u"1.000000 1.000000"},
        {u"const string s = \"a\", t = s + \"b\"; t;", u"\"ab\" \"a\" \"ab\""},
        {u"const int c = 5; c = 6;",
         u"error (line=1, column=24): 'operator = ( const int, const int )' : isn't defined or there is no aceptable conversion"},
        {u"const int c = 5; ++c;",
         u"error (line=1, column=22): 'operator ++ ( const int )' : isn't defined or there is no aceptable conversion"},
        {u"e += 1.0;",
         u"error (line=1, column=10): 'operator += ( const real, const real )' : isn't defined or there is no aceptable conversion"},
        // A literal fits a const parameter; a variable fits both kinds.
        {u"int v = 2; v + 1; 1 + v;", u"2 3 3"},
    });
}

// A void operand pushes nothing, so the comma has nothing to drop for it.
TEST_F(ScriptCompiler, VoidOperandsOfTheComma)
{
    ASSERT_TRUE(module.DeclareFunction(u"void Nop();", &Nop));
    // In "1, Nop();" the 1 stays, since no value comes to replace it, while in the third row 3
    // replaces 2. The last row shows that the stack is still right for the operator that follows:
    // 4 + 1 gives 5.
    ExpectRuns({
        {u"Nop(), 1;", u"1"},
        {u"1, Nop();", u"1"},
        {u"Nop(), Nop(), 2, 3;", u"3"},
        {u"(Nop(), 4) + 1;", u"5"},
    });
}

// Counts the calls, to prove which overload ran.
int32_t gSinIntCalls = 0;
void SinInt(Stack& stack)
{
    ++gSinIntCalls;
    // A native function must take its argument off the stack and push one result, or the values
    // below would be out of step. The result -1 cannot be mistaken for the sine of 1.
    stack.Pop();
    stack.Push(new IntVar(-1));
}

TEST_F(ScriptCompiler, OverloadResolutionExactThenConverted)
{
    // A function of this module under a name the system module has: the exact pass
    // walks the modules in order and takes the first overload that fits exactly.
    ASSERT_TRUE(module.DeclareFunction(u"int sin(int);", &SinInt));
    // An exact fit wins: 0.0 takes the real sine and 1 takes SinInt. Without one, a conversion is
    // used if it leads to a single overload, so sqrt accepts 4 and even "2.25". For sin(true) and
    // abs(true) more than one overload could be reached by conversion, and the call is refused.
    ExpectRuns({
        {u"min(1, 2); min(1.0, 2.0); min(2, 1);", u"1 1.000000 1"},
        {u"sqrt(4); abs(-3);", u"2.000000 3"},
        {u"sin(0.0); sin(1);", u"0.000000 -1"},
        {u"sin(true);", u"error (line=1, column=11): 'sin' : unable to resolve function overload"},
        {u"int x; x = 2.5; x;", u"0 2 2"},
        {u"abs(true);", u"error (line=1, column=11): 'abs' : unable to resolve function overload"},
        {u"abs(\"-4\") + 0;", u"error (line=1, column=12): 'abs' : unable to resolve function overload"},
        {u"sqrt(\"2.25\");", u"1.500000"},
    });
    // Only sin(1) reached the function: sin(0.0) chose the other overload, and sin(true) did not
    // compile.
    EXPECT_EQ(gSinIntCalls, 1);
}

} // namespace
