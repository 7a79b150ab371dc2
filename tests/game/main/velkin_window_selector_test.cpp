// The window mouse selector in the real velkin: switched on by its console variable on the
// command line, it draws its arrow cursor where the mouse is, and the cursor follows the
// mouse that xdotool moves.
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 960, kScreenHeight = 720;

// The arrow's light fill on the screen: its bounding box, or none.
struct ArrowSeen {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1, pixels = 0;
    bool Found() const
    {
        // The 16 by 16 units of the arrow are 24 pixels across in this window.
        return pixels > 20 && right - left < 26 && bottom - top < 26;
    }
};

ArrowSeen FindArrow(const std::string& display)
{
    const std::vector<uint32_t> screen = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
    ArrowSeen seen;
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return seen;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // Light in every channel: the fill, softened at its rim by the scaling.
            const uint32_t p = screen[size_t(y) * kScreenWidth + size_t(x)];
            if ((p >> 16 & 0xFF) < 0xC0 || (p >> 8 & 0xFF) < 0xC0 || (p & 0xFF) < 0xC0)
                continue;
            seen.left = std::min(seen.left, x);
            seen.top = std::min(seen.top, y);
            seen.right = std::max(seen.right, x);
            seen.bottom = std::max(seen.bottom, y);
            ++seen.pixels;
        }
    return seen;
}

TEST(VelkinWindowSelector, TheSelectorsArrowFollowsTheMouse)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    velkintest::PlayerHome home;
    test::ScopedEnv on("DISPLAY", display.Name()), software("LIBGL_ALWAYS_SOFTWARE", "1"),
        oneThread("LP_NUM_THREADS", "0");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");

    // Over an empty screen, whose only light pixels are the selector's and the cursor's.
    const std::filesystem::path install = std::filesystem::path(home.Native()) / "install";
    velkintest::InstallVelkinWithAnEmptyScreen(install);
    const int pid = velkintest::Start({u"/debug", u"misc:selectWindowMode = true;"}, (install / "velkin").string());
    const std::string window = velkintest::WaitForWindow("Snooker");
    ASSERT_FALSE(window.empty()) << "no window";
    velkintest::CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
    velkintest::CommandOutput("xdotool mousemove --sync 300 300 2>/dev/null");

    ArrowSeen first;
    ASSERT_TRUE(test::WaitUntil([&] { return (first = FindArrow(display.Name())).Found(); }))
        << "no arrow: " << first.pixels << " light pixels";
    // Moved right until the arrow is seen further right on the same row.
    ArrowSeen moved;
    ASSERT_TRUE(test::WaitUntil([&] {
        velkintest::CommandOutput("xdotool mousemove_relative --sync 8 0 2>/dev/null");
        moved = FindArrow(display.Name());
        return moved.Found() && moved.left >= first.left + 12;
    })) << "the arrow stayed at " << first.left << ", " << first.top;
    EXPECT_NEAR(moved.top, first.top, 1) << "a move to the right keeps the row";

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace
