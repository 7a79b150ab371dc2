/*
 * Runs an installed copy of velkin through a shell that sends standard error to a file, then
 * compares exit code, run log, message boxes and written settings with what is expected. The
 * fixture makes the install and the player's home; a test adjusts the environment or the installed
 * files, calls Run, and only then reads the results. Run waits for the exit, so the files are
 * finished by the time they are read. Each Run overwrites the standard error file, so the boxes
 * are those of the latest run.
 */
#include "platform/os/pfUtf8.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// velkin's start-up and shut-down as the player meets them: the whole start on a real
// display, and the starts that end early on the requirements or a missing file, with
// the message boxes answered by script and written to standard error.
namespace {

namespace fs = std::filesystem;

// The start-up's and shut-down's lines, in the order the run log holds them.
const char* const kRunLines[] = {
    "Initializing Zorvane engine...",
    "Creating Device...",
    "Device created",
    "Loading game data...",
    "Game data loaded...",
    "Unloading game data...",
    "Game data unloaded...",
    "Destroying device...",
    "Device destroyed",
    "Shutting down Zorvane engine...",
    "Shutting down complete",
};

// The game's part of "game.cfg" on a fresh install, after the engine's lines.
const char* const kGameLines =
    "gfx:shadows = 1;\r\n"
    "gfx:postprocessing = 1;\r\n"
    "music:volume = 1.000000;\r\n"
    "drawHud = 1;\r\n"
    "game:snookerEnv = \"\";\r\n"
    "game:debugLogShotProc = 0;\r\n"
    "game:freeCamera = 0;\r\n";

// The first of the lines that is missing or out of order; "" when all stand in order.
std::string FirstLineOutOfOrder(const std::string& log, const std::vector<std::string>& lines)
{
    // Each search starts behind the previous match. With the log "B A" and the lines A, B, A is
    // found at 2, the search for B starts at 3 and fails, and B is returned.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        if (found == std::string::npos)
            return line;
        // Stepping over the whole match means a line listed twice must also stand in the log
        // twice.
        at = found + line.size();
    }
    return "";
}

class VelkinProgram : public testing::Test {
protected:
    // Members are built before the constructor's body runs, so home_ can already give the install
    // path. Each test has its own fixture and installs anew, which lets a test delete installed
    // files.
    VelkinProgram() : home_("home") { velkintest::InstallVelkin(home_.Native("install")); }

    // velkin from the install folder with its standard error in a file; the exit code
    // within 30 s.
    int Run(const std::vector<std::u16string>& arguments)
    {
        // The word after the script becomes $0 and the rest become "$@", so the shell never parses
        // an argument like Quit(); itself. exec replaces the shell with velkin, so the process
        // waited for, and its exit code, are velkin's own.
        std::vector<std::u16string> shell = {u"-c", u"exec \"$0\" \"$@\" 2>\"" + pf::Utf8ToUtf16(Errors()) + u"\"",
                                             pf::Utf8ToUtf16(home_.Native("install/velkin"))};
        shell.insert(shell.end(), arguments.begin(), arguments.end());
        const int pid = velkintest::Start(shell, "/bin/sh");
        return velkintest::ExitCodeWithin(pid, 30000);
    }
    std::string Errors() const { return home_.Native("stderr.txt"); }
    std::string Boxes() const { return test::ReadBytes(Errors()); }

    velkintest::PlayerHome home_;
};

