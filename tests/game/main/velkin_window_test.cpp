#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ChildProcess.h"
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
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// velkin's window as a person sees it: the graphics device clears it black every frame,
// as the table screen of an installation without the table shows, past the login screen
// and with the cursor moved off the screen.
namespace {

TEST(VelkinWindow, EveryFrameIsClearedBlack)
{
    velkintest::VelkinClient run{960, 720, velkintest::Installed::WithAnEmptyScreen};
    ASSERT_TRUE(run.Ready()) << run.Error();
    const int pid = run.Start({u"/debug"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::PlayOffline(run.Display())) << "the login screen stays";
    ASSERT_TRUE(velkintest::ParkCursor(run.Display())) << "the mouse cursor stays at the top left";

    // The frames keep coming; one a few frames later shows the parked cursor gone.
    std::vector<std::string> seen;
    const std::vector<std::string> black(18, std::string(24, '.'));
    for (int tries = 0; tries < 50 && seen != black; ++tries) {
        run.FramesLater(3);
        seen = velkintest::SampleScreen(run.Display());
    }
    EXPECT_EQ(seen, black);

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

// A start of its own: a home of its own (the single-instance lock is the player's) on
// one of the bare servers, its environment handed over through env(1) so that the
// starts of different servers can overlap.
struct BareStart {
    std::string display, home;
    int pid = -1;
};

std::string RunLogsIn(const std::string& home)
{
    return velkintest::RunLogsIn(std::filesystem::path(home) / ".local/share/Snooker");
}

// Started under X servers without "-noreset", which reset whenever their last client
// leaves, velkin comes up with a mapped window that answers its keys every time: so many
// rounds of starts, one on each server at a time. No client of the test is on a server
// until velkin's log says it makes its window: velkin alone decides whether the server
// resets under it. The failures, each with its reason.
std::vector<std::string> StartsOnBareServers(int servers, int rounds)
{
    std::vector<std::unique_ptr<test::XvfbDisplay>> displays;
    for (int i = 0; i < servers; ++i) {
        displays.push_back(std::make_unique<test::XvfbDisplay>(1024, 768, test::XFonts::Installed, true));
        if (!displays.back()->Running())
            return {"no X server: " + displays.back()->Error()};
    }
    test::TempFolder homes;
    test::ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "1"), oneThread("LP_NUM_THREADS", "0");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");
    std::vector<std::string> failures;
    for (int round = 0; round < rounds; ++round) {
        std::vector<BareStart> starts;
        for (int i = 0; i < servers; ++i) {
            const std::string folder = std::to_string(round) + "-" + std::to_string(i);
            BareStart start;
            start.display = displays[size_t(i)]->Name();
            start.home = homes.Native(folder);
            homes.MakeFolder(folder);
            homes.MakeFolder(folder + "/run");
            chmod((start.home + "/run").c_str(), 0700);
            std::vector<std::u16string> arguments;
            for (const std::string& setting :
                 {"DISPLAY=" + start.display, "HOME=" + start.home, "XDG_RUNTIME_DIR=" + start.home + "/run",
                  "XDG_DATA_HOME=" + start.home + "/.local/share", "XDG_CONFIG_HOME=" + start.home + "/.config",
                  std::string("VK_MESSAGE_BOX_ANSWERS=ok"), std::string("VK_DIALOG_ANSWERS=ok"),
                  std::string(VELKIN_PROGRAM), std::string("/debug"), std::string("/debuginfo")})
                arguments.push_back(pf::Utf8ToUtf16(setting));
            start.pid = velkintest::Start(arguments, "/usr/bin/env");
            starts.push_back(std::move(start));
        }
        for (BareStart& start : starts) {
            const std::string name = "start " + std::to_string(round * servers + int(&start - starts.data()) + 1);
            test::WaitUntil([&] { return RunLogsIn(start.home).find("Creating main window...") != std::string::npos; },
                            std::chrono::seconds(60), std::chrono::milliseconds(50));
            const std::string window = velkintest::CommandOutput("DISPLAY=" + start.display +
                                                     " timeout 30 xdotool search --sync --onlyvisible --name "
                                                     "'^Snooker$' 2>/dev/null | head -1");
            if (window.empty()) {
                failures.push_back(name + ": no window\n" + RunLogsIn(start.home));
                velkintest::ExitCodeWithin(start.pid, 0);
                continue;
            }
            velkintest::CommandOutput("DISPLAY=" + start.display + " xdotool windowfocus --sync " + window +
                                      " 2>/dev/null");
            // F9 is bound to "Quit();" with "/debuginfo"; the first presses may come before
            // the window is active, or while the game's data still load (three starts at
            // once on two cores take up to a minute).
            constexpr int kAttempts = 120;
            int code = -1;
            for (int attempt = 0; attempt < kAttempts && code < 0; ++attempt) {
                velkintest::CommandOutput("DISPLAY=" + start.display + " xdotool key F9 2>/dev/null");
                code = velkintest::ExitCodeWithin(start.pid, 500, attempt == kAttempts - 1);
            }
            if (code != 0)
                failures.push_back(name + ": F9 ended nothing, exit " + std::to_string(code));
        }
    }
    return failures;
}

// One start in every run of the suites.
TEST(VelkinWindow, AStartOnABareServerHasAWindowThatAnswersAKey)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const std::vector<std::string> failures = StartsOnBareServers(1, 1);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// The soak: 30 starts, three servers at a time (ctest -L soak, by hand).
TEST(VelkinWindow, EveryStartOnABareServerHasAWindowThatAnswersAKey)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    constexpr int kServers = 3, kRounds = 10;
    const std::vector<std::string> failures = StartsOnBareServers(kServers, kRounds);
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << kServers * kRounds << " starts failed; the first: "
                                  << (failures.empty() ? "" : failures.front());
}

// A DISPLAY that names no server is no reason to run unseen: the run ends at once with
// the reason and an exit code that says it failed.
TEST(VelkinWindow, ADisplayThatDoesNotOpenEndsTheRunWithItsReason)
{
    velkintest::PlayerHome home;
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");
    // An X server over TCP on a loopback port where nothing listens.
    const int port = test::UnusedLoopbackPort();
    ASSERT_GT(port, 6000);
    const std::string name = "127.0.0.1:" + std::to_string(port - 6000);
    const std::string out =
        velkintest::CommandOutput("DISPLAY=" + name + " timeout 60 '" VELKIN_PROGRAM "' /debug 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("velkin: cannot open the display " + name), std::string::npos) << out;
    EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
    EXPECT_NE(home.RunLogs().find("cannot open the display " + name), std::string::npos) << home.RunLogs();
    EXPECT_EQ(home.RunLogs().find("Creating main window"), std::string::npos) << home.RunLogs();
}

} // namespace
