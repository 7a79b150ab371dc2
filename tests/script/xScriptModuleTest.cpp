/*
 * Checks what a script module holds and how names in it are found: types, variables, native
 * functions declared by a signature, linked modules and the ids that an environment gives out.
 * Entries are added through the C++ interface, then looked up directly or used by a short script
 * run in the same module. A lookup answers with a kind, a module id and an index, and id 0 is the
 * system module.
 */
#include "ScriptFixture.h"
#include "script/xScriptSystemModule.h"

namespace {

using namespace x::script;

class ScriptModule : public test::ScriptFixture {};

TEST_F(ScriptModule, IdsGrowAndAreNeverGivenAgain)
{
    // An environment of its own makes the ids predictable, since the fixture's module is already
    // attached to the shared one. The module with id 1 is destroyed before the next one is
    // attached, yet that one gets 2. Until it is attached, a module has the id -1.
    Environment fresh;
    EXPECT_EQ(fresh.GetSystemModule()->GetId(), 0);
    {
        Module first(&fresh);
        EXPECT_EQ(first.GetId(), 1);
    }
    Module second;
    EXPECT_EQ(second.GetId(), -1);
    second.SetEnvironment(&fresh);
    EXPECT_EQ(second.GetId(), 2);
    second.SetEnvironment(&fresh);   // once only
    EXPECT_EQ(second.GetId(), 2);
}

TEST_F(ScriptModule, LinkedModuleSeesTheVariablesOfAnother)
{
    x::H<IntVar> fps = new IntVar(0);
    {
        Module console(&environment);
        console.AddVariable(fps, u"gfx:showFPS", typeInt, 0);
        module.LinkModule(&console);
        // Blanks around the colon do not matter, as the parts of a name are separate tokens. The
        // assignment writes to the very variable that C++ added, which the next check reads.
        EXPECT_EQ(Run(u"gfx:showFPS = 3; gfx : showFPS + 1;"), u"3 4");
        EXPECT_EQ(fps->Get(), 3);
    }
    // The linked module is gone: the name is gone with it.
    EXPECT_EQ(Run(u"gfx:showFPS = 3;"), u"error (line=1, column=14): 'gfx:showFPS' : undeclared identifier");
}

TEST_F(ScriptModule, TypesAreUniqueVariablesTakeNamesOver)
{
    // A refused null type does not occupy the name, so the next call can still add it.
    EXPECT_FALSE(module.AddType(u"thing", nullptr));
    EXPECT_TRUE(module.AddType(u"thing", std::make_unique<Type>()));
    EXPECT_FALSE(module.AddType(u"thing", std::make_unique<Type>()));

    module.AddVariable(new IntVar(1), u"v", typeInt, 0);
    module.AddVariable(new StringVar(u"new"), u"v", typeString, 0);
    // Index 1 is the second variable. The first keeps index 0 but can no longer be reached by this
    // name.
    EXPECT_EQ(module.FindName(u"v"), (NameEntry{nameVariable, module.GetId(), 1}));
    EXPECT_EQ(Run(u"v;"), u"\"new\"");
    module.AddVariable(new IntVar(2), u"thing", typeInt, 0);
    EXPECT_EQ(module.FindName(u"thing").kind, nameVariable);
}

void Nothing(Stack&) {}

// A void native pops its arguments and pushes nothing.
template <int N>
void Drop(Stack& stack)
{
    // N has to equal the number of parameters in the signature, because values left on the stack
    // would be printed by the run.
    for (int i = 0; i < N; ++i)
        stack.Pop();
}

TEST_F(ScriptModule, FunctionsAddedBySignature)
{
    EXPECT_TRUE(module.DeclareFunction(u"void Quit();", &Nothing));
    EXPECT_TRUE(module.DeclareFunction(u"void Bind(string, string, string);", &Drop<3>));
    EXPECT_TRUE(module.DeclareFunction(u"const void scene:BuildPVSBySpline(string,string,real,real,int);", &Drop<5>));
    EXPECT_FALSE(module.DeclareFunction(u"void Other();", nullptr));
    // A second overload of a name the module holds is refused outside the system module.
    EXPECT_FALSE(module.DeclareFunction(u"void Quit(int);", &Nothing));

    const NameEntry bind = module.FindName(u"Bind");
    ASSERT_EQ(bind.kind, nameFunction);
    // The kind is asserted first, as the index refers to a function only for an entry of that
    // kind.
    const FunctionOverload& overload = *module.GetFunction(bind.moduleId, bind.index)->overloads[0];
    ASSERT_EQ(overload.parameters.size(), 3u);
    EXPECT_TRUE(overload.parameters[0].SameType(SystemType(typeString)));
    // A parameter is const even though the signature does not say so.
    EXPECT_TRUE(overload.parameters[0].isConst);
    EXPECT_TRUE(overload.result.SameType(SystemType(typeVoid)));
    EXPECT_EQ(module.FindName(u"scene:BuildPVSBySpline").kind, nameFunction);
    // The int 1 passed for a string and the int 2 passed for a real are accepted through
    // conversion.
    EXPECT_EQ(Run(u"Quit(); Bind(\"a\", \"b\", 1); scene:BuildPVSBySpline(\"x\", \"y\", 1.0, 2, 3);"), u"");
}

TEST_F(ScriptModule, SignatureErrors)
{
    // The column is one past the last token read: in "void Quit;" the semicolon stands at 10 and
    // the error says 11. An error from the lexer points at the character itself, as the last case
    // shows.
    struct Case { const char16_t* signature; const char16_t* error; } cases[] = {
        {u"void Quit;", u"error (line=1, column=11): '(' : expected"},
        {u"void Bind(string key);", u"error (line=1, column=21): ',' : expected"},
        {u"Quit();", u"error (line=1, column=5): 'Quit' : unknown type"},
        {u"(", u"error (line=1, column=2): identifier expected"},
        {u"const 5", u"error (line=1, column=8): identifier expected"},
        {u"void 5();", u"error (line=1, column=7): function name expected"},
        {u"void f(int, 5);", u"error (line=1, column=14): invalid function declaration"},
        {u"void f(vector);", u"error (line=1, column=14): 'vector' : unknown type"},
        {u"void f(int)", u"error (line=1, column=12): ';' : expected"},
        {u"void f(int) x", u"error (line=1, column=14): ';' : expected"},
        {u"void a: ();", u"error (line=1, column=10): identifier expected"},
        {u"void f(int #);", u"syntax error (line=1, column=12): unknown character '0x23'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.signature));
        EXPECT_EQ(test::ErrorOf([&] { module.DeclareFunction(c.signature, &Nothing); }), c.error);
    }
}

TEST_F(ScriptModule, WithoutEnvironmentNothingHappens)
{
    Module alone;
    EXPECT_EQ(test::ErrorOf([&] {
        // The text is not even read, or this nonsense would raise a compile error.
        alone.Compile(u"this is not a script");
        alone.Run(0);
    }), u"(no error)");
    EXPECT_EQ(alone.GetCode().size, 0u);
    EXPECT_FALSE(alone.DeclareFunction(u"void Quit();", &Nothing));
    EXPECT_EQ(alone.FindName(u"int").kind, nameNone);
}

TEST_F(ScriptModule, NamesAreShortenedByTheirNextToLastComponent)
{
    module.AddVariable(new IntVar(1), u"a:x", typeInt, 0);
    module.AddVariable(new IntVar(2), u"x", typeInt, 0);
    module.AddVariable(new IntVar(3), u"gfx:e", typeInt, 0);
    const int32_t id = module.GetId();
    // While a name is not found, the component before the last is dropped: "b:c:x" becomes "b:x",
    // then "x", which is index 1. "a:b:x" stops earlier, at "a:x".
    struct Case { const char16_t* name; NameEntry found; } cases[] = {
        {u"a:b:x", {nameVariable, id, 0}},
        {u"a:x", {nameVariable, id, 0}},
        {u"b:c:x", {nameVariable, id, 1}},
        {u"x", {nameVariable, id, 1}},
        {u"gfx:e", {nameVariable, 0, 1}},   // the system module's e is found first
        {u"q:int", {nameType, 0, typeInt}},
        {u"y", {}},
        {u"a:y", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.name));
        EXPECT_EQ(module.FindName(c.name), c.found);
    }
    // The exact lookup and HasName() do not shorten, so "b:x" is unknown to them although "x"
    // exists.
    EXPECT_EQ(module.FindNameExact(u"a:b:x"), NameEntry{});
    EXPECT_TRUE(module.HasName(u"gfx:e"));
    EXPECT_FALSE(module.HasName(u"b:x"));
    EXPECT_EQ(module.FindType(u"int").moduleId, 0);
    EXPECT_EQ(module.FindType(u"int").typeIndex, typeInt);
    EXPECT_EQ(module.FindType(u"x").moduleId, -1);
}

TEST_F(ScriptModule, NamesAndTypeTexts)
{
    EXPECT_EQ(module.TypeText(SystemType(typeInt)), u"const int");
    EXPECT_EQ(module.TypeText(SystemType(typeString, false)), u"string");
    // An unknown module or type index gives a text instead of an error, and const is still written
    // in front.
    EXPECT_EQ(module.TypeText({7, 0, false}), u"unknown");
    EXPECT_EQ(module.TypeText({0, 99, true}), u"const unknown");
    EXPECT_EQ(module.GetTypeName(0, typeReal), u"");   // this module names no system type
    const SystemModule& system = *environment.GetSystemModule();
    EXPECT_EQ(system.GetTypeName(0, typeReal), u"real");
    EXPECT_EQ(system.GetVariableName(0, 0), u"pi");
    module.AddVariable(new IntVar(1), u"zeta", typeInt, 0);
    module.AddVariable(new IntVar(1), u"alpha", typeInt, 0);
    // Indices follow the order of adding, not the alphabet.
    EXPECT_EQ(module.GetVariableName(module.GetId(), 0), u"zeta");
    EXPECT_EQ(module.GetVariableName(module.GetId(), 1), u"alpha");
    EXPECT_EQ(module.GetVariable(module.GetId(), 2), nullptr);
    EXPECT_EQ(module.GetVariable(-1, 0), nullptr);
}

TEST_F(ScriptModule, CollectNamesLetsLaterModulesWin)
{
    Module console(&environment);
    console.AddVariable(new IntVar(1), u"sin", typeInt, 0);
    console.AddVariable(new IntVar(1), u"gfx:gamma", typeInt, 0);
    module.LinkModule(&console);
    // The stale entry shows that the map is emptied before it is filled.
    Module::NameMap names{{u"stale", NameEntry{}}};
    module.CollectNames(names);
    EXPECT_EQ(names.count(u"stale"), 0u);
    // "sin" is also a system function; the linked module's variable replaces it in the map.
    EXPECT_EQ(names.at(u"sin"), (NameEntry{nameVariable, console.GetId(), 0}));
    EXPECT_EQ(names.at(u"gfx:gamma").moduleId, console.GetId());
    EXPECT_EQ(names.at(u"int"), (NameEntry{nameType, 0, typeInt}));
    EXPECT_EQ(names.at(u"random").kind, nameFunction);
}

TEST_F(ScriptModule, DroppedVariablesTakeTheirNames)
{
    module.AddVariable(new IntVar(1), u"a", typeInt, 0);
    module.AddVariable(new IntVar(2), u"b", typeInt, 0);
    module.AddVariable(new IntVar(3), u"a", typeInt, 0);   // takes the name over
    // The argument is the number of variables to keep, so only index 2 goes. Its name does not
    // fall back to the first "a" at index 0.
    module.DropVariables(2);
    EXPECT_EQ(module.GetVariableCount(), 2u);
    EXPECT_EQ(module.FindName(u"a").kind, nameNone);
    EXPECT_EQ(module.FindName(u"b"), (NameEntry{nameVariable, module.GetId(), 1}));
}

} // namespace