TEST_F(VelkinProgram, TheWholeStartOnARealDisplayEndsWithZeroAndLeavesTheSettings)
{
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    test::ScopedEnv on("DISPLAY", display.Name()), software("LIBGL_ALWAYS_SOFTWARE", "1"),
        oneThread("LP_NUM_THREADS", "0"), dialog("VK_DIALOG_ANSWERS", "ok");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");
    // The /cfg path climbs out of its folder with "..", and the checks below want it refused in
    // the log and no such file beside the user folder.
    ASSERT_EQ(Run({u"/debug", u"/__up2date__", u"/cfg=../outside.cfg", u"Quit();"}), 0) << Boxes();
    const std::string log = home_.RunLogs();
    EXPECT_NE(log.find("/cfg=../outside.cfg ignored"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(home_.UserFolder().parent_path() / "outside.cfg"));
    EXPECT_EQ(FirstLineOutOfOrder(log, {std::begin(kRunLines), std::end(kRunLines)}), "") << log;
    EXPECT_EQ(log.find("Critical Error"), std::string::npos) << log;
    const std::string cfg = velkintest::ReadUtf16File(home_.UserFolder() / "game.cfg");
    // The sizes are unsigned: with a shorter file the subtraction below would wrap round and
    // substr would throw, so the test stops here instead.
    ASSERT_GE(cfg.size(), std::string(kGameLines).size()) << cfg;
    // Only the tail is compared, which leaves the engine's lines before it free to change.
    EXPECT_EQ(cfg.substr(cfg.size() - std::string(kGameLines).size()), kGameLines) << cfg;
    // find gives the first match. The game's own copy of this line is in the tail, so a match
    // ahead of UnbindAll has to be another one.
    EXPECT_LT(cfg.find("music:volume = 1.000000;"), cfg.find("UnbindAll();")) << "the engine's line as well";
    EXPECT_NE(velkintest::ReadUtf16File(home_.UserFolder() / "config.xml").find("ConfigData"), std::string::npos);
}

TEST_F(VelkinProgram, UnmetRequirementsEndWithTheirReportAndTheSettingsWritten)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    // The two values sit on either side of the limit: 80 % of 256 is 204.8, cut to 204, so 203
    // fails and 204 is the smallest that passes.
    struct Case {
        const char* megabytes;
        bool passes;
    } cases[] = {
        {"203", false},   // under 80 % of 256, cut to whole megabytes
        {"204", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        // Both cases use the same home, so what the earlier run left is cleared first; otherwise
        // its files could answer for this run.
        fs::remove_all(home_.Native("home/.local/share"));
        test::ScopedEnv memory("VK_TEST_INSTALLED_MEMORY_MB", c.megabytes);
        // Unmet requirements are not an error to the caller: both cases end with 0, and the box
        // and the log tell them apart.
        ASSERT_EQ(Run({u"/debug", u"Quit();"}), 0) << Boxes();
        const std::string log = home_.RunLogs();
        const std::string boxes = Boxes();
        const std::string report = "message box [Information] Your computer doesn't meet minimum system "
                                   "requirements: \n256 MB RAM required\n -> ok";
        // Comparing two truth values checks both directions at once: the report must appear for
        // 203 and must be absent for 204.
        EXPECT_EQ(boxes.find(report) != std::string::npos, !c.passes) << boxes;
        EXPECT_EQ(log.find("Loading game data...") != std::string::npos, c.passes) << log;
        EXPECT_EQ(fs::exists(home_.UserFolder() / "config.xml"), c.passes) << "a record only after a load";
        EXPECT_TRUE(fs::exists(home_.UserFolder() / "game.cfg"));
        EXPECT_NE(log.find("Shutting down complete"), std::string::npos) << log;
        EXPECT_EQ(boxes.find("Critical Error"), std::string::npos) << boxes;
    }
}

TEST_F(VelkinProgram, AMissingTextTableIsACriticalErrorEndingWithOne)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    fs::remove(home_.Native("install/language/english/strings.xml"));
    EXPECT_EQ(Run({u"/debug", u"Quit();"}), 1);
    const std::string boxes = Boxes();
    // The box is matched in two parts, since the path between them depends on where the install
    // lies.
    EXPECT_NE(boxes.find("message box [Critical Error] Failed to open file "), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("strings.xml"), std::string::npos) << boxes;
    const std::string log = home_.RunLogs();
    EXPECT_EQ(log.find("Creating Device..."), std::string::npos) << "the start ended before the device\n" << log;
    // Even this early failure goes through the shut-down to its last line.
    EXPECT_NE(log.find("Shutting down complete"), std::string::npos) << log;
}

} // namespace
