/*
 * Checks how the console environment writes its variables and key bindings to a settings file and
 * restores them by running that file as a script. The tests change state through Run() or a
 * prepared file, call SaveConfig() or LoadConfig(), then compare the file text, the bindings held
 * by the devices, the log and the failed flag. Two constants give the exact lines expected, in
 * file order. What a load found carries over to the next save, which may back up the old file or
 * refuse to write, so the order of loads and saves within a test matters.
 */
#include "ConsoleFixture.h"
#include "script/console/zoConsolePrint.h"
#include "tests/support/UnreadablePaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using test::Narrow;

// The settings file, written and read back.
class ConsoleConfigFile : public test::ConsoleFixture {
protected:
    // The language folders must exist before MakeEnvironment() runs, because the language list is
    // loaded from them there and the tests switch to "russian" by name.
    void SetUp() override
    {
        folder.MakeFolder("language");
        folder.MakeFolder("language/russian");
        folder.MakeFolder("language/english");
        // A plain file beside the two folders, so the list is loaded from a folder that holds more
        // than languages.
        folder.Write("language/readme.txt", std::string("not a language"));
        MakeEnvironment();
    }

    // Also called by the round-trip test after DropEnvironment(), so the second environment gets a
    // language list as well. Without it the saved language line would have no list to be matched
    // with.
    void MakeEnvironment()
    {
        // The qualified name is needed: this method hides the base one, and a plain call would
        // recurse without end. It has to come first, as env is used below.
        ConsoleFixture::MakeEnvironment();
        languages = new zo::LangInfo;
        languages->Load(folder.Path(u"language/"));
        env->SetLangInfo(languages);
    }

    // The graphics state the file restores goes back to the machine's own.
    void ResetMachine()
    {
        // The devices belong to the fixture and outlive an environment, so the device and mode a
        // test chose are still there for the next one. Without this reset a load could seem to
        // restore them while doing nothing. The mode matches "800 x 600 x 32 x 60" in
        // kDefaultFile.
        devices.graphics.device = 0;
        devices.graphics.mode = {800, 600, 32, 60};
    }

    // Gives the full path that the environment's calls take, while ReadFile() and WriteFile() take
    // the bare name inside the same folder.
    std::u16string Path(const char16_t* name = u"game.cfg") const { return folder.Path(name); }

    x::H<zo::LangInfo> languages;
};

// Every saved variable in its file order: the script that changes it and the line the
// file then holds.
struct SavedLine {
    // Script source handed to Run(), so quotes and backslashes are escaped twice, once for C++ and
    // once for the script.
    const char16_t* script;
    // Holds no line end; the round-trip test appends "\r\n" to each.
    const char* line;
};
// The rows must stay in file order, since the expected file is built by joining them. Apart from
// the adapter, each value differs from the one in kDefaultFile, so a variable that was not
// restored shows up. Several lines differ from their script: reals get six decimals, flags become
// 0 or 1, a choice given as the number 8 is written as "8", a mode without depth and rate is
// completed to 16 and 60, and the server name is cut to 20 characters.
const SavedLine kChangedLines[] = {
    {u"language = \"russian\";", "language = \"russian\";"},
    {u"gfx:adapter = \"Recording Adapter\";", "gfx:adapter = \"Recording Adapter\";"},
    {u"gfx:device = \"REF\";", "gfx:device = \"REF\";"},
    {u"gfx:mode = \"1024 x 768\";", "gfx:mode = \"1024 x 768 x 16 x 60\";"},
    {u"gfx:brightness = -12.5;", "gfx:brightness = -12.500000;"},
    {u"gfx:contrast = 300;", "gfx:contrast = 300.000000;"},
    {u"gfx:gamma = 2.0625;", "gfx:gamma = 2.062500;"},
    {u"gfx:showFPS = true;", "gfx:showFPS = 1;"},
    {u"gfx:texFilter = \"point\";", "gfx:texFilter = \"point\";"},
    {u"gfx:maxAnisotropy = 8;", "gfx:maxAnisotropy = \"8\";"},
    {u"gfx:mipFilter = \"off\";", "gfx:mipFilter = \"off\";"},
    {u"gfx:texDetail = \"very_low\";", "gfx:texDetail = \"very_low\";"},
    {u"gfx:texQuality = \"16 bit\";", "gfx:texQuality = \"16 bit\";"},
    {u"gfx:texCompress = \"off\";", "gfx:texCompress = \"off\";"},
    {u"gfx:glow = \"medium\";", "gfx:glow = \"medium\";"},
    {u"gfx:materials = \"very_simple\";", "gfx:materials = \"very_simple\";"},
    {u"gfx:pixelShaders = \"off\";", "gfx:pixelShaders = \"off\";"},
    {u"gfx:vertexShaders = \"off\";", "gfx:vertexShaders = \"off\";"},
    {u"gfx:vertexShadersEmulation = \"on\";", "gfx:vertexShadersEmulation = \"on\";"},
    {u"gfx:screenshotFormat = \"hdr\";", "gfx:screenshotFormat = \"hdr\";"},
    {u"gfx:hugeScreenshot = 3;", "gfx:hugeScreenshot = \"3\";"},
    {u"gfx:vSync = true;", "gfx:vSync = 1;"},
    {u"snd:volume = 0.25;", "snd:volume = 0.250000;"},
    {u"snd:mute = true;", "snd:mute = 1;"},
    {u"music:volume = 0.125;", "music:volume = 0.125000;"},
    {u"music:mute = true;", "music:mute = 1;"},
    {u"mouse:sens = 3.5;", "mouse:sens = 3.500000;"},
    {u"mouse:flipY = true;", "mouse:flipY = 1;"},
    {u"slomo = 0.5;", "slomo = 0.500000;"},
    {u"maxFPS = 60;", "maxFPS = 60.000000;"},
    {u"aviDemo = 0.75;", "aviDemo = 0.750000;"},
    {u"com:port = \"3\";", "com:port = \"3\";"},
    {u"com:baudRate = \"9600\";", "com:baudRate = \"9600\";"},
    {u"com:stopBits = \"1.5\";", "com:stopBits = \"1.5\";"},
    {u"com:parity = \"mark\";", "com:parity = \"mark\";"},
    {u"com:flowControl = \"xon/xoff\";", "com:flowControl = \"xon/xoff\";"},
    {u"net:provider = \"Serial\";", "net:provider = \"Serial\";"},
    {u"net:ipAddress = \"10.0.0.\\\"7\\\"\\\\\";", "net:ipAddress = \"10.0.0.\\\"7\\\"\\\\\";"},
    {u"net:port = \"2000\";", "net:port = \"2000\";"},
    {u"net:phone = \"\";", "net:phone = \"\";"},
    {u"net:serverName = \"a very long server name indeed\";", "net:serverName = \"a very long server n\";"},
    {u"net:playersLimit = 16;", "net:playersLimit = 16;"},
    {u"net:pureServer = true;", "net:pureServer = 1;"},
    {u"net:closedServer = true;", "net:closedServer = 1;"},
    {u"net:lobbyServerAddress = \"lobby:1\";", "net:lobbyServerAddress = \"lobby:1\";"},
    {u"net:proxyAddress = \"proxy\";", "net:proxyAddress = \"proxy\";"},
    {u"net:proxyPort = 3128;", "net:proxyPort = 3128;"},
};

// The whole file of an untouched environment, compared as one string, so order, number format and
// "\r\n" all count. UnbindAll() stands where the bindings would follow: loading the file clears
// the keys first, and bindings made before the load do not mix with those from the file.
const char* const kDefaultFile =
    "language = \"english\";\r\n"
    "gfx:adapter = \"Recording Adapter\";\r\n"
    "gfx:device = \"HAL\";\r\n"
    "gfx:mode = \"800 x 600 x 32 x 60\";\r\n"
    "gfx:brightness = 0.000000;\r\n"
    "gfx:contrast = 255.000000;\r\n"
    "gfx:gamma = 1.000000;\r\n"
    "gfx:showFPS = 0;\r\n"
    "gfx:texFilter = \"anisotropic\";\r\n"
    "gfx:maxAnisotropy = \"128\";\r\n"
    "gfx:mipFilter = \"linear\";\r\n"
    "gfx:texDetail = \"high\";\r\n"
    "gfx:texQuality = \"default\";\r\n"
    "gfx:texCompress = \"on\";\r\n"
    "gfx:glow = \"high\";\r\n"
    "gfx:materials = \"complex\";\r\n"
    "gfx:pixelShaders = \"on\";\r\n"
    "gfx:vertexShaders = \"on\";\r\n"
    "gfx:vertexShadersEmulation = \"off\";\r\n"
    "gfx:screenshotFormat = \"bmp\";\r\n"
    "gfx:hugeScreenshot = \"1\";\r\n"
    "gfx:vSync = 0;\r\n"
    "snd:volume = 1.000000;\r\n"
    "snd:mute = 0;\r\n"
    "music:volume = 1.000000;\r\n"
    "music:mute = 0;\r\n"
    "mouse:sens = 1.000000;\r\n"
    "mouse:flipY = 0;\r\n"
    "slomo = 1.000000;\r\n"
    "maxFPS = 0.000000;\r\n"
    "aviDemo = 0.000000;\r\n"
    "com:port = \"1\";\r\n"
    "com:baudRate = \"115200\";\r\n"
    "com:stopBits = \"1\";\r\n"
    "com:parity = \"none\";\r\n"
    "com:flowControl = \"rts/dtr\";\r\n"
    "net:provider = \"TCPIP\";\r\n"
    "net:ipAddress = \"\";\r\n"
    "net:port = \"12542\";\r\n"
    "net:phone = \"123456\";\r\n"
    "net:serverName = \"noname\";\r\n"
    "net:playersLimit = 2;\r\n"
    "net:pureServer = 0;\r\n"
    "net:closedServer = 0;\r\n"
    "net:lobbyServerAddress = \"\";\r\n"
    "net:proxyAddress = \"\";\r\n"
    "net:proxyPort = 0;\r\n"
    "UnbindAll();\r\n";

// Nothing is loaded or changed first, so the file shows the values the environment starts with.
TEST_F(ConsoleConfigFile, DefaultsAreWrittenLineForLine)
{
    env->SaveConfig(Path());
    EXPECT_EQ(ReadFile("game.cfg"), kDefaultFile);
}

