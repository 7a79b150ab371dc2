// The solver's debug drawing in the real velkin: with "ShowCueBallTrail" set in the
// installed table, every ball shows its axes at the break-off, and the break-off played
// by mouse leaves the cue ball's green trail over the cloth.
#include "platform/os/pfUtf8.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkindebuglines {

namespace fs = std::filesystem;

using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;

constexpr float kPixelsPerPoint = 1.5f;
// The HUD's aim panel covers the bottom right from here (in pixels); its power bar holds
// greens of its own.
constexpr int kAimPanelLeft = 396 * 3 / 2, kAimPanelTop = 268 * 3 / 2;
// The sight view's middle, and how far below it a press meets the ball low, in points.
constexpr int kSightX = 396 + 8 + 70, kSightY = 268 + 8 + 70, kSightLow = 60;

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t pixel) { return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; }

// The lines are drawn in full colour, unlit: no ball, cloth or HUD part is as pure.
bool IsLineBlue(Rgb c) { return c.b > 200 && c.r < 40 && c.g < 40; }
bool IsLineGreen(Rgb c) { return c.g > 220 && c.r < 40 && c.b < 40; }
bool IsCueBall(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// Pixels of the screen that pass the test, the aim panel left out.
template <class Test>
int Count(const std::vector<uint32_t>& screen, Test test)
{
    int count = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (!(x >= kAimPanelLeft && y >= kAimPanelTop))
                count += test(Channels(screen[size_t(y) * kScreenWidth + x]));
    return count;
}

// The middle of the cue ball and of the reds in the reset view, in pixels: the white and
// the pure red pixels over the bed, below the score panel and left of the aim panel.
std::pair<std::pair<float, float>, std::pair<float, float>> CueBallAndReds(const std::vector<uint32_t>& screen)
{
    double wx = 0, wy = 0, rx = 0, ry = 0;
    int whites = 0, reds = 0;
    for (int y = 200; y < kAimPanelTop; ++y)
        for (int x = 200; x < kScreenWidth - 20; ++x) {
            const Rgb c = Channels(screen[size_t(y) * kScreenWidth + x]);
            if (IsCueBall(c))
                wx += x, wy += y, ++whites;
            else if (c.r > 140 && c.g < 70 && c.b < 70)
                rx += x, ry += y, ++reds;
        }
    if (whites == 0 || reds == 0)
        return {};
    return {{float(wx / whites), float(wy / whites)}, {float(rx / reds), float(ry / reds)}};
}

// The installed table with the switch on, written back as the game writes it: UTF-16
// with its byte-order mark.
void SwitchTheTrailOn(const fs::path& install)
{
    const fs::path file = install / "SnookerTable" / "table.xml";
    std::string text = velkintest::ReadUtf16File(file);
    const std::string off = "ShowCueBallTrail=\"0\"";
    const size_t at = text.find(off);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, off.size(), "ShowCueBallTrail=\"1\"");
    const std::u16string wide = pf::Utf8ToUtf16(text);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.put(char(0xFF)).put(char(0xFE));
    for (char16_t c : wide)
        out.put(char(c & 0xFF)).put(char(c >> 8));
}

// A press and release of the left button where the pointer is, a frame between them.
void PressHere()
{
    velkintest::CommandOutput("xdotool mousedown 1");
    velkinscreens::AFrameLater();
    velkintest::CommandOutput("xdotool mouseup 1");
    velkinscreens::AFrameLater();
}

TEST(VelkinDebugLines, TheSolversAxesAndTheCueBallsTrailAreDrawnOnThePracticeTable)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    ASSERT_NO_FATAL_FAILURE(SwitchTheTrailOn(run.Install()));
    const int pid = run.Start({u"/debug"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::PlayOffline(run.Display())) << "the practice table did not come";
    ASSERT_TRUE(velkintest::ParkCursor(run.Display()));

    // The balls at rest: each one's blue axis lies across it, two short strokes.
    std::vector<uint32_t> rest;
    int blue = 0;
    EXPECT_TRUE(test::WaitUntil([&] {
        rest = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
        blue = rest.size() == size_t(kScreenWidth) * kScreenHeight ? Count(rest, IsLineBlue) : 0;
        return blue > 100;
    })) << "no ball axes: " << blue << " pixels of their blue";
    EXPECT_EQ(Count(rest, IsLineGreen), 0) << "a trail before any stroke";

    // The cue ball chosen from a point behind it on the line from the reds, which aims it
    // at them at a fifth of the cue's power; the aim taken where it is; the sight view
    // pressed low on the ball until the stroke is played.
    const auto [cue, reds] = CueBallAndReds(rest);
    ASSERT_GT(cue.first, 0) << "no cue ball or reds on the screen";
    const float dx = cue.first - reds.first, dy = cue.second - reds.second, length = std::hypot(dx, dy);
    ASSERT_GT(length, 50);
    constexpr float kBehind = 21;   // a tenth of a metre in the reset view, in pixels
    const std::pair<int, int> behind{int((cue.first + dx / length * kBehind) / kPixelsPerPoint),
                                     int((cue.second + dy / length * kBehind) / kPixelsPerPoint)};
    velkinscreens::ClickAt(behind);
    PressHere();
    int green = 0;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            velkinscreens::ClickAt({kSightX, kSightY + kSightLow});
            const std::vector<uint32_t> now = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
            green = now.size() == rest.size() ? Count(now, IsLineGreen) : 0;
            return green > 60;
        },
        test::kPatience * 2))
        << "no trail behind the cue ball: " << green << " pixels of its green";

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkindebuglines
