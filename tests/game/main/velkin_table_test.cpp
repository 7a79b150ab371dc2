// A table joined as a person joins one: velkin against the local game server, a login,
// the club "Bar", Tables; Join on an empty table brings the game settings, OK the game
// screen with the table, the room with the club's banners and the HUD, waiting for an
// opponent, read back and compared with its picture. The HUD's options then: the gamma
// slider dragged brightens the next frame, and a texture detail taken with OK resets the
// device under the loading screen and comes back to the same table.
#include "tests/game/main/VelkinScreens.h"
#include "tests/support/PngPictures.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkintable {

namespace fs = std::filesystem;

using velkinscreens::GameServer;
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::Middles;
using Names = std::vector<std::u16string>;
using velkinscreens::Rects;
using velkinscreens::StillScreen;

using Point = std::pair<int, int>;
using velkinscreens::ClickAt;
using velkinscreens::DifferingInPoints;

// Places in the game's 640 by 480 points that the layouts give at run time, not in a
// file: the settings dialog is centred (420 by 392, OK at 100, 352, 100 by 24); the
// options dialog stands where its layout puts it (120, 50), OK at (100, 340, 90 by 24),
// the texture detail at (184, 72, 196 by 22) and the gamma slider at (184, 243, 196 by
// 16); the HUD's button panel slides in from its tab (608 + 12, 8 + 11) to 648 - 164,
// its Options at (78, 28, 70 by 20).
constexpr Point kSettingsOk{110 + 100 + 50, 44 + 352 + 12};
constexpr Point kPanelTab{620, 19};
constexpr Point kHudOptions{648 - 164 + 78 + 35, 36 + 28 + 10};
constexpr Point kOptionsOk{120 + 100 + 45, 50 + 340 + 12};
constexpr Point kTextureDetail{120 + 184 + 98, 50 + 72 + 11};
constexpr int kGammaLeft = 120 + 184, kGammaWidth = 196, kGammaMiddle = 50 + 243 + 8;

// A row of the tables list is 56 points high with 2 between rows; the seats start 112
// points into a row, the first seat's Join 66 by 28 at their top left.
constexpr int kRowHeight = 56, kRowStep = 58, kSeatsLeft = 112, kJoinWidth = 66, kJoinHeight = 28;
constexpr int kTablesPerClub = 4;

constexpr float kPixelsPerPoint = float(kScreenWidth) / 640;

constexpr int kTableStep = 3;
// The HUD's status line (8, 84, 300 by 22), which says "Waiting for Opponent" in yellow
// glyphs of a bold font: many more pixels than this.
constexpr ui::Rect kStatusLine{8, 84, 8 + 300, 84 + 22};
constexpr int kLeastStatusText = 300;
// A Join button is lighter than the dark list under it by about 45 of 255.
constexpr double kButtonOverList = 15;
// The least gamma lifts the dark floor by far more than this.
constexpr double kBrighter = 20;

int Brightness(uint32_t p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); }

// The mean of the three channels over a rectangle in the game's points.
double MeanBrightness(const std::vector<uint32_t>& screen, const ui::Rect& points)
{
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return -1;
    double sum = 0;
    int n = 0;
    for (int y = int(points.top * kPixelsPerPoint); y < int(points.bottom * kPixelsPerPoint) && y < kScreenHeight; ++y)
        for (int x = int(points.left * kPixelsPerPoint); x < int(points.right * kPixelsPerPoint) && x < kScreenWidth;
             ++x, ++n)
            sum += Brightness(screen[size_t(y) * kScreenWidth + x]) / 3.0;
    return n ? sum / n : -1;
}

// The distinct colours of a rectangle in the game's points: a row with its number,
// buttons and texts has many, an empty stretch of the list one or two.
size_t Colours(const std::vector<uint32_t>& screen, const ui::Rect& points)
{
    std::vector<uint32_t> seen;
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return 0;
    for (int y = int(points.top * kPixelsPerPoint); y < int(points.bottom * kPixelsPerPoint); ++y)
        for (int x = int(points.left * kPixelsPerPoint); x < int(points.right * kPixelsPerPoint); ++x) {
            const uint32_t p = screen[size_t(y) * kScreenWidth + x];
            if (std::find(seen.begin(), seen.end(), p) == seen.end())
                seen.push_back(p);
        }
    return seen.size();
}

// How many screen pixels a rectangle in the game's points covers.
int Area(const ui::Rect& points)
{
    return int((points.right - points.left) * kPixelsPerPoint) * int((points.bottom - points.top) * kPixelsPerPoint);
}

size_t Count(const std::string& text, const std::string& line)
{
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++n;
    return n;
}

