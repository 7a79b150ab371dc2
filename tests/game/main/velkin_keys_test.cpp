#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// With "/debuginfo" the default bindings hold F9 "Quit();": a real key press on the
// player's window ends the run cleanly.
TEST(VelkinKeys, F9EndsADebugInfoRunWithZero)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    velkintest::PlayerHome home;
    test::ScopedEnv on("DISPLAY", display.Name()), oneThread("LP_NUM_THREADS", "0");
    unsetenv("SDL_VIDEODRIVER");

    const int pid = velkintest::Start({u"/debug", u"/debuginfo"});
    const std::string window = velkintest::WaitForWindow("Snooker");
    ASSERT_FALSE(window.empty()) << "no window";
    velkintest::CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
    // Pressed until the run ends: the presses before the window is active go nowhere, and
    // a sanitized start on a loaded machine takes its time after the window shows.
    const auto deadline = std::chrono::steady_clock::now() + 2 * test::kPatience;
    int code = -1;
    for (bool last = false; code < 0 && !last;) {
        velkintest::CommandOutput("xdotool key F9");
        last = std::chrono::steady_clock::now() >= deadline;
        code = velkintest::ExitCodeWithin(pid, 500, last);
    }
    EXPECT_EQ(code, 0) << "F9 did not end the run";
}

} // namespace
