#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/UpdaterDisplay.h"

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
    test::UpdaterDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    test::TempFolder home;
    home.MakeFolder("run");
    chmod(home.Native("run").c_str(), 0700);
    test::ScopedEnv homeEnv("HOME", home.Native()), runtime("XDG_RUNTIME_DIR", home.Native("run")),
        data("XDG_DATA_HOME", home.Native(".local/share")), config("XDG_CONFIG_HOME", home.Native(".config")),
        answers("VK_MESSAGE_BOX_ANSWERS", "ok"), on("DISPLAY", display.Name()), oneThread("LP_NUM_THREADS", "0");
    unsetenv("SDL_VIDEODRIVER");

    std::string error;
    int pid = -1;
    ASSERT_TRUE(pf::StartProcess(pf::Utf8ToUtf16(VELKIN_PROGRAM), {u"/debug", u"/debuginfo"}, error, &pid)) << error;
    const std::string window =
        velkintest::CommandOutput("timeout 15 xdotool search --sync --onlyvisible --name '^Snooker$' 2>/dev/null | head -1");
    ASSERT_FALSE(window.empty()) << "no window";
    velkintest::CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
    // Pressed until the run ends: the first presses may come before the window is active.
    constexpr int kAttempts = 20;
    int code = -1;
    for (int attempt = 0; attempt < kAttempts && code < 0; ++attempt) {
        velkintest::CommandOutput("xdotool key F9");
        code = velkintest::ExitCodeWithin(pid, 500, attempt == kAttempts - 1);
    }
    EXPECT_EQ(code, 0);
}

} // namespace
