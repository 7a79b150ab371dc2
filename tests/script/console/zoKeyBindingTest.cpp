/*
 * Ties keys to console scripts and checks the result. A Bind line run through the console looks up
 * a key and a condition by name and stores its text in the script slot for that pair; the tests
 * then fetch the slot from the devices by number, compare its text and run it. The slots belong to
 * the fixture's devices, so later lines of a test see what earlier ones bound. The name tables and
 * a script without an environment are tested without the fixture.
 */
#include "ConsoleFixture.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/input/pfKeyNames.h"
#include "script/console/zoConsolePrint.h"

#include <gtest/gtest.h>

namespace {

using test::Narrow;

class ConsoleKeyBinding : public test::ConsoleFixture {
protected:
    // Returns a reference, so running the result runs the bound script itself and not a copy.
    zo::Script& Key(int32_t code, zo::KeyCondition c) { return devices.keyboard.GetScript(code, c); }
};

TEST(ConsoleKeyNames, ConditionsAndKeyNames)
{
    struct Case {
        int32_t condition;
        const char16_t* name;
    } cases[] = {{0, u"pressed"}, {1, u"unpressed"}, {2, u"holding"}, {3, u"non holding"}};
    for (const Case& c : cases) {
        EXPECT_EQ(zo::KeyConditionName(c.condition), c.name);
        EXPECT_EQ(zo::KeyConditionFromName(c.name), c.condition);
    }
    // Numbers on either side of the range 0 to 3 get the same fallback text.
    EXPECT_EQ(zo::KeyConditionName(4), u"unknown condition");
    EXPECT_EQ(zo::KeyConditionName(-1), u"unknown condition");
    // Names must match exactly, capitals and the space in "non holding" included; no match gives
    // -1.
    EXPECT_EQ(zo::KeyConditionFromName(u"Pressed"), -1);
    EXPECT_EQ(zo::KeyConditionFromName(u"nonholding"), -1);

    // Codes without a key, such as 84 and 202, give an empty name. Codes 53 and 181 are both
    // "Slash", so that name alone does not tell the two keys apart.
    struct Name {
        int32_t code;
        const char16_t* name;
    } names[] = {
        {0, u""}, {1, u"Esc"}, {11, u"0"}, {pf::kKeyTab, u"Tab"}, {pf::kKeyGrave, u"Grave"}, {53, u"Slash"},
        {pf::kKeyF6, u"F6"}, {pf::kKeyF10, u"F10"}, {83, u"NumDel"}, {84, u""}, {88, u"F12"}, {102, u"F15"},
        {181, u"Slash"}, {pf::kKeyUp, u"Up"}, {202, u""}, {pf::kKeyPageDown, u"PageDown"}, {221, u"Apps"}, {255, u""},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.code);
        EXPECT_EQ(pf::KeyboardKeyName(n.code), n.name);
    }
    // Button numbers start at 0 but names at 1, so 7 is "Mouse8" and 8 is already past the end.
    EXPECT_EQ(pf::MouseButtonName(0), u"Mouse1");
    EXPECT_EQ(pf::MouseButtonName(7), u"Mouse8");
    EXPECT_EQ(pf::MouseButtonName(8), u"");
}

TEST(ConsoleScript, SetScriptNeedsTheEnvironment)
{
    // No fixture here, hence no environment to compile in. The text is stored before the error is
    // raised, so it can still be read while the script counts as not compiled.
    zo::Script script;
    EXPECT_EQ(test::ErrorOf([&] { script.SetScript(u"Quit();"); }), u"Script::SetScript() - env == NULL");
    EXPECT_EQ(script.GetText(), u"Quit();");
    EXPECT_FALSE(script.IsCompiled());
}