// Changes every row of kChangedLines, saves, loads into a second environment and saves again. The
// first file is checked against the table and the second against the first, so an error in either
// direction is caught.
TEST_F(ConsoleConfigFile, EveryVariableAndBindingSurvivesWriteAndRead)
{
    std::string expected;
    // Run() returns the error text, so an empty string means the script was accepted. The trace
    // names the row that failed.
    for (const SavedLine& saved : kChangedLines) {
        SCOPED_TRACE(Narrow(saved.script));
        ASSERT_EQ(Narrow(Run(saved.script)), "");
        expected += std::string(saved.line) + "\r\n";
    }
    // Pins the size of the table, so a row cannot be dropped from it without notice. A newly saved
    // variable needs a row and a new count here.
    ASSERT_EQ(std::size(kChangedLines), 47u);
    // Both are set but add nothing to the expected text: the password and the frame time must not
    // reach the file.
    ASSERT_EQ(Narrow(Run(u"net:password = \"secret\"; frame:time = 7;")), "");
    // The binding's text holds both an escaped quote and an escaped backslash. As an argument of
    // Bind() each of them is escaped once more, so \" becomes \\\" there and again in the saved
    // line.
    const std::u16string tricky = u"net:ipAddress = \"a\\\"b\\\\\"; Quit();";
    ASSERT_EQ(Narrow(Run(u"Bind(\"F1\", \"pressed\", \"gfx:showFPS = !gfx:showFPS;\");"
                         u"Bind(\"Mouse2\", \"holding\", \"net:ipAddress = \\\"a\\\\\\\"b\\\\\\\\\\\"; Quit();\");"
                         u"Bind(\"Esc\", \"non holding\", \"slomo = 1;\");"
                         u"Bind(\"Esc\", \"unpressed\", \"slomo = 2;\");")),
              "");
    // Index 1 is Mouse2. Checking the stored text before saving separates a mistake in parsing
    // from one in writing.
    ASSERT_EQ(devices.mouseKeys.GetScript(1, zo::kKeyHolding).GetText(), tricky);
    // The file does not follow the order of the Bind() calls: Esc comes before F1, the keyboard
    // before the mouse, and for Esc "unpressed" before "non holding", although they were bound the
    // other way round.
    expected += "UnbindAll();\r\n"
                "Bind(\"Esc\", \"unpressed\", \"slomo = 2;\");\r\n"
                "Bind(\"Esc\", \"non holding\", \"slomo = 1;\");\r\n"
                "Bind(\"F1\", \"pressed\", \"gfx:showFPS = !gfx:showFPS;\");\r\n"
                "Bind(\"Mouse2\", \"holding\", \"net:ipAddress = \\\"a\\\\\\\"b\\\\\\\\\\\"; Quit();\");\r\n";

    env->SaveConfig(Path());
    const std::string written = ReadFile("game.cfg");
    EXPECT_EQ(written, expected);

    // A fresh environment on the machine's own settings, with a binding of its own.
    DropEnvironment();
    // Must come before MakeEnvironment(), so that the new environment starts from 800 x 600 and
    // not from the mode the first one left.
    ResetMachine();
    MakeEnvironment();
    // This binding is not in the file. It has to be gone after the load, which shows that
    // UnbindAll() ran.
    ASSERT_EQ(Narrow(Run(u"Bind(\"F2\", \"pressed\", \"maxFPS = 1;\");")), "");
    env->LoadConfig(Path());
    EXPECT_FALSE(env->IsConfigFailed()) << Narrow(TakeLog());
    EXPECT_EQ(devices.keyboard.GetScript(60, zo::kKeyPressed).GetText(), u"");   // F2: gone
    EXPECT_EQ(devices.mouseKeys.GetScript(1, zo::kKeyHolding).GetText(), tricky);
    EXPECT_EQ(Narrow(Value(u"net:ipAddress")), "\"10.0.0.\"7\"\\\"");
    EXPECT_EQ(Narrow(Value(u"gfx:maxAnisotropy")), "8");
    // The mask is printed even though the password is empty here, as the next check shows, so the
    // output does not tell whether one is set.
    EXPECT_EQ(Narrow(Value(u"net:password")), "\"********\"");
    EXPECT_EQ(env->Text(u"net:password"), u"");   // never stored
    EXPECT_EQ(env->Text(u"gfx:device"), u"REF");

    // Saving what was just loaded must give the same text, or the file would drift with each run.
    env->SaveConfig(Path(u"again.cfg"));
    EXPECT_EQ(ReadFile("again.cfg"), written);
}

// The debug information switch decides whether a save adds the debug variables and whether a load
// sets default bindings. The test goes through off, on and off again.
TEST_F(ConsoleConfigFile, DebugVariablesAndDefaultBindingsOnlyWithDebugInfo)
{
    // Debug variables are changed while the switch is off, so the saved file must still equal
    // kDefaultFile.
    ASSERT_EQ(Narrow(Run(u"gfx:debugEffects = \"fx\\\\a\"; scene:PVSDebugPoint = 3;")), "");
    env->SaveConfig(Path());
    EXPECT_EQ(ReadFile("game.cfg"), kDefaultFile);
    env->LoadConfig(Path());
    EXPECT_EQ(devices.keyboard.GetScript(64, zo::kKeyPressed).GetText(), u"");

    devices.frame.debugInfo = true;
    // Both keys have defaults of their own, which lets the load show which side wins for each.
    ASSERT_EQ(Narrow(Run(u"Bind(\"F9\", \"pressed\", \"maxFPS = 9;\"); Bind(\"F6\", \"pressed\", \"maxFPS = 6;\");")), "");
    env->SaveConfig(Path());
    // Replaces the bindings by those in the file and then adds the defaults. Key 67 is F9, 64 is
    // F6 and 68 is F10.
    env->LoadConfig(Path());
    // F9 keeps what the file bound, F6 always gets the free-fly toggle, F10 the default.
    EXPECT_EQ(devices.keyboard.GetScript(67, zo::kKeyPressed).GetText(), u"maxFPS = 9;");
    EXPECT_EQ(devices.keyboard.GetScript(64, zo::kKeyPressed).GetText(), u"misc:freeFly = !misc:freeFly;");
    EXPECT_EQ(devices.keyboard.GetScript(68, zo::kKeyPressed).GetText(), u"ShowLog();Quit();");

    // The file was written before the load, so F6 still has the player's text in it and not the
    // toggle.
    const std::string file = ReadFile("game.cfg");
    // Found as one block, this also proves that the debug variables begin directly after the last
    // binding.
    const std::string bindings = "UnbindAll();\r\n"
                                 "Bind(\"F6\", \"pressed\", \"maxFPS = 6;\");\r\n"
                                 "Bind(\"F9\", \"pressed\", \"maxFPS = 9;\");\r\n"
                                 "gfx:resourceStatistics = -1;\r\n"
                                 "gfx:vertexStatistics = 0;\r\n"
                                 "gfx:showNormals = 0;\r\n"
                                 "gfx:showNormalsLength = 10.000000;\r\n";
    EXPECT_NE(file.find(bindings), std::string::npos) << file;
    EXPECT_NE(file.find("gfx:debugEffects = \"fx\\\\a\";\r\n"), std::string::npos);
    EXPECT_NE(file.find("scene:PVSDebugPoint = 3;\r\n"), std::string::npos);
    const std::string last = "net:clientStatistics = 0;\r\n";
    // The last occurrence must start exactly one line length before the end, so nothing may follow
    // it.
    EXPECT_EQ(file.rfind(last), file.size() - last.size());

    // The debug lines load without debug-info too.
    devices.frame.debugInfo = false;
    // Moves the value away from 3, so that the 3 checked below can come from the file alone.
    ASSERT_EQ(Narrow(Run(u"scene:PVSDebugPoint = 0;")), "");
    env->LoadConfig(Path());
    EXPECT_FALSE(env->IsConfigFailed());
    EXPECT_EQ(env->Int(u"scene:PVSDebugPoint"), 3);
}

