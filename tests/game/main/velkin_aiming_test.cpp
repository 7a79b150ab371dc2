// Aiming at the practice table as a person does it, in the real velkin under Xvfb: the
// first view shows the whole table beside the HUD's panels, the sight view shows the
// table before the cue is sighted, the aim line is drawn over the cloth, a cue that meets
// a ball behind the cue ball is refused with a word on the status line and raised on the
// elevation bar before it strikes, and a press on the Menu button chooses no ball. What it decided is read from the dump that
// left Ctrl + R writes; what it showed, from the screen.
#include "tests/game/main/TableDumps.h"
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/support/CursorDriver.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tools/datagen/table/table_description.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velkintest::DumpValue;
using velkintest::VelkinClient;

constexpr int kWidth = VelkinClient::kScreenWidth, kHeight = VelkinClient::kScreenHeight;
constexpr float kPixelsPerPoint = 1.5f;

// The HUD's panels in the game's points (data/scene/hud.xml): the score panel, the Menu
// button, the aim panel with its sight view and elevation bar.
struct Box {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Box kScorePanel{8, 8, 480, 78}, kButtons{488, 8, 632, 34}, kAimPanel{396, 268, 632, 472};
constexpr Box kSight{396 + 8, 268 + 8, 396 + 8 + 140, 268 + 8 + 140};
constexpr Box kElevationBar{396 + 204, 268 + 8, 396 + 204 + 22, 268 + 8 + 140};
constexpr Box kStatusLine{8, 84, 308, 106}, kBallOnLine{8, 110, 260, 128};
constexpr std::pair<int, int> kMenuButton{488 + 56, 8 + 11};
// The cue's speed while it is turned, as the table's data gives it.
constexpr float kAimSensitivity = 0.15f;

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }
bool IsCloth(Rgb c) { return c.g > 80 && c.g > c.r + 40 && c.g > c.b + 40; }
// The aim line's colour, (0.5, 1, 0.5) at full intensity.
bool IsAimLine(Rgb c) { return c.g > 225 && std::abs(c.r - 128) < 24 && std::abs(c.b - 128) < 24; }
bool IsElevationFill(Rgb c) { return c.b > 150 && c.b > c.r + 60; }

// The table as the screen shows it: the box of the cloth (the bed and the cushions, in
// screen pixels) outside the aim panel, whose sight view shows cloth too; the cue ball,
// the one white ball; the brown, the one brown ball on the cloth.
struct SeenTable {
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    float cueX = -1, cueY = -1, brownX = -1, brownY = -1;
};
bool IsWhite(Rgb c) { return c.r > 215 && c.g > 215 && c.b > 215; }
bool IsBrownBall(Rgb c) { return c.r > 140 && c.g > 60 && c.g < 140 && c.b < 80 && c.r > c.g + 50; }
SeenTable FindTable(const std::vector<uint32_t>& screen)
{
    auto at = [&](int x, int y) { return Channels(screen[size_t(y * kWidth + x)]); };
    auto outsidePanel = [](int x, int y) { return !kAimPanel.Contains(int(float(x) / kPixelsPerPoint), int(float(y) / kPixelsPerPoint)); };
    // Rows and columns that are mostly cloth: stray green pixels elsewhere do not count.
    std::vector<int> columns(kWidth), rows(kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (outsidePanel(x, y) && IsCloth(at(x, y)))
                ++columns[size_t(x)], ++rows[size_t(y)];
    SeenTable t;
    for (int x = 0; x < kWidth; ++x)
        if (columns[size_t(x)] > 40)
            t.left = std::min(t.left, x), t.right = std::max(t.right, x + 1);
    for (int y = 0; y < kHeight; ++y)
        if (rows[size_t(y)] > 40)
            t.top = std::min(t.top, y), t.bottom = std::max(t.bottom, y + 1);
    // A ball's pixels are the most of their colour around one point: the lamps' highlights
    // on the other balls are a few pixels each.
    auto densest = [&](const std::function<bool(Rgb)>& wanted, float& bestX, float& bestY, const Box& within) {
        int best = 0;
        for (int y = std::max(t.top, within.top); y < std::min(t.bottom, within.bottom); ++y)
            for (int x = std::max(t.left, within.left); x < std::min(t.right, within.right); ++x) {
                if (!outsidePanel(x, y) || !wanted(at(x, y)))
                    continue;
                int n = 0;
                float sx = 0, sy = 0;
                for (int dy = -5; dy <= 5; ++dy)
                    for (int dx = -5; dx <= 5; ++dx) {
                        const int u = x + dx, v = y + dy;
                        if (u >= 0 && v >= 0 && u < kWidth && v < kHeight && wanted(at(u, v)))
                            ++n, sx += float(u), sy += float(v);
                    }
                if (n > best)
                    best = n, bestX = sx / float(n), bestY = sy / float(n);
            }
    };
    densest(IsWhite, t.cueX, t.cueY, {0, 0, kWidth, kHeight});
    // The brown stands on the baulk line a hand's width from the cue ball; the pockets'
    // leather is of its colour too.
    const int near = 40;
    if (t.cueX >= 0)
        densest(IsBrownBall, t.brownX, t.brownY,
                {int(t.cueX) - near, int(t.cueY) - near, int(t.cueX) + near, int(t.cueY) + near});
    return t;
}
// A screen pixel as the game's point.
std::pair<int, int> InPoints(float x, float y)
{
    return {int(std::lround(x / kPixelsPerPoint)), int(std::lround(y / kPixelsPerPoint))};
}

// How many pixels of the box (game points) pass the test on a full screen.
int Count(const std::vector<uint32_t>& screen, const Box& box, const std::function<bool(Rgb)>& wanted)
{
    int n = 0;
    for (int y = std::max(0, int(box.top * kPixelsPerPoint)); y < std::min(kHeight, int(box.bottom * kPixelsPerPoint)); ++y)
        for (int x = std::max(0, int(box.left * kPixelsPerPoint)); x < std::min(kWidth, int(box.right * kPixelsPerPoint)); ++x)
            n += wanted(Channels(screen[size_t(y * kWidth + x)]));
    return n;
}

class VelkinAiming : public testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(client_.Ready()) << client_.Error();
        ASSERT_TRUE(client_.Start());
        ASSERT_TRUE(velkintest::PlayOffline(client_.Display())) << "the practice table did not come";
    }
    void TearDown() override
    {
        if (HasFailure())
            client_.KeepIn(fs::temp_directory_path() / ("velkin-aiming-" + std::to_string(getpid())));
    }

    std::string Dump() { return velkintest::NewDump(client_); }
    // The referee's state once it is the one wanted, dumped again while it is not (a click
    // may be read a frame after the dump's keys); the last state seen after the patience.
    std::string StateBecomes(const std::string& wanted, std::chrono::seconds patience = std::chrono::seconds(20))
    {
        std::string state;
        test::WaitUntil([&] { return (state = DumpValue(Dump(), "State:")) == wanted; }, patience);
        Screen();
        return state;
    }
    // The screen once the program has drawn two frames more.
    std::vector<uint32_t> Screen()
    {
        client_.WaitFrames(3);
        return client_.Screen();
    }
    // The cursor moved while the cue is turned: the pointer's pixels reach it slowed.
    void TurnBy(float dx, float dy)
    {
        test::MovePointer(client_.Display(), int(std::lround(dx / kAimSensitivity)), int(std::lround(dy / kAimSensitivity)));
        client_.WaitFrames(2);
    }

    VelkinClient client_{"aiming", 1};
    // xdotool's own calls (the login screen's button) go to the client's display, and
    // wait on its frames.
    test::ScopedEnv display_{"DISPLAY", client_.Display()}, frames_{"VK_FRAME_COUNT", client_.FrameCounter().string()};
};

