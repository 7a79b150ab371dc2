// The practice table's first view in a wide window, in the real velkin under Xvfb: at a
// 16:9 display the game's 640 by 480 points and the table's projection stretch alike, so
// the bed with its cushions and rails still lies whole in the part the HUD leaves free.
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tools/datagen/table/table_description.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinfirstview {

namespace fs = std::filesystem;
using velkintest::VelkinClient;

// A 16:9 screen of the height the other tests use.
constexpr int kWideWidth = 1280, kWideHeight = 720;
constexpr float kPointX = float(kWideWidth) / 640.0f, kPointY = float(kWideHeight) / 480.0f;

// The HUD's panels in the game's points (data/scene/hud.xml): the score panel, the Menu
// button and its tab, the aim panel, the status line and the ball-on icons.
struct Box {
    int left, top, right, bottom;
    bool Apart(const Box& o) const { return right <= o.left || o.right <= left || bottom <= o.top || o.bottom <= top; }
};
constexpr Box kPanels[] = {{8, 8, 480, 78}, {488, 8, 632, 34}, {396, 268, 632, 472}, {8, 84, 308, 106}, {8, 110, 260, 128}};
constexpr Box kAimPanel = kPanels[2];

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }
bool IsCloth(Rgb c) { return c.g > 80 && c.g > c.r + 40 && c.g > c.b + 40; }
bool IsWood(Rgb c) { return c.r > 80 && c.r > c.g + 30 && c.g > c.b; }

// The cloth's box in screen pixels: the rows and columns that are mostly cloth, outside the
// aim panel (its sight view shows cloth too).
struct Seen {
    int left = kWideWidth, top = kWideHeight, right = 0, bottom = 0;
};
Seen FindCloth(const std::vector<uint32_t>& screen)
{
    const auto inPanel = [](int x, int y) {
        const float px = float(x) / kPointX, py = float(y) / kPointY;
        return px >= float(kAimPanel.left) && px < float(kAimPanel.right) && py >= float(kAimPanel.top) &&
               py < float(kAimPanel.bottom);
    };
    std::vector<int> columns(kWideWidth), rows(kWideHeight);
    for (int y = 0; y < kWideHeight; ++y)
        for (int x = 0; x < kWideWidth; ++x)
            if (!inPanel(x, y) && IsCloth(Channels(screen[size_t(y * kWideWidth + x)])))
                ++columns[size_t(x)], ++rows[size_t(y)];
    Seen s;
    for (int x = 0; x < kWideWidth; ++x)
        if (columns[size_t(x)] > 40)
            s.left = std::min(s.left, x), s.right = std::max(s.right, x + 1);
    for (int y = 0; y < kWideHeight; ++y)
        if (rows[size_t(y)] > 40)
            s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y + 1);
    return s;
}

TEST(VelkinFirstView, AtSixteenByNineTheWholeTableLiesBesideTheHud)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    VelkinClient client{"first-view", 1, kWideWidth, kWideHeight};
    ASSERT_TRUE(client.Ready()) << client.Error();
    const test::ScopedEnv display{"DISPLAY", client.Display()};
    const test::ScopedEnv frames{"VK_FRAME_COUNT", client.FrameCounter().string()};
    // Full screen: windowed, the game's window keeps its 4:3 size on any display.
    ASSERT_GT(client.Start({u"/__up2date__"}), 0);   // not windowed: the display's whole mode
    ASSERT_TRUE(velkintest::PlayOffline(client.Display())) << "the practice table did not come";

    // The table once it is drawn and stands: two frames apart alike in the cloth's box.
    std::vector<uint32_t> shot;
    Seen seen;
    const bool drawn = test::WaitUntil([&] {
        client.WaitFrames(3);
        shot = client.Screen();
        if (shot.size() != size_t(kWideWidth * kWideHeight))
            return false;
        const Seen now = FindCloth(shot);
        const bool same = now.left == seen.left && now.top == seen.top && now.right == seen.right && now.bottom == seen.bottom;
        seen = now;
        return same && seen.left < seen.right;
    });
    ASSERT_TRUE(drawn) << "no table on the screen";

    // The bed with its cushions, stretched as the whole screen is: the box has the bed's
    // proportions widened by 16:9 over 4:3 (a part cut off by a panel or the edge would not).
    const float cushion = 0.05f;
    const float stretch = (16.0f / 9.0f) / (4.0f / 3.0f);
    const float aspect = (datagen::table::kHalfLength + cushion) / (datagen::table::kHalfWidth + cushion) * stretch;
    EXPECT_NEAR(float(seen.right - seen.left) / float(seen.bottom - seen.top), aspect, 0.15f)
        << seen.left << ", " << seen.top << " - " << seen.right << ", " << seen.bottom;

    // The rails beyond the cloth on every side, and the whole of it apart from every panel
    // and on the screen.
    const float perMetreY = float(seen.bottom - seen.top) / (2 * (datagen::table::kHalfWidth + cushion));
    const int railX = int(std::ceil(0.14f * perMetreY * stretch)), railY = int(std::ceil(0.14f * perMetreY));
    const Box outline{int(float(seen.left - railX) / kPointX), int(float(seen.top - railY) / kPointY),
                      int(float(seen.right + railX) / kPointX), int(float(seen.bottom + railY) / kPointY)};
    EXPECT_TRUE(outline.left >= 0 && outline.top >= 0 && outline.right <= 640 && outline.bottom <= 480)
        << outline.left << ", " << outline.top << " - " << outline.right << ", " << outline.bottom;
    for (const Box& panel : kPanels)
        EXPECT_TRUE(outline.Apart(panel)) << "the table reaches under the panel at " << panel.left << ", " << panel.top;
    const auto wood = [&](int x, int y) {
        return IsWood(Channels(shot[size_t(std::clamp(y, 0, kWideHeight - 1) * kWideWidth + std::clamp(x, 0, kWideWidth - 1))]));
    };
    const int midX = (seen.left + seen.right) / 2, midY = (seen.top + seen.bottom) / 2;
    EXPECT_TRUE(wood(midX, seen.top - railY / 2) && wood(midX, seen.bottom + railY / 2) && wood(seen.left - railX / 2, midY) &&
                wood(seen.right + railX / 2, midY))
        << "a rail is missing";

    if (HasFailure()) {
        const fs::path kept = fs::temp_directory_path() / ("velkin-first-view-" + std::to_string(getpid()));
        client.KeepIn(kept);
        test::WritePng((kept / "first view.png").string(), shot, kWideWidth, kWideHeight);
    }
    client.Keys("Escape");
    EXPECT_EQ(client.Terminate(), 0);
}

} // namespace velkinfirstview