// The file is compiled whole before it runs, so a syntax error on the third line leaves the first
// two without effect. The next save then moves the player's text to a backup before writing the
// current values.
TEST_F(ConsoleConfigFile, ABrokenLineChangesNothingAndThePlayersFileIsKept)
{
    devices.frame.debugInfo = true;
    const std::u16string broken = u"gfx:showFPS = 1;\nslomo = 2;\nsnd:volume = );\nmaxFPS = 30;\n";
    WriteFile("game.cfg", broken);
    // Raw bytes, so the backup is compared exactly, encoding included.
    const std::vector<uint8_t> original = folder.Read("game.cfg");

    env->LoadConfig(Path());
    EXPECT_TRUE(env->IsConfigFailed());
    EXPECT_EQ(env->Bool(u"gfx:showFPS"), false);
    EXPECT_EQ(Narrow(Value(u"slomo")), "1.000000");
    // Takes the collected log and empties it. The report names the file and the line of the error.
    const std::string report = Narrow(TakeLog());
    EXPECT_NE(report.find("^1Error loading \"" + Narrow(Path()) + "\"\n |     "), std::string::npos) << report;
    EXPECT_NE(report.find("line=3"), std::string::npos) << report;
    // The default bindings are set all the same.
    EXPECT_EQ(devices.keyboard.GetScript(67, zo::kKeyPressed).GetText(), u"Quit();");

    // The first save after the failed load: the backup must equal the original bytes, and the new
    // file holds showFPS = 0, as the broken one changed nothing.
    env->SaveConfig(Path());
    EXPECT_EQ(folder.Read("game.cfg.bak"), original);
    EXPECT_NE(ReadFile("game.cfg").find("gfx:showFPS = 0;\r\n"), std::string::npos);
    // Only the file that failed is kept, and only once.
    WriteFile("game.cfg.bak", u"older");
    // The marker text "older" would be overwritten if this second save made a backup too.
    env->SaveConfig(Path());
    EXPECT_EQ(ReadFile("game.cfg.bak"), "older");

    // Mended by hand and loaded again, the file is no longer kept.
    WriteFile("game.cfg", u"snd:volume = );");
    env->LoadConfig(Path());
    WriteFile("game.cfg", u"snd:volume = 0.5;");
    // A good load clears the failure left by the one before, so the save below makes no backup.
    env->LoadConfig(Path());
    env->SaveConfig(Path());
    EXPECT_EQ(ReadFile("game.cfg.bak"), "older");
    EXPECT_EQ(Narrow(Value(u"snd:volume")), "0.500000");
}