TEST_F(ConsoleKeyBinding, BindReplacesIgnoresAndUnbinds)
{
    // The rows run in order on one set of bindings. Rows three and four use a wrong name and
    // therefore expect the "slomo = 3;" left by row two; the last row unbinds F1 with an empty
    // text.
    struct Case {
        const char16_t* line;
        int32_t code;
        zo::KeyCondition condition;
        const char16_t* text;
    } cases[] = {
        {u"Bind(\"F1\", \"pressed\", \"slomo = 2;\");", 59, zo::kKeyPressed, u"slomo = 2;"},
        {u"Bind(\"F1\", \"pressed\", \"slomo = 3;\");", 59, zo::kKeyPressed, u"slomo = 3;"},   // the second wins
        {u"Bind(\"F1\", \"Pressed\", \"slomo = 4;\");", 59, zo::kKeyPressed, u"slomo = 3;"},   // unknown event
        {u"Bind(\"f1\", \"pressed\", \"slomo = 5;\");", 59, zo::kKeyPressed, u"slomo = 3;"},   // unknown key
        {u"Bind(\"Slash\", \"non holding\", \"maxFPS = 1;\");", 181, zo::kKeyNonHolding, u"maxFPS = 1;"},
        {u"Bind(\"F1\", \"pressed\", \"\");", 59, zo::kKeyPressed, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.line));
        // A wrong key or event name is ignored without an error, so the result is empty for those
        // rows too.
        EXPECT_EQ(Narrow(Run(c.line)), "");
        EXPECT_EQ(Narrow(Key(c.code, c.condition).GetText()), Narrow(c.text));
    }
    // The binding to "Slash" went to code 181, and the other key of that name, 53, stayed empty.
    EXPECT_EQ(Key(53, zo::kKeyNonHolding).GetText(), u"");
    EXPECT_TRUE(Key(181, zo::kKeyNonHolding).IsCompiled());

    ASSERT_EQ(Narrow(Run(u"Bind(\"Mouse1\", \"unpressed\", \"maxFPS = 2;\"); UnbindAll();")), "");
    // F1 was empty before UnbindAll, so 181 is the key that shows the clearing. Each of the four
    // conditions must lose both its text and its compiled code.
    for (int32_t code : {59, 181}) {
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(Key(code, static_cast<zo::KeyCondition>(c)).GetText(), u"");
            EXPECT_FALSE(Key(code, static_cast<zo::KeyCondition>(c)).IsCompiled());
        }
    }
    EXPECT_EQ(devices.mouseKeys.GetScript(0, zo::kKeyUnpressed).GetText(), u"");
}

TEST_F(ConsoleKeyBinding, ABoundScriptSeesTheConsoleAndRuns)
{
    // The variable doubles with each run: 1 to 2 here, then 4 and 8 below, and the copy's run asks
    // for 16.
    ASSERT_EQ(Narrow(Run(u"Bind(\"Space\", \"pressed\", \"slomo = slomo * 2.0; slomo;\");")), "");
    zo::Script& space = Key(pf::kKeySpace, zo::kKeyPressed);
    space.Run();
    // An assignment is an expression statement too.
    EXPECT_EQ(Narrow(TakeLog()), "2.000000 | 2.000000");   // no console: printed into the log

    // This run still doubles the variable to 4 although nothing is printed, which is why the next
    // one prints 8.
    test::FakeConsole console;
    zo::SetConsoleOutput(&console);
    console.shown = false;
    space.Run();
    EXPECT_TRUE(console.lines.empty());   // a closed console keeps key scripts quiet
    console.shown = true;
    space.Run();
    // The console is a local object, so it is detached before the test ends and nothing can print
    // to it afterwards.
    zo::SetConsoleOutput(nullptr);
    EXPECT_EQ(console.lines, (std::vector<std::u16string>{u"8.000000", u"8.000000"}));

    // A copy shares the compiled text.
    zo::Script copy = space;
    copy.Run();
    EXPECT_EQ(env->FindVar<x::script::RealVar>(u"slomo")->Get(), 10);   // clipped at the top
}

TEST_F(ConsoleKeyBinding, AScriptThatDoesNotCompileKeepsItsText)
{
    // The compile error comes back from the Bind line itself, but the slot of Q (code 16) has the
    // faulty text by then.
    const std::u16string error = Run(u"Bind(\"Q\", \"holding\", \"slomo = ;;(\");");
    EXPECT_NE(error, u"");
    EXPECT_EQ(Key(16, zo::kKeyHolding).GetText(), u"slomo = ;;(");
}

TEST_F(ConsoleKeyBinding, QuitAndShowLogReachTheProgram)
{
    devices.frame.debugInfo = true;
    // Fills the slots that the runs below take their scripts from. F10 and F9 together must ask
    // for two quits and one log.
    env->SetDefaultBindings();
    Key(pf::kKeyF10, zo::kKeyPressed).Run();
    Key(pf::kKeyF9, zo::kKeyPressed).Run();
    EXPECT_EQ(devices.frame.logsShown, 1);
    EXPECT_EQ(devices.frame.quits, 2);
    Key(pf::kKeyF6, zo::kKeyPressed).Run();
    EXPECT_EQ(env->Bool(u"misc:freeFly"), true);
}

} // namespace
