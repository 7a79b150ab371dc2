/*
 * Checks the console environment around its settings file: registering variables, reading them by
 * name and from other threads, masking the password, routing output, and starting up and shutting
 * down. The first group uses an environment the fixture has prepared, while ConsoleStartUp builds
 * a bare one and lets each test call StartUp() with its own options. The environment, the console
 * output and the serial ports are reached through global pointers, so tests that set the last two
 * put them back. Scripts run through Run(), whose result is the error text, while messages about
 * values go to the log.
 */
#include "ConsoleFixture.h"
#include "base/xMathOptimize.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoConsoleValues.h"
#include "script/console/zoSerialPorts.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

namespace {

using test::Narrow;

using ConsoleEnvironment = test::ConsoleFixture;

// The count and the sampled positions pin the order of registration. Variables 0 to 48 come first:
// the 47 that are written to the file plus frame:time and net:password, which are not. The debug
// variables fill 49 to 82. The order differs from the file's in places: vertexShaders precedes
// pixelShaders here.
TEST_F(ConsoleEnvironment, RegistersTheSavedThenTheDebugVariablesInOrder)
{
    x::script::Module& module = env->GetModule();
    ASSERT_EQ(module.GetVariableCount(), 83u);
    struct Case {
        size_t index;
        const char16_t* name;
    } cases[] = {
        {0, u"language"}, {3, u"gfx:mode"}, {16, u"gfx:vertexShaders"}, {18, u"gfx:pixelShaders"},
        {28, u"frame:time"}, {41, u"net:password"}, {48, u"net:proxyPort"}, {49, u"gfx:resourceStatistics"},
        {60, u"gfx:debugEffects"}, {82, u"net:clientStatistics"},
    };
    // Positions are not used as names directly; the module's id and the index together give the
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(module.GetVariableName(module.GetId(), static_cast<int32_t>(c.index))), Narrow(c.name));

    // Each kind answers to its script type.
    struct Value {
        const char16_t* line;
        const char* printed;
    } values[] = {
        {u"gfx:gamma = 0;", "'0.000000': clipped to '0.100000'"},
        {u"gfx:hugeScreenshot = \"7\";", "'7': clipped to '4'"},
        {u"slomo = 0.001;", "'0.001000': clipped to '0.010000'"},
        {u"net:playersLimit = 0;", "'0': clipped to '1'"},
        {u"gfx:texQuality = \"24 bit\";", "'24 bit': invalid value"},
        {u"scene:PVSCulling = false; gfx:showNormalsLength = 2.5;", ""},
    };
    // A value out of range or unknown is no script error: Run() returns nothing, and the message
    // goes to the log. Numbers are clipped to the nearest bound, so 7 for hugeScreenshot becomes
    // 4.
    for (const Value& v : values) {
        SCOPED_TRACE(Narrow(v.line));
        EXPECT_EQ(Narrow(Run(v.line)), "");
        EXPECT_EQ(Narrow(TakeLog()), v.printed);
    }
    // The bound is held in single precision, so the value is 0.1f widened to double, which is not
    // equal to the literal 0.1.
    EXPECT_EQ(env->FindVar<x::script::RealVar>(u"gfx:gamma")->Get(), static_cast<double>(0.1f));
    EXPECT_EQ(env->Bool(u"scene:PVSCulling"), false);
    EXPECT_EQ(env->Bool(u"scene:PVSFrustumCulling"), true);
    EXPECT_EQ(env->Int(u"gfx:resourceStatistics"), -1);
}

// Each reader returns an empty optional unless the name exists and its kind fits, so callers can
// tell "no such value" from 0, false or an empty text.
TEST_F(ConsoleEnvironment, ValuesAreReadByNameAndKind)
{
    ASSERT_EQ(Narrow(Run(u"net:provider = \"IPX\"; net:port = \"4000\"; net:proxyPort = 8080;")), "");
    EXPECT_EQ(env->Text(u"net:provider"), u"IPX");
    // A choice can be read as its word or as its position in the list; "IPX" is at position 2,
    // counted from zero.
    EXPECT_EQ(env->ChoiceIndex(u"net:provider"), 2);
    EXPECT_EQ(env->Text(u"net:port"), u"4000");
    EXPECT_EQ(env->Int(u"net:proxyPort"), 8080);
    EXPECT_EQ(env->Bool(u"net:pureServer"), false);
    // Wrong kind or no such variable: nothing.
    EXPECT_EQ(env->Int(u"net:port"), std::nullopt);
    EXPECT_EQ(env->ChoiceIndex(u"net:port"), std::nullopt);
    EXPECT_EQ(env->Text(u"net:nothing"), std::nullopt);
    // Bind is a name the scripts know, but a function and not a variable.
    EXPECT_EQ(env->Bool(u"Bind"), std::nullopt);
}