// When the file exists but cannot be read, there is nothing to back up, so SaveConfig() must leave
// the path alone. This is stricter than for a broken file, which is copied and then replaced.
TEST_F(ConsoleConfigFile, AFileThatCannotBeReadIsNeverWrittenOver)
{
    devices.frame.debugInfo = true;
    const std::string path = folder.Native("game.cfg");
    for (const test::UnreadablePath& u : test::UnreadablePaths(folder.Native())) {
        SCOPED_TRACE(u.what);
        // Clears what the previous round put there before the next kind of obstacle is made.
        test::RemovePath(path);
        u.make(path);
        // symlink_status() does not follow links, so a link is compared as a link and not as its
        // target.
        const auto kind = std::filesystem::symlink_status(path).type();
        TakeLog();
        env->LoadConfig(Path());
        EXPECT_TRUE(env->IsConfigFailed());
        EXPECT_EQ(devices.keyboard.GetScript(67, zo::kKeyPressed).GetText(), u"Quit();");
        // The refusal must not depend on this flag: the environment has to remember the unreadable
        // file separately.
        env->SetConfigFailed(false);
        env->SaveConfig(Path());
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << "what the player had stays";
        // No backup either, since its content could not be read.
        EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
        const std::string report = Narrow(TakeLog());
        EXPECT_NE(report.find("^1Error loading \"" + path + "\""), std::string::npos) << report;
        EXPECT_NE(report.find("the file is kept and not written"), std::string::npos) << report;
        EXPECT_NE(report.find("^1\"" + path + "\" is not saved: it could not be read"), std::string::npos) << report;
    }
    // Readable again, it is saved again.
    test::RemovePath(path);
    WriteFile("game.cfg", u"snd:volume = 0.5;");
    // A successful load lifts the refusal, and the save after it writes the file again.
    env->LoadConfig(Path());
    env->SaveConfig(Path());
    EXPECT_NE(ReadFile("game.cfg").find("snd:volume = 0.500000;"), std::string::npos);
}

// The bound is 4 << 20 = 4194304 bytes, and the file is made one byte longer, 4194305, the
// smallest size to be refused.
TEST_F(ConsoleConfigFile, AFilePastItsBoundIsRefusedBeforeItIsRead)
{
    // Sparse: a valid line, then zeros up to one byte past the bound.
    WriteFile("game.cfg", u"snd:volume = 0.5;");
    // Growing a file this way fills the new part with zeros, so the valid line still stands at its
    // start.
    std::filesystem::resize_file(folder.Native("game.cfg"), (4u << 20) + 1);
    TakeLog();
    env->LoadConfig(Path());
    EXPECT_TRUE(env->IsConfigFailed());
    // That line must not have run, or the file was read in spite of its size.
    EXPECT_NE(Narrow(Value(u"snd:volume")), "0.500000");
    const std::string report = Narrow(TakeLog());
    EXPECT_NE(report.find("^1Error loading \"" + Narrow(Path()) + "\""), std::string::npos) << report;
    EXPECT_NE(report.find("4194305 bytes, more than the 4194304 a file of its kind holds"), std::string::npos) << report;
}

// Unlike a syntax error, a failure while running keeps the effects of the statements before it.
// The bad script is just a string argument to Bind(), so the file compiles and fails when Bind()
// runs: showFPS is set and vSync is not.
TEST_F(ConsoleConfigFile, ARunTimeFailureKeepsWhatRanBeforeIt)
{
    WriteFile("game.cfg", u"gfx:showFPS = true;\r\nBind(\"F1\", \"pressed\", \"this is not a script\");\r\n"
                          u"gfx:vSync = true;\r\n");
    auto* console = new test::FakeConsole;
    zo::SetConsoleOutput(console);
    env->LoadConfig(Path());
    // Detached before the checks, and before the console is deleted further down.
    zo::SetConsoleOutput(nullptr);
    EXPECT_TRUE(env->IsConfigFailed());
    EXPECT_EQ(env->Bool(u"gfx:showFPS"), true);
    EXPECT_EQ(env->Bool(u"gfx:vSync"), false);
    // Bind() stores the text before its failure stops the file, so F1 holds a script that does not
    // compile.
    EXPECT_EQ(devices.keyboard.GetScript(59, zo::kKeyPressed).GetText(), u"this is not a script");
    // With a console the two report lines go there, without line feeds.
    ASSERT_EQ(console->lines.size(), 2u);
    EXPECT_EQ(Narrow(console->lines[0]), "^1Error loading \"" + Narrow(Path()) + "\"");
    EXPECT_EQ(console->lines[1].substr(0, 4), u"    ");
    delete console;
}

