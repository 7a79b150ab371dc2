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

#include <chrono>
#include <cstdio>
#include <thread>

// velkin's window as a person sees it: the graphics device clears it black every frame.
namespace {

TEST(VelkinWindow, EveryFrameIsClearedBlack)
{
    test::UpdaterDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    velkintest::PlayerHome home;
    test::ScopedEnv on("DISPLAY", display.Name()), software("LIBGL_ALWAYS_SOFTWARE", "1"),
        oneThread("LP_NUM_THREADS", "0");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");
    const int pid = velkintest::Start({u"/debug"});
    const std::string window = velkintest::WaitForWindow("Snooker");
    EXPECT_FALSE(window.empty()) << "no window";

    // The frames keep coming; a few seconds let the first ones reach the screen.
    std::vector<std::string> seen;
    const std::vector<std::string> black(18, std::string(24, '.'));
    for (int tries = 0; tries < 50 && seen != black; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        seen = velkintest::SampleScreen(display.Name());
    }
    EXPECT_EQ(seen, black);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