// A change is kept as a flag until TakeChanged() fetches it. Fetching clears it, so each change is
// handled once.
TEST_F(ConsoleEnvironment, AChangedFlagIsTakenOnceByItsOwnThread)
{
    env->TakeChanged(u"misc:arcBall");   // whatever the start left
    EXPECT_FALSE(env->TakeChanged(u"misc:arcBall"));
    ASSERT_EQ(Narrow(Run(u"misc:arcBall = true;")), "");
    bool elsewhere = true;
    // Starts from true, so the false must come from the call. The thread is joined before the
    // value is read.
    std::thread([&] { elsewhere = env->TakeChanged(u"misc:arcBall"); }).join();
    EXPECT_FALSE(elsewhere) << "the flag stays for the environment's thread";
    EXPECT_TRUE(env->TakeChanged(u"misc:arcBall"));
    EXPECT_FALSE(env->TakeChanged(u"misc:arcBall"));
    // The variable is true already. Assigning the same value must not raise the flag, or work tied
    // to a change would be repeated for nothing.
    ASSERT_EQ(Narrow(Run(u"misc:arcBall = true;")), "");
    EXPECT_FALSE(env->TakeChanged(u"misc:arcBall")) << "the same value is no change";
    EXPECT_FALSE(env->TakeChanged(u"misc:nothing"));
}

// The environment's own thread sees a new value at once, while others read a copy that Apply()
// refreshes. A reader on another thread may therefore be behind until the next Apply().
TEST_F(ConsoleEnvironment, OtherThreadsReadTheCopyOfTheLastFrame)
{
    // Reads one variable of each kind on a new thread. The results are local and are used after
    // join(), so they need no lock.
    auto readElsewhere = [this] {
        std::optional<std::u16string> text;
        std::optional<int> choice, number;
        std::optional<bool> flag;
        std::thread reader([&] {
            text = env->Text(u"net:ipAddress");
            choice = env->ChoiceIndex(u"com:baudRate");
            number = env->Int(u"net:proxyPort");
            flag = env->Bool(u"net:clientStatistics");
        });
        reader.join();
        return std::make_tuple(text, choice, number, flag);
    };
    // Publishes the starting values, so that the first read elsewhere has a known copy to return.
    env->Apply(false);
    ASSERT_EQ(Narrow(Run(u"net:ipAddress = \"10.1.2.3\"; com:baudRate = \"9600\"; net:proxyPort = 81;"
                         u"net:clientStatistics = true;")),
              "");
    EXPECT_EQ(env->Text(u"net:ipAddress"), u"10.1.2.3");   // this thread: at once
    // Still the old copy: the baud rate is at position 6, its default "115200", although "9600" at
    // position 0 has been chosen by now.
    EXPECT_EQ(readElsewhere(), std::make_tuple(std::optional<std::u16string>(u""), std::optional<int>(6),
                                               std::optional<int>(0), std::optional<bool>(false)));
    // Publishes the new values; the same four reads now give them.
    env->Apply(false);
    EXPECT_EQ(readElsewhere(), std::make_tuple(std::optional<std::u16string>(u"10.1.2.3"), std::optional<int>(0),
                                               std::optional<int>(81), std::optional<bool>(true)));
}