// A binding that does not compile stops the load at its line; written back, it would
// stop every later load there too, and the bindings after it would be lost for good.
TEST_F(ConsoleConfigFile, ABindingThatDoesNotCompileIsNotWrittenBack)
{
    // The first line fails when it runs, so the F1 binding after it is not reached and is made by
    // hand below.
    WriteFile("game.cfg", u"Bind(\"A\", \"holding\", \"mouse:sens +=  n1iB;\");\r\n"
                          u"Bind(\"F1\", \"pressed\", \"slomo = 2;\");\r\n");
    env->LoadConfig(Path());
    EXPECT_TRUE(env->IsConfigFailed());
    ASSERT_EQ(Narrow(Run(u"Bind(\"F1\", \"pressed\", \"slomo = 2;\");")), "");
    env->SaveConfig(Path());
    const std::string written = ReadFile("game.cfg");
    EXPECT_EQ(written.find("Bind(\"A\""), std::string::npos) << written;
    EXPECT_NE(written.find("Bind(\"F1\", \"pressed\", \"slomo = 2;\");\r\n"), std::string::npos) << written;

    // Clears the first failure, so the flag checked next tells about this load alone.
    env->SetConfigFailed(false);
    env->LoadConfig(Path());
    EXPECT_FALSE(env->IsConfigFailed());
    EXPECT_EQ(devices.keyboard.GetScript(59, zo::kKeyPressed).GetText(), u"slomo = 2;");
    // A later text that compiles is written again.
    ASSERT_EQ(Narrow(Run(u"Bind(\"A\", \"holding\", \"slomo = 3;\");")), "");
    // The key is not barred for good: what counts is whether its present text compiles.
    env->SaveConfig(Path());
    EXPECT_NE(ReadFile("game.cfg").find("Bind(\"A\", \"holding\", \"slomo = 3;\");"), std::string::npos);
}

TEST_F(ConsoleConfigFile, AnsiFileWithoutByteOrderMarkLoads)
{
    // Written as raw bytes, with no mark in front. The byte E9 must become U+00E9, which reading
    // as UTF-8 would not give.
    folder.Write("game.cfg", std::string("gfx:showFPS = 1;\r\nnet:serverName = \"caf\xE9\";\r\n"));
    env->LoadConfig(Path());
    EXPECT_FALSE(env->IsConfigFailed());
    EXPECT_EQ(env->Bool(u"gfx:showFPS"), true);
    EXPECT_EQ(env->Text(u"net:serverName"), u"caf\u00E9");
}

// The file does not exist. In contrast to LoadConfig(), ExecFile() leaves the failed flag alone
// and writes to the log even though a console is attached.
TEST_F(ConsoleConfigFile, ExecFileReportsOnlyToTheProgramLog)
{
    auto* console = new test::FakeConsole;
    zo::SetConsoleOutput(console);
    env->ExecFile(Path(u"autoexec.cfg"));
    zo::SetConsoleOutput(nullptr);
    EXPECT_FALSE(env->IsConfigFailed());
    EXPECT_TRUE(console->lines.empty());
    // In the log the file's line keeps its line feed, which the console form leaves out.
    const std::vector<std::u16string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Narrow(lines[0]), "^1Error loading \"" + Narrow(Path(u"autoexec.cfg")) + "\"\n");
    EXPECT_EQ(Narrow(lines[1].substr(0, 4)), "    ");
    delete console;
}

// The save must report the failure and must not create the missing folders itself.
TEST_F(ConsoleConfigFile, SaveIntoAMissingFolderIsReported)
{
    env->SaveConfig(Path(u"no/such/folder/game.cfg"));
    const std::string report = Narrow(TakeLog());
    EXPECT_EQ(report.substr(0, 2), "^1") << report;
    EXPECT_FALSE(folder.Exists("no"));
}

} // namespace
