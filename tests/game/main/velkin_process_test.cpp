/*
 * Starts the game as a child process and judges it only from outside: by its exit code, its run
 * log, its settings file and, on a virtual X display, its window. Each test sets its environment
 * variables before the start, because they are meant for the child. It then waits for the exit
 * before it reads the log or the settings, which are complete only once the run is over.
 */
#include "platform/os/pfProcess.h"
#include "platform/os/pfSingleInstance.h"
#include "platform/os/pfUtf8.h"
#include "platform/window/pfDisplayLoss.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class VelkinProcess : public testing::Test {
protected:
    int Start(const std::vector<std::u16string>& arguments) { return velkintest::Start(arguments); }
    fs::path UserFolder() const { return home_.UserFolder(); }
    std::string RunLogs() const { return home_.RunLogs(); }

    // GoogleTest builds a new fixture for each test, so this home is not shared between tests. It
    // outlives the test body's locals, such as the environment settings and the display.
    velkintest::PlayerHome home_;
};

TEST_F(VelkinProcess, AQuitWordEndsTheRunWithZeroAndTheSettingsAreWritten)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    // The line that cannot compile stands between the two good ones on purpose: the run reaches
    // Quit only if a script error is logged and the next argument still runs.
    const int pid = Start({u"/debug", u"snd:volume = 0.25;", u"Nope(", u"Quit();"});
    ASSERT_EQ(velkintest::ExitCodeWithin(pid, 20000), 0);
    const std::string log = RunLogs();
    EXPECT_NE(log.find("Command line: "), std::string::npos);
    EXPECT_NE(log.find("Program started (velkin version"), std::string::npos);
    EXPECT_NE(log.find("Initializing Zorvane engine..."), std::string::npos);
    EXPECT_NE(log.find("Error executing script: Nope("), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down complete"), std::string::npos);
    // Quit comes from the command line, so the run ends before its first frame.
    EXPECT_NE(log.find("Number of frames = 0"), std::string::npos);
    EXPECT_NE(log.find("Program closed"), std::string::npos);
    EXPECT_EQ(log.find("Critical Error"), std::string::npos);
    // The script line ran before the settings were written at the end.
    const std::string cfg = velkintest::ReadUtf16File(UserFolder() / "game.cfg");
    // The value is written with six decimals, so 0.25 has to be matched as 0.250000.
    EXPECT_NE(cfg.find("snd:volume = 0.250000;"), std::string::npos) << cfg;
}

TEST_F(VelkinProcess, APasswordOnTheCommandLineNeverReachesTheRunLog)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    // Set, set by a line that does not compile, and bound to a key (never pressed).
    const int pid = Start({u"/debug", u"net:password = \"hunter2\";", u"net:password = \"swordfish\" +;",
                           u"Bind(\"F1\", \"pressed\", \"net:password = \\\"tiger\\\";\"); BindList();", u"Quit();"});
    ASSERT_EQ(velkintest::ExitCodeWithin(pid, 20000), 0);
    const std::string log = RunLogs();
    // The words are searched for bare, without their quotes, so a different form of quoting in the
    // log cannot hide one.
    for (const char* secret : {"hunter2", "swordfish", "tiger"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    // An empty log would pass the loop above too, so the lines that would have carried the words
    // must be there.
    EXPECT_NE(log.find("Command line: "), std::string::npos);
    // The mask has eight asterisks whatever the length: the nine letters of swordfish and the five
    // of tiger give the same text. Quotes stand in the log as entities.
    EXPECT_NE(log.find("Error executing script: net:password = &quot;********&quot; +;"), std::string::npos) << log;
    EXPECT_NE(log.find("when F1 pressed: &quot;net:password = &quot;********&quot;;&quot;"), std::string::npos) << log;
    const std::string cfg = velkintest::ReadUtf16File(UserFolder() / "game.cfg");
    EXPECT_EQ(cfg.find("hunter2"), std::string::npos) << cfg;
}

TEST_F(VelkinProcess, ALostDisplayEndsTheRunWithItsErrorAndGivesBackTheLock)
{
    // Declared before the environment settings, so it is destroyed after them and DISPLAY does not
    // outlive its server inside the test.
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    test::ScopedEnv on("DISPLAY", display.Name()), software("LIBGL_ALWAYS_SOFTWARE", "1"),
        oneThread("LP_NUM_THREADS", "0");
    // An inherited driver choice such as offscreen would keep SDL away from the X display, and no
    // window would appear.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");
    const int pid = Start({u"/debug"});
    ASSERT_FALSE(velkintest::WaitForWindow("Snooker").empty()) << "no window";

    // The frames are being drawn and presented when the server goes.
    display.Kill();
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 20000), pf::kDisplayLostExitCode);
    const std::string log = RunLogs();
    EXPECT_NE(log.find("The connection to the display was lost"), std::string::npos) << log;
    // Starts as Failed, so Acquired below can only have been written by the call.
    pf::InstanceLock::State state = pf::InstanceLock::State::Failed;
    EXPECT_NE(pf::InstanceLock::Acquire(u"Snooker", state), nullptr);
    EXPECT_EQ(state, pf::InstanceLock::State::Acquired);
}