// The password must stay hidden wherever text leaves the program: printed values, strings built
// from it, log messages and the settings file.
TEST_F(ConsoleEnvironment, TheSecretNeverShows)
{
    test::FakeConsole console;
    zo::SetConsoleOutput(&console);
    ASSERT_EQ(Narrow(Run(u"net:password = \"opensesame\";")), "");
    // Compiled and run directly, so that the two expressions are printed to the console. The
    // second one joins the password into a longer string, which masking the variable alone would
    // miss.
    env->GetModule().Compile(u"net:password; \"pass \" + net:password;");
    env->GetModule().Run(0);
    // This text does not come from the variable at all. It is masked because it contains the
    // password's current value.
    x::LogOutput(u"logged opensesame");
    zo::SetConsoleOutput(nullptr);
    EXPECT_EQ(console.lines,
              (std::vector<std::u16string>{u"\"********\"", u"\"pass ********\"", u"logged ********"}));
    // Code that asks for the variable by name still gets the real value.
    EXPECT_EQ(env->Text(u"net:password"), u"opensesame");

    struct Case {
        const char16_t* line;
        bool secret;
    } cases[] = {
        {u"net:password = \"x\";", true},
        {u"net:x:password = \"x\";", true},
        {u"Bind(\"F1\", \"pressed\", \"net:password = \\\"y\\\";\");", true},
        {u"net:serverName = \"x\";", false},
        {u"gfx:showFPS = 1;", false},
    };
    // A line counts as secret by what it assigns, even inside a quoted binding with escapes. An
    // ordinary assignment must not be caught, "net:serverName" included.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.line));
        EXPECT_EQ(env->IsSecretLine(c.line), c.secret);
    }

    // Neither the value nor a binding that sets it reaches the settings file.
    ASSERT_EQ(Narrow(Run(u"Bind(\"F1\", \"pressed\", \"net:password = \\\"letmein\\\";\");"
                         u"Bind(\"F2\", \"pressed\", \"maxFPS = 2;\");")),
              "");
    env->SaveConfig(folder.Path(u"game.cfg"));
    const std::string file = ReadFile("game.cfg");
    // Looks for the name and not just the value, so it covers the variable's line and the F1
    // binding alike. The F2 binding is checked below to show that the others are still written.
    EXPECT_EQ(file.find("password"), std::string::npos) << file;
    EXPECT_EQ(file.find("opensesame"), std::string::npos);
    EXPECT_NE(file.find("Bind(\"F2\", \"pressed\", \"maxFPS = 2;\");"), std::string::npos);
}

// The console gets the text while it is shown; once closed, a log message goes to the program log
// instead.
TEST_F(ConsoleEnvironment, PrintGoesToAShownConsoleElseToTheProgramLog)
{
    test::FakeConsole console;
    zo::SetConsoleOutput(&console);
    x::LogOutput(u"engine message");
    x::script::PrintFunc(u"script value");
    console.shown = false;
    x::LogOutput(u"while closed");
    zo::SetConsoleOutput(nullptr);
    EXPECT_EQ(console.lines, (std::vector<std::u16string>{u"engine message", u"script value"}));
    // Holds the last message alone, so the two that went to the console were not logged as well.
    EXPECT_EQ(Narrow(TakeLog()), "while closed");

    // Released, the environment gives both hooks back.
    DropEnvironment();
    // With the environment gone, printing from a script reaches nothing, while LogOutput() writes
    // to the log again.
    x::script::PrintFunc(u"to nobody");
    x::LogOutput(u"straight to the log");
    EXPECT_EQ(Narrow(TakeLog()), "straight to the log");
    // Leaves the fixture with an environment again, as the test found it.
    MakeEnvironment();
}

// Unknown words are reported and skipped, and the known ones still take effect. The closing line
// lists the sets that were kept.
TEST_F(ConsoleEnvironment, OptimizationsReportUnknownWordsAndTheKeptSets)
{
    env->SetOptimizations(u"SSE Turbo MMX");
    // Asks for the same sets again to learn which of them this processor keeps, so that the
    // expected text fits the machine the test runs on.
    const uint32_t kept = x::SetCpuOptimizations(x::kCpuSSE | x::kCpuMMX);
    std::string list;
    if (kept & x::kCpuMMX)
        list = "MMX";
    // MMX is listed before SSE, although the option string names them the other way round.
    if (kept & x::kCpuSSE)
        list += list.empty() ? "SSE" : ", SSE";
    EXPECT_EQ(Narrow(TakeLog()), "\"Turbo\": unknown option\n | Using optimizations (" + list + ")\n");

    test::FakeConsole console;
    zo::SetConsoleOutput(&console);
    console.shown = false;   // reports go to the console even while it is closed
    env->SetOptimizations(u"3DNow");
    zo::SetConsoleOutput(nullptr);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(Narrow(console.lines[0]), "Using optimizations ()\n");   // no 3DNow! on this processor
}