std::vector<uint32_t> Sampled(const std::vector<uint32_t>& pixels, int step)
{
    std::vector<uint32_t> out;
    if (pixels.size() != size_t(kScreenWidth) * kScreenHeight)
        return out;
    for (int y = 0; y < kScreenHeight; y += step)
        for (int x = 0; x < kScreenWidth; x += step)
            out.push_back(pixels[size_t(y) * kScreenWidth + size_t(x)]);
    return out;
}

// The loading screen's gold bar (170, 340, 300 by 16) filled at its left end, its waiting
// text in yellow (170, 300, 300 by 24).
bool LoadingScreen(const std::vector<uint32_t>& screen)
{
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return false;
    const auto at = [&](int x, int y) { return screen[size_t(y * kPixelsPerPoint) * kScreenWidth + size_t(x * kPixelsPerPoint)]; };
    const uint32_t bar = at(172, 348);
    const bool gold = (bar >> 16 & 0xFF) > 150 && (bar & 0xFF) < 100;
    int yellow = 0;
    for (int y = 300; y < 324; ++y)
        for (int x = 170; x < 470; ++x) {
            const uint32_t p = at(x, y);
            yellow += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 170 && (p & 0xFF) < 160;
        }
    return gold && yellow > 40;
}

int YellowPixels(const std::vector<uint32_t>& screen, const ui::Rect& points)
{
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return 0;
    int n = 0;
    for (int y = int(points.top * kPixelsPerPoint); y < int(points.bottom * kPixelsPerPoint); ++y)
        for (int x = int(points.left * kPixelsPerPoint); x < int(points.right * kPixelsPerPoint); ++x) {
            const uint32_t p = screen[size_t(y) * kScreenWidth + x];
            n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 170 && (p & 0xFF) < 160;
        }
    return n;
}

// A drag as a hand makes it: down at the start, across in small steps, up. Each step is
// read in a frame of its own: the slider follows the pointer where a frame finds it, and a
// loaded machine's frames can be longer than any fixed pause.
void DragAlong(Point from, int dx)
{
    velkinscreens::PointAt(from);
    velkintest::CommandOutput("xdotool mousedown 1");
    velkinscreens::AFrameLater();
    const int step = dx < 0 ? -5 : 5;
    for (int moved = 0, k = 0; moved != dx - dx % 5; moved += step, ++k) {
        // No step repeats the one before, which SDL would drop.
        velkintest::MovePointer(step, k % 2 ? 1 : -1);
        velkinscreens::AFrameLater();
    }
    velkintest::CommandOutput("xdotool mouseup 1");
    velkinscreens::AFrameLater();
}

class VelkinTable : public velkinscreens::OnlineScreenTest {};