// The practice frame by mouse alone: the first view and the sight view before the aim;
// the brown right behind the cue ball in the D meets the level cue, so the sight refuses
// the strike and says why until the elevation bar raises the cue; then the stroke plays,
// and afterwards a press on the Menu button leaves the turn where it was.
TEST_F(VelkinAiming, TheCueRaisedOverTheBrownStrikesWithItsLineOnTheWholeTableInView)
{
    ASSERT_EQ(StateBecomes("3"), "3") << "no break-off";
    client_.Cursor().Home();
    std::vector<uint32_t> shot = Screen();
    ASSERT_EQ(shot.size(), size_t(kWidth * kHeight));

    // The bed with its cushions as a whole: its box has the bed's proportions (a part cut
    // off by a panel or the screen's edge would not), and the rails show beyond it on
    // every side; nothing of it lies under a panel or off the screen.
    const SeenTable seen = FindTable(shot);
    ASSERT_LT(seen.left, seen.right) << "no cloth on the screen";
    const float cushion = 0.05f;
    const float aspect = (datagen::table::kHalfLength + cushion) / (datagen::table::kHalfWidth + cushion);
    const float seenAspect = float(seen.right - seen.left) / float(seen.bottom - seen.top);
    EXPECT_NEAR(seenAspect, aspect, 0.12f) << seen.left << ", " << seen.top << " - " << seen.right << ", " << seen.bottom;
    const float pixelsPerMetre = float(seen.right - seen.left) / (2 * (datagen::table::kHalfLength + cushion));
    const int rail = int(std::ceil(0.14f * pixelsPerMetre));
    const Box outline{int(float(seen.left - rail) / kPixelsPerPoint), int(float(seen.top - rail) / kPixelsPerPoint),
                      int(float(seen.right + rail) / kPixelsPerPoint), int(float(seen.bottom + rail) / kPixelsPerPoint)};
    EXPECT_TRUE(outline.left >= 0 && outline.top >= 0 && outline.right <= 640 && outline.bottom <= 480)
        << outline.left << ", " << outline.top << " - " << outline.right << ", " << outline.bottom;
    for (const Box& panel : {kScorePanel, kButtons, kAimPanel, kStatusLine, kBallOnLine}) {
        const bool apart = outline.right <= panel.left || panel.right <= outline.left || outline.bottom <= panel.top ||
                           panel.bottom <= outline.top;
        EXPECT_TRUE(apart) << "the table reaches under the panel at " << panel.left << ", " << panel.top;
    }
    auto wood = [&](int x, int y) {
        const Rgb c = Channels(shot[size_t(std::clamp(y, 0, kHeight - 1) * kWidth + std::clamp(x, 0, kWidth - 1))]);
        return c.r > 80 && c.r > c.g + 30 && c.g > c.b;
    };
    const int midX = (seen.left + seen.right) / 2, midY = (seen.top + seen.bottom) / 2, out = rail / 2;
    EXPECT_TRUE(wood(midX, seen.top - out) && wood(midX, seen.bottom + out) && wood(seen.left - out, midY) &&
                wood(seen.right + out, midY))
        << "a rail is missing";

    // The sight view shows the table from over the cue ball, not a black square.
    const int sightArea = (kSight.right - kSight.left) * (kSight.bottom - kSight.top) * 2;
    const int lit = Count(shot, kSight, [](Rgb c) { return c.r + c.g + c.b > 60; });
    EXPECT_GT(lit, sightArea / 2) << "the sight view is dark in Select ball";

    // The cue ball chosen; the cursor then drawn back over the brown, where the cue's
    // butt lies (the brown is 0.139 from the cue ball, the butt 0.12).
    ASSERT_GE(seen.cueX, 0) << "no cue ball";
    ASSERT_GE(seen.brownX, 0) << "no brown";
    client_.Cursor().ClickAt(InPoints(seen.cueX, seen.cueY));
    ASSERT_EQ(StateBecomes("4"), "4") << "the cue ball was not chosen";
    const float toX = seen.brownX - seen.cueX, toY = seen.brownY - seen.cueY;
    const auto [cueX, cueY] = InPoints(seen.cueX, seen.cueY);
    const auto [buttX, buttY] = InPoints(seen.cueX + toX * 0.86f, seen.cueY + toY * 0.86f);
    TurnBy(float(buttX - cueX), float(buttY - cueY));
    shot = Screen();
    // The aim line runs from the cue ball away from the brown, over the cloth.
    const float aheadX = seen.cueX - toX * 3, aheadY = seen.cueY - toY * 3;
    const Box ahead{int(std::min(seen.cueX, aheadX) / kPixelsPerPoint) - 3, int(std::min(seen.cueY, aheadY) / kPixelsPerPoint) - 3,
                    int(std::max(seen.cueX, aheadX) / kPixelsPerPoint) + 3, int(std::max(seen.cueY, aheadY) / kPixelsPerPoint) + 3};
    EXPECT_GT(Count(shot, ahead, IsAimLine), 15) << "no aim line drawn over the table";
    // While the cue is turned the sight view shows its line too.
    EXPECT_GT(Count(shot, kSight, [](Rgb c) { return c.r + c.g + c.b > 60; }), sightArea / 2) << "the sight is dark";

    client_.Cursor().Click();
    ASSERT_EQ(StateBecomes("6"), "6") << "the aim was not taken";
    // In the sight the pointer goes at its own speed again: the sight view's middle,
    // pressed. The level cue meets the brown: nothing is struck, and the status line
    // changes to say so.
    const std::vector<uint32_t> sighted = Screen();
    client_.Cursor().Home();
    const std::pair<int, int> sightMiddle{(kSight.left + kSight.right) / 2, (kSight.top + kSight.bottom) / 2};
    client_.Cursor().ClickAt(sightMiddle);
    const std::vector<uint32_t> refused = Screen();
    EXPECT_EQ(StateBecomes("6"), "6") << "a cue that meets the brown struck";
    // The reason is a longer text than "Take aim": more of the line is lit.
    auto text = [](Rgb c) { return c.r > 200 && c.g > 180; };   // its yellow letters
    EXPECT_GT(Count(refused, kStatusLine, text), Count(sighted, kStatusLine, text) + 60) << "the status line said nothing";

    // The elevation bar pressed raises the cue; its fill shows it.
    const int fillBefore = Count(refused, kElevationBar, IsElevationFill);
    // A fifth of the way up: the cue at about 27 degrees, well clear of the brown.
    client_.Cursor().ClickAt({(kElevationBar.left + kElevationBar.right) / 2, kElevationBar.bottom - 28});
    const std::vector<uint32_t> raised = Screen();
    EXPECT_GT(Count(raised, kElevationBar, IsElevationFill), fillBefore + 400) << "the elevation bar did not rise";
    EXPECT_EQ(StateBecomes("6"), "6") << "the press on the bar reached the table";

    // Now the sight's middle strikes.
    client_.Cursor().ClickAt(sightMiddle);
    EXPECT_EQ(StateBecomes("3", std::chrono::seconds(120)), "3") << "the raised cue's stroke was not played and judged";

    // The Menu button pressed in Select ball opens the menu and chooses no ball.
    client_.Cursor().ClickAt(kMenuButton);
    EXPECT_EQ(StateBecomes("3"), "3") << "the press on the Menu button chose the ball";
    client_.Keys("Escape");
    EXPECT_EQ(client_.Terminate(), 0);
}

} // namespace