// Builds an environment without starting it, since the start is what these tests are about. The
// base SetUp() is not called.
class ConsoleStartUp : public test::ConsoleFixture {
protected:
    void SetUp() override
    {
        env = new zo::Environment;
        // The devices are handed over before any test calls StartUp(), which loads settings that
        // act on them.
        env->SetDevices(devices.All());
        options.userFolder = folder.Path(u"");
        options.autoexec = folder.Path(u"autoexec.cfg");
    }
    void TearDown() override
    {
        // The port tests pass the address of a vector local to the test. It no longer exists here,
        // so the pointer is dropped before the rest is taken down.
        zo::SetSerialPorts(nullptr);
        ConsoleFixture::TearDown();
    }
    // Kept between calls within a test, so a loop that starts several environments changes just
    // the fields it needs.
    zo::Environment::StartOptions options;
};

// StartUp() returns whether the options should be offered: with no settings file, on request,
// after a failed load or for an adapter that does not exist. It also registers the environment
// globally, and ShutDown() takes that back.
TEST_F(ConsoleStartUp, LoadsTheSettingsRunsAutoexecAndOffersTheOptions)
{
    // Nothing is registered until StartUp() has run.
    EXPECT_EQ(zo::GetConsoleValues(), nullptr);
    folder.Write("autoexec.cfg", std::string("maxFPS = 25;"));
    // No settings file yet: the options are offered.
    EXPECT_TRUE(env->StartUp(options));
    EXPECT_EQ(zo::GetEnvironment(), env.GetPtr());
    EXPECT_EQ(zo::GetConsoleValues(), env.GetPtr());
    EXPECT_EQ(zo::GetConsoleValues()->Text(u"net:port"), u"12542");
    // The default is 0, so 25 shows that autoexec.cfg was run.
    EXPECT_EQ(Narrow(Value(u"maxFPS")), "25.000000");
    // A missing settings file leads to the options but is not a failure.
    EXPECT_FALSE(env->IsConfigFailed());
    ASSERT_EQ(Narrow(Run(u"gfx:showFPS = true;")), "");
    // The argument true asks for a save, which is how showFPS gets into game.cfg. ShutDown(false)
    // leaves the file alone.
    env->ShutDown(true);
    EXPECT_EQ(zo::GetConsoleValues(), nullptr);
    EXPECT_EQ(zo::GetEnvironment(), nullptr);
    EXPECT_NE(ReadFile("game.cfg").find("gfx:showFPS = 1;\r\n"), std::string::npos);

    struct Case {
        const char* what;
        const char16_t* file;
        bool askConfig;
        bool asks;
    } cases[] = {
        {"a good file", u"gfx:vSync = 1;", false, false},
        {"/config", u"gfx:vSync = 1;", true, true},
        {"a broken file", u"gfx:vSync = ", false, true},
        {"an unknown adapter", u"gfx:adapter = \"Elsewhere\";", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new environment, as the last one has been shut down and still holds
        // its values.
        DropEnvironment();
        env = new zo::Environment;
        env->SetDevices(devices.All());
        WriteFile("mine.cfg", c.file);
        options.configName = u"mine.cfg";
        options.askConfig = c.askConfig;
        EXPECT_EQ(env->StartUp(options), c.asks);
        EXPECT_FALSE(env->IsConfigFailed());   // read and cleared
        EXPECT_EQ(Narrow(env->GetConfigPath()), Narrow(folder.Path(u"mine.cfg")));
        // Leaving the options by quitting does not save.
        env->ShutDown(false);
        // The file must be as long as it was written: two bytes of byte order mark and two for
        // each character. The 14 characters of the first case give 30 bytes, and a saved file
        // would be far longer.
        EXPECT_EQ(folder.Read("mine.cfg").size(), 2 + 2 * std::u16string(c.file).size());
    }
}

// With a list of ports in place, a choice that is not in it is replaced and reported. Both missing
// ports here fall to the next lower one present: 2 gives 1, and 4 gives 3.
TEST_F(ConsoleStartUp, SerialPortsThatAreMissingCannotBeChosen)
{
    const std::vector<zo::SerialPortEntry> ports = {{u"COM1", u"/dev/ttyS0"}, {u"COM3", u"/dev/ttyS2"}};
    zo::SetSerialPorts(&ports);
    env->StartUp(options);
    struct Case {
        const char16_t* line;
        const char* printed;
        const char16_t* value;
    } cases[] = {
        {u"com:port = \"3\";", "", u"3"},
        {u"com:port = \"2\";", "'2': unsupported value, using '1'", u"1"},
        {u"com:port = \"4\";", "'4': unsupported value, using '3'", u"3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.line));
        // Drops earlier messages, so that the log holds what this line alone printed.
        log.Clear();
        EXPECT_EQ(Narrow(Run(c.line)), "");
        EXPECT_EQ(Narrow(TakeLog()), c.printed);
        EXPECT_EQ(env->Text(u"com:port"), c.value);
    }
    env->ShutDown(false);
}

// An empty list means that there are no ports, unlike the null pointer set in TearDown(), which
// takes the list away.
TEST_F(ConsoleStartUp, NoSerialPortsAtAllStillStarts)
{
    const std::vector<zo::SerialPortEntry> none;
    zo::SetSerialPorts(&none);
    WriteFile("game.cfg", u"com:port = \"2\";\r\ngfx:showFPS = 1;\r\n");
    // The unsupported port in the file is no failure: the options are not offered, and the line
    // after it still runs.
    EXPECT_FALSE(env->StartUp(options));
    EXPECT_EQ(env->Bool(u"gfx:showFPS"), true);
    // With nothing to fall back on, the variable holds its default "1", and that is what the save
    // below writes.
    EXPECT_EQ(env->Text(u"com:port"), u"1");
    EXPECT_NE(Narrow(TakeLog()).find("'2': unsupported value, there are no supported values\n"), std::string::npos);
    env->ShutDown(true);
    EXPECT_NE(ReadFile("game.cfg").find("com:port = \"1\";\r\n"), std::string::npos);
}

} // namespace

namespace {

// Counts how often part occurs in text. The search resumes one character further on, so
// overlapping hits count too: "aa" occurs twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Load() may be nested, but only to a fixed depth, so a file that names itself ends with an error
// and not with an exhausted stack.
TEST_F(ConsoleStartUp, FilesThatLoadThemselvesStopAFewLevelsDownAndTheStartGoesOn)
{
    const std::u16string settings = folder.Path(u"game.cfg");
    const std::u16string autoexec = folder.Path(u"autoexec.cfg");
    // Each level adds 1 to maxFPS before it loads the file again, so the final value tells how
    // many levels ran, counting from the default 0.
    const std::u16string selfLoading = u"maxFPS = maxFPS + 1.0; Load(\"" + settings + u"\");";
    WriteFile("game.cfg", selfLoading);
    // The settings did not load whole: the options are offered.
    EXPECT_TRUE(env->StartUp(options));
    EXPECT_EQ(Narrow(Value(u"maxFPS")), "8.000000");   // eight levels ran, the ninth was stopped
    std::string logged = Narrow(TakeLog());
    // The error is reported once, not once for every level that is unwound.
    EXPECT_EQ(CountOf(logged, "^1Error loading \"" + Narrow(settings) + "\""), 1u) << logged;
    EXPECT_EQ(CountOf(logged, "    too many nested loads: a file that loads itself?"), 1u) << logged;
    // The player's file is kept as it was; the one written anew loads by itself.
    env->ShutDown(true);
    EXPECT_EQ(folder.Read("game.cfg.bak").size(), 2 + 2 * selfLoading.size());
    // The file is written from the variables and bindings, so statements such as Load() do not
    // come back.
    EXPECT_EQ(ReadFile("game.cfg").find("Load("), std::string::npos);

    // "autoexec.cfg" goes on after its own stopped load, and so does the start.
    DropEnvironment();
    env = new zo::Environment;
    env->SetDevices(devices.All());
    // The self-load stands first, so showFPS can become true only if the file continues after the
    // stopped load.
    WriteFile("autoexec.cfg", u"Load(\"" + autoexec + u"\"); gfx:showFPS = true;");
    env->StartUp(options);
    // This 8 was read from the game.cfg saved above, as this autoexec.cfg does not touch maxFPS.
    EXPECT_EQ(Narrow(Value(u"maxFPS")), "8.000000");
    EXPECT_EQ(env->Bool(u"gfx:showFPS"), true);
    logged = Narrow(TakeLog());
    EXPECT_EQ(CountOf(logged, "too many nested loads"), 1u) << logged;
    EXPECT_EQ(CountOf(logged, "^1Error loading \"" + Narrow(autoexec) + "\""), 1u) << logged;
    env->ShutDown(false);
}

// Load() and Save() accept a path only inside the permitted folders. Absolute paths elsewhere, a
// leading "..", a drive letter, and a ".." hidden behind the player's own folder are each refused.
TEST_F(ConsoleStartUp, ScriptsLoadAndSaveOnlyInsideTheProgramsAndThePlayersFolders)
{
    env->StartUp(options);
    WriteFile("mine.cfg", u"gfx:showFPS = true;");
    TakeLog();
    const std::string refused = " is not a file name inside the program's folders";
    struct Case {
        std::u16string line;
        // Empty where the call is allowed.
        std::string logged;
    } cases[] = {
        {u"Load(\"/etc/passwd\");", "Error: /etc/passwd" + refused},
        {u"Load(\"../game.cfg\");", "Error: ../game.cfg" + refused},
        {u"Load(\"C:\\\\boot.ini\");", "Error: C:\\boot.ini" + refused},
        {u"Load(\"" + folder.Path(u"../mine.cfg") + u"\");", "Error: " + Narrow(folder.Path(u"../mine.cfg")) + refused},
        {u"Save(\"/tmp/game.cfg\");", "Error: /tmp/game.cfg" + refused},
        {u"Load(\"" + folder.Path(u"mine.cfg") + u"\");", ""},
        {u"Save(\"" + folder.Path(u"saved.cfg") + u"\");", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.line));
        // A refusal is not a script error, so Run() returns nothing in either case and the log
        // tells them apart.
        EXPECT_EQ(Narrow(Run(c.line)), "");
        const std::string logged = Narrow(TakeLog());
        // An allowed call may log other messages, so just the word "Error" is ruled out; a refusal
        // must match in full.
        if (c.logged.empty())
            EXPECT_EQ(logged.find("Error"), std::string::npos) << logged;
        else
            EXPECT_EQ(logged, c.logged);
    }
    EXPECT_EQ(env->Bool(u"gfx:showFPS"), true);
    // The order of the cases matters: mine.cfg is loaded before saved.cfg is written, so the saved
    // file holds the changed flag.
    EXPECT_NE(ReadFile("saved.cfg").find("gfx:showFPS = 1;"), std::string::npos);
    env->ShutDown(false);
}

// The settings name comes from the start options and is joined to the player's folder. A name that
// would lead out of it is reported and replaced by game.cfg, and the start goes on.
TEST_F(ConsoleStartUp, ASettingsNameOutsideThePlayersFolderIsRefused)
{
    // The third name goes into "sub" and then up twice, which ends above the folder. It uses
    // backslashes, so these must count as separators too.
    for (const char16_t* name : {u"../../x", u"/tmp/x.cfg", u"sub\\..\\..\\x"}) {
        SCOPED_TRACE(Narrow(name));
        DropEnvironment();
        env = new zo::Environment;
        env->SetDevices(devices.All());
        options.configName = name;
        env->StartUp(options);
        EXPECT_EQ(Narrow(env->GetConfigPath()), Narrow(folder.Path(u"game.cfg")));
        EXPECT_NE(Narrow(TakeLog()).find("^1Refused settings file name outside the player's folder: '" + Narrow(name) +
                                         "', using game.cfg"),
                  std::string::npos);
        env->ShutDown(false);
    }
}

} // namespace