TEST_F(VelkinTable, JoinOnAnEmptyTableSetsUpAGameAndTheOptionsResetTheDeviceAtTheSameTable)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string frames = std::string(source) + "/tests/game/main/frames/";
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", Names{u"tables"});
    const auto clock = Rects(run_.Install(), u"ui\\menu\\MenuClub.xml", Names{u"time"});
    ASSERT_EQ(club.size(), 1u);
    ASSERT_EQ(clock.size(), 1u);
    // The tables screen stands 184, 56 into the club's menu, its list 4, 8 into it.
    const ui::Rect list{188, 64, 188 + 440, 64 + 248};

    pid_ = walk_.Start();
    ASSERT_GT(pid_, 0);
    const std::vector<uint32_t> lobby = walk_.LogIn("ann", "annpass7");
    Keep("lobby", lobby);
    ASSERT_FALSE(lobby.empty());
    // The first club is "Bar": the room's banners come from its folder.
    ASSERT_TRUE(walk_.EnterTheFirstClub("ann", lobby)) << Logs();
    // The club's clock counts the seconds: left out.
    ASSERT_FALSE(Still("entrance", &clock[0]).empty()) << "the entrance does not hold still";

    // Tables: the camera flies there and the screen comes once it holds still, a row for
    // each of the server's tables, each with its first Join, and the list empty below.
    ClickAt(club[0]);
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    const auto joinOf = [&](int row) {
        const float left = list.left + kSeatsLeft, top = list.top + float(row * kRowStep);
        return ui::Rect{left, top, left + kJoinWidth, top + kJoinHeight};
    };
    std::vector<uint32_t> tables;
    EXPECT_TRUE(test::WaitUntil([&] {
        tables = Still("tables", &clock[0]);
        const double empty = MeanBrightness(tables, joinOf(kTablesPerClub));
        for (int i = 0; i < kTablesPerClub; ++i)
            if (MeanBrightness(tables, joinOf(i)) < empty + kButtonOverList)
                return false;
        return !tables.empty() && Colours(tables, {list.left, list.top, list.left + 150, list.top + kRowHeight}) > 20;
    })) << "no four rows in the tables list\n" << Logs();

    // Join at the first seat of table #1, which nobody has opened: the server asks for its
    // settings and the dialog comes over the list.
    const ui::Rect join = joinOf(0);
    ClickAt({int(join.left + join.right) / 2, int(join.top + join.bottom) / 2});
    ASSERT_TRUE(test::WaitUntil([&] { return GameSaid("* out: 'JoinGameMessage' message sent"); })) << Logs();
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    const ui::Rect settings{110, 44, 110 + 420, 44 + 392};
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> now = Still("settings", &clock[0]);
        return DifferingInPoints(now, tables, settings) > Area(settings) / 2;
    })) << "no settings dialog\n" << Logs();

    // OK: the table is made and the player sits at it, alone.
    ClickAt(kSettingsOk);
    ASSERT_TRUE(test::WaitUntil([&] { return ServerSaid("table 0/0 made by ann"); })) << Logs();
    ASSERT_TRUE(test::WaitUntil([&] { return ServerSaid("ann: 2 -> 3"); })) << Logs();
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    // The status line's background pulses: its text is counted, the rest left out.
    std::vector<uint32_t> game;
    EXPECT_TRUE(test::WaitUntil([&] { return YellowPixels(Look("waiting"), kStatusLine) >= kLeastStatusText; }))
        << "no status text";
    EXPECT_TRUE(test::WaitUntil([&] {
        game = Still("game", &kStatusLine);
        return !game.empty() && test::MatchesReferencePicture(frames + "table_waiting.png", Sampled(game, kTableStep),
                                                              kScreenWidth / kTableStep, kScreenHeight / kTableStep, 8);
    }));
    EXPECT_TRUE(test::MatchesReferencePicture(frames + "table_waiting.png", Sampled(game, kTableStep),
                                              kScreenWidth / kTableStep, kScreenHeight / kTableStep, 8))
        << Logs();

    // The options from the HUD's button panel, which slides in from its tab.
    const ui::Rect dialog{120, 50, 120 + 400, 50 + 380};
    // The panel stays out once it came; a click on its tab would take it back.
    const auto openOptions = [&](const std::string& name, const std::vector<uint32_t>& under, bool panelIn) {
        if (panelIn) {
            // Its Options is pressed once the panel has slid in and rests.
            ClickAt(kPanelTab);
            velkintest::MovePointer(kScreenWidth, kScreenHeight);
            EXPECT_FALSE(Still(name + " panel", &kStatusLine).empty()) << "the button panel does not hold still";
        }
        ClickAt(kHudOptions);
        velkintest::MovePointer(kScreenWidth, kScreenHeight);
        std::vector<uint32_t> shown;
        const bool came = test::WaitUntil([&] {
            shown = Still(name, &kStatusLine);
            return DifferingInPoints(shown, under, dialog) > Area(dialog) / 2;
        });
        EXPECT_TRUE(came) << "no options dialog\n" << Logs();
        return shown;
    };

    // Another texture detail (a right click steps back from "high") and OK: the device is
    // reset under the loading screen, then the same table again.
    openOptions("options", game, true);
    ClickAt(kTextureDetail, 3);
    ClickAt(kOptionsOk);
    EXPECT_TRUE(test::WaitUntil([&] { return LoadingScreen(Look("reload")); }, test::kPatience,
                                std::chrono::milliseconds(0)))
        << "no loading screen\n" << Logs();
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    std::vector<uint32_t> back;
    EXPECT_TRUE(test::WaitUntil([&] {
        back = Still("back", &kStatusLine);
        return !back.empty() && !LoadingScreen(back) &&
               YellowPixels(Look("back waiting"), kStatusLine) >= kLeastStatusText;
    })) << "the table did not come back\n" << Logs();
    EXPECT_FALSE(ServerSaid("ann: 3 -> 2")) << Logs();

    // The gamma slider from its level (gamma 1 at a tenth of it) to its left end: the
    // ramp's exponent falls to its least and the next frame is brighter where the dialog
    // does not cover it.
    const std::vector<uint32_t> options = openOptions("options again", back, false);
    ASSERT_FALSE(options.empty());
    const ui::Rect beside{8, 150, 110, 470};
    const double before = MeanBrightness(options, beside);
    DragAlong({kGammaLeft + kGammaWidth / 10, kGammaMiddle}, -(kGammaWidth / 10 + 20));
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    std::vector<uint32_t> brighter;
    EXPECT_TRUE(test::WaitUntil([&] {
        brighter = Look("gamma");
        return MeanBrightness(brighter, beside) > before + kBrighter;
    })) << "gamma left the frame at " << before << ", now " << MeanBrightness(brighter, beside) << "\n" << Logs();

    EXPECT_EQ(Stop(), 0);
    // One reset for the one change, and the reload's loading screen kept its timing.
    const std::string logs = run_.Home().RunLogs();
    EXPECT_EQ(Count(logs, "Reseting Direct3DDevice9..."), 1u) << logs;
    EXPECT_EQ(Count(logs, "Saving " + (run_.Home().UserFolder() / "reload.xml").string()), 1u) << logs;
}

} // namespace velkintable