TEST_F(VelkinProcess, ACrashInTheStartUpLeavesItsReportAndStackInTheRunLog)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    test::ScopedEnv crash("VK_TEST_CRASH_IN_INIT", "1");
    const int pid = Start({u"/debug"});
    // A death by signal is reported the shell's way, as 128 plus the signal number: SIGSEGV is 11
    // on Linux, which gives 139.
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 20000), 128 + SIGSEGV);
    const std::string log = RunLogs();
    EXPECT_NE(log.find("WIN32 exception"), std::string::npos) << log;
    EXPECT_NE(log.find("CrashOnPurpose"), std::string::npos) << log;
}

TEST_F(VelkinProcess, TheWindowOpensAtTheCornerAndASecondStartBringsItBack)
{
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    test::ScopedEnv on("DISPLAY", display.Name()), oneThread("LP_NUM_THREADS", "0"),
        frames("VK_FRAME_COUNT", home_.Native("frames.txt"));
    unsetenv("SDL_VIDEODRIVER");
    const int first = Start({u"/debug"});
    const std::string window = velkintest::WaitForWindow("Snooker");
    ASSERT_FALSE(window.empty()) << "no window";
    // xdotool prints one value a line; grep drops the screen number and tr turns each line end
    // into a blank, hence the blank that closes the expected text.
    EXPECT_EQ(velkintest::CommandOutput("xdotool getwindowgeometry --shell " + window + " | grep -v SCREEN | tr '\\n' ' '"),
              "WINDOW=" + window + " X=0 Y=0 WIDTH=960 HEIGHT=720 ");

    // Put away, then a second start: it ends with 0 and the first window is back.
    velkintest::CommandOutput("xdotool windowunmap --sync " + window);
    // Shows that the window is really unmapped. Without this the search after the second start
    // could find a window that never went away.
    EXPECT_TRUE(velkintest::CommandOutput("xdotool search --onlyvisible --name '^Snooker$'").empty());
    const int second = Start({u"/debug"});
    EXPECT_EQ(velkintest::ExitCodeWithin(second, 60000), 0);
    // The same X window id means the first run's window was mapped again, not that a new one was
    // opened.
    EXPECT_EQ(velkintest::WaitForWindow("Snooker"), window);

    // The system's request to end is a clean end of the first run, once its frames run: a
    // start-up still loading on a loaded machine may outlast the signal's grace.
    EXPECT_TRUE(velkintest::FramesLater(2)) << "the first run draws no frames";
    kill(first, SIGTERM);
    // A process killed by an unhandled SIGTERM would give 128 + 15 = 143 by the same convention,
    // so 0 needs the signal to be turned into a normal end.
    EXPECT_EQ(velkintest::ExitCodeWithin(first, 60000), 0);
    EXPECT_TRUE(fs::exists(UserFolder() / "game.cfg"));
    const std::string log = RunLogs();
    EXPECT_NE(log.find("Creating main window...Ok"), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down complete"), std::string::npos);
}

} // namespace
