// "camera:SetParams" in the real velkin: bound to a key in "autoexec.cfg" and pressed at
// the practice table, its wider field of view shows the table smaller.
#include "tests/support/TestProgram.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkincamera {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 960, kScreenHeight = 720;

// The table's green cloth, as the practice test tells it from the room.
int ClothPixels(const std::vector<uint32_t>& screen)
{
    int cloth = 0;
    for (uint32_t pixel : screen) {
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        cloth += g > 80 && g > r + 40 && g > b + 40;
    }
    return cloth;
}

TEST(VelkinCameraParams, SetParamsWidensTheTablesView)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    test::XvfbDisplay display{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(display.Running()) << display.Error();
    velkintest::PlayerHome home{"home"};
    test::ScopedEnv on{"DISPLAY", display.Name()}, software{"LIBGL_ALWAYS_SOFTWARE", "1"};
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");
    const fs::path install = fs::path(home.Native()) / "install";
    velkintest::InstallVelkin(install);
    // The table's own projection has a field of view of 0.75.
    std::ofstream(install / "autoexec.cfg", std::ios::binary) << "Bind(\"F8\", \"pressed\", \"camera:SetParams(1.0, 0.75);\");\n";

    const int pid = velkintest::Start({u"/debug"}, (install / "velkin").string());
    ASSERT_GT(pid, 0);
    const std::string window = velkintest::WaitForWindow("Snooker");
    ASSERT_FALSE(window.empty()) << "no window";
    velkintest::CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
    ASSERT_TRUE(velkintest::PlayOffline(display.Name())) << "the practice table did not come";
    ASSERT_TRUE(velkintest::ParkCursor(display.Name()));

    // The table at rest: the same cloth in two reads.
    int before = 0;
    ASSERT_TRUE(test::WaitUntil([&] {
        const int first = ClothPixels(velkintest::ReadScreen(display.Name(), 0, 0, kScreenWidth, kScreenHeight));
        before = ClothPixels(velkintest::ReadScreen(display.Name(), 0, 0, kScreenWidth, kScreenHeight));
        return before > 10000 && first == before;
    })) << "no table at rest: " << before << " cloth pixels";

    // Wider by a third: the cloth's edges shrink to about 0.7 of their length.
    int after = before;
    EXPECT_TRUE(test::WaitUntil([&] {
        velkintest::CommandOutput("xdotool key F8 2>/dev/null");
        after = ClothPixels(velkintest::ReadScreen(display.Name(), 0, 0, kScreenWidth, kScreenHeight));
        return after < before * 7 / 10;
    })) << before << " cloth pixels before, " << after << " after";
    EXPECT_GT(after, before / 4) << "the table is still there";

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkincamera
