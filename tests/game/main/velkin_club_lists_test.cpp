// The club's lists and dialogs as a person reads them: velkin against the local game
// server with a second player in the club. A table row shows the whole of its options,
// in two lines under the seats, while the club's buttons stay in sight beside the list
// and Back leaves it; the lists' headers keep their texts inside their own columns; a
// private message chosen from a row's menu, on the tables or in players online, takes
// what is typed at once and keeps it inside its edit, inside the dialog.
#include "game/protocol/msg_players.h"
#include "game/protocol/msg_table.h"
#include "tests/game/main/VelkinScreens.h"
#include "tests/game/main/WaitingPlayer.h"
#include "tests/support/PngPictures.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinclublists {

namespace fs = std::filesystem;

using velkinscreens::ClickAt;
using velkinscreens::GameServer;
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::Middles;
using velkinscreens::OnScreen;
using velkinscreens::Rects;
using velkinscreens::StillScreen;
using velkinscreens::TypeLogin;
using velkinscreens::WaitingPlayer;

constexpr float kPixelsPerPoint = float(kScreenWidth) / 640;

using Pixel = std::function<bool(uint32_t)>;

// The pixels of a rectangle in the game's points that are of a kind.
int Count(const std::vector<uint32_t>& screen, const ui::Rect& points, const Pixel& kind)
{
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return -1;
    int n = 0;
    for (int y = std::max(0, int(points.top * kPixelsPerPoint)); y < int(points.bottom * kPixelsPerPoint) && y < kScreenHeight; ++y)
        for (int x = std::max(0, int(points.left * kPixelsPerPoint)); x < int(points.right * kPixelsPerPoint) && x < kScreenWidth; ++x)
            n += kind(screen[size_t(y) * kScreenWidth + x]);
    return n;
}

int R(uint32_t p) { return int(p >> 16 & 0xFF); }
int G(uint32_t p) { return int(p >> 8 & 0xFF); }
int B(uint32_t p) { return int(p & 0xFF); }
// The headers' yellow text (1, 0.9, 0.4), its cores rather than its blended rims.
const Pixel kHeaderText = [](uint32_t p) { return R(p) > 200 && G(p) > 170 && B(p) < 150; };
// The light texts of rows and edits (white, or the options' pale green).
const Pixel kLightText = [](uint32_t p) { return R(p) > 170 && G(p) > 170 && B(p) > 170; };
// The popup menu's light panel (0.86, 0.88, 0.92).
const Pixel kMenuPanel = [](uint32_t p) {
    return std::abs(R(p) - 219) < 16 && std::abs(G(p) - 224) < 16 && std::abs(B(p) - 235) < 16;
};

// The pixels of a rectangle in the game's points that differ between two frames by more
// than a few levels of any channel.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const ui::Rect& points)
{
    constexpr int kLevels = 6;
    if (a.size() != size_t(kScreenWidth) * kScreenHeight || b.size() != a.size())
        return -1;
    int n = 0;
    const ui::Rect r = OnScreen(points);
    for (int y = std::max(0, int(r.top)); y < int(r.bottom) && y < kScreenHeight; ++y)
        for (int x = std::max(0, int(r.left)); x < int(r.right) && x < kScreenWidth; ++x) {
            const uint32_t p = a[size_t(y) * kScreenWidth + x], q = b[size_t(y) * kScreenWidth + x];
            n += std::abs(R(p) - R(q)) > kLevels || std::abs(G(p) - G(q)) > kLevels || std::abs(B(p) - B(q)) > kLevels;
        }
    return n;
}

// The screen's part in the game's points, every pixel, as a picture.
std::vector<uint32_t> Part(const std::vector<uint32_t>& screen, const ui::Rect& points, int& width, int& height)
{
    std::vector<uint32_t> out;
    const ui::Rect r = OnScreen(points);
    width = int(r.right) - int(r.left);
    height = int(r.bottom) - int(r.top);
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight || width <= 0 || height <= 0)
        return out;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            out.push_back(screen[size_t(y) * kScreenWidth + x]);
    return out;
}

// The headers of a list that starts at (left, top), as its columns lay them out: each has
// its text, and no text comes near a boundary between two headers: the strips from 1.5 to
// 3.5 points either side of it, inside the frame a header may have, hold none.
void ExpectHeadersInTheirColumns(const std::vector<uint32_t>& screen, float left, float top,
                                 const std::vector<float>& bounds, const char* list)
{
    SCOPED_TRACE(list);
    constexpr float kHeaderHeight = 20, kFrame = 1.5f, kStrip = 3.5f;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        SCOPED_TRACE("header " + std::to_string(i));
        EXPECT_GT(Count(screen, {left + bounds[i] + kStrip, top, left + bounds[i + 1] - kStrip, top + kHeaderHeight}, kHeaderText), 10)
            << "no text in the header";
        if (i + 2 >= bounds.size())
            continue;
        const float b = left + bounds[i + 1], t = top + kFrame * 2, bottom = top + kHeaderHeight - kFrame * 2;
        EXPECT_EQ(Count(screen, {b - kStrip, t, b - kFrame, bottom}, kHeaderText) +
                      Count(screen, {b + kFrame, t, b + kStrip, bottom}, kHeaderText),
                  0)
            << "a header's text runs into the next";
    }
}

class VelkinClubLists : public testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        const char* source = std::getenv("VK_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        frames_ = std::string(source) + "/tests/game/main/frames/";
        ASSERT_TRUE(server_.Running());
        ASSERT_TRUE(run_.Ready()) << run_.Error();
        fs::create_directories(run_.Home().UserFolder());
        std::ofstream(run_.Home().UserFolder() / "game.cfg", std::ios::binary)
            << "net:port = \"" << server_.Port() << "\";\n";
        clock_ = Rects(run_.Install(), u"ui\\menu\\MenuClub.xml", {201});
        ASSERT_EQ(clock_.size(), 1u);
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            velkintest::ExitCodeWithin(pid_, 10000);
        }
        if (HasFailure())
            for (const auto& [name, frame] : kept_) {
                const fs::path path = fs::temp_directory_path() / ("velkin-lists-" + std::to_string(getpid()) + "-" + name + ".png");
                test::WritePng(path.string(), frame, kScreenWidth, kScreenHeight);
                std::printf("kept: %s\n", path.c_str());
            }
    }

    // velkin started, logged in as ann and at the entrance of the club "Bar".
    void EnterTheClub()
    {
        const auto login = Middles(run_.Install(), u"ui\\menu\\MenuLogin.xml", {201, 202, 1});
        const auto lobby = Middles(run_.Install(), u"ui\\menu\\MenuLobby.xml", {102, 1});
        ASSERT_EQ(login.size(), 3u);
        ASSERT_EQ(lobby.size(), 2u);
        pid_ = run_.Start({u"/debug", u"/__up2date__"});
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(velkintest::LoginScreenComes(run_.Display())) << "no login screen";
        ASSERT_FALSE(StillScreen(run_.Display()).empty()) << "the login screen does not hold still";
        TypeLogin(login, "ann", "annpass7");
        ASSERT_TRUE(test::WaitUntil([&] { return ServerSaid("ann: 0 -> 1"); })) << Logs();
        ASSERT_TRUE(test::WaitUntil([&] { return !velkintest::LoginScreenShown(run_.Display()); })) << "the login stayed";
        ASSERT_FALSE(StillScreen(run_.Display()).empty()) << "the lobby does not hold still";
        ClickAt({lobby[0].first, lobby[0].second + 32});
        ClickAt(lobby[1]);
        ASSERT_TRUE(test::WaitUntil([&] { return ServerSaid("ann: 1 -> 2"); })) << Logs();
        ASSERT_FALSE(Still("entrance").empty()) << "the entrance does not hold still";
    }
    // The screen once it holds still but for the clock, the pointer out of the way.
    std::vector<uint32_t> Still(const std::string& name)
    {
        velkintest::MovePointer(kScreenWidth, kScreenHeight);
        const ui::Rect clock = OnScreen(clock_[0]);
        std::vector<uint32_t> screen = StillScreen(run_.Display(), &clock);
        Keep(name, screen.empty() ? Look() : screen);
        return screen;
    }
    std::vector<uint32_t> Look() const { return velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight); }
    void Keep(const std::string& name, const std::vector<uint32_t>& screen)
    {
        if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
            return;
        for (auto& [kept, frame] : kept_)
            if (kept == name) {
                frame = screen;
                return;
            }
        kept_.emplace_back(name, screen);
    }
    void SendAPrivateMessageFromTheRowAt(std::pair<int, int> row, const char* where);
    bool ServerSaid(const std::string& line) const { return server_.Log().find(line) != std::string::npos; }
    std::string Logs() const { return server_.Log() + "\n" + test::ReadBytes(run_.Install() / "snooker.log"); }

    // The third member never logs in; his long name stands in the club's ranking.
    GameServer server_{"ann,annpass7,4\nbob,bobpass7,4\nbartholomew_ferrante,bartpass7,2\n"};
    velkintest::ScreenRun run_{kScreenWidth, kScreenHeight};
    std::string frames_;
    std::vector<ui::Rect> clock_;
    int pid_ = -1;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> kept_;
};

// The tables screen: its panel at (184, 56) of the club's menu, 448 by 388, its list 4, 8
// into it, a row's seats at 112 in it, 308 wide, the options in their lower half of the
// row's 56 points; the players' list below at (192, 318), 300 wide.
constexpr ui::Rect kTablesPanel{184, 56, 184 + 448, 56 + 388};
constexpr float kListLeft = 188, kListTop = 64, kSeatsLeft = kListLeft + 112, kRowHeight = 56;
constexpr ui::Rect kOptions{kSeatsLeft, kListTop + kRowHeight / 2, kSeatsLeft + 308, kListTop + kRowHeight};
constexpr float kPlayersLeft = 192, kPlayersTop = 56 + 262;
// The player list's headers: Name, Ranking and Table over its columns (ui/PlayerList.xml).
const std::vector<float> kPlayerHeaders{0, 150, 226, 300};

TEST_F(VelkinClubLists, ATableRowShowsItsWholeOptionsAndThePlayersHeadersKeepToTheirColumns)
{
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", {100});
    ASSERT_EQ(club.size(), 1u);
    // The club's buttons a member sees outside a ladder club, Back the last.
    const std::vector<int32_t> buttonIds{100, 101, 102, 103, 104, 105, 106, 2};
    const auto buttons = Rects(run_.Install(), u"ui\\menu\\MenuClub.xml", buttonIds);
    ASSERT_EQ(buttons.size(), buttonIds.size());
    // Short snooker, professional, not rated, two minutes a shot, members only: the longest.
    snMsg::GameRecord game;
    game.gameType = 2;
    game.playersCount = 1;
    game.difficulty = 2;
    game.tableColour = 1;
    game.access = 4;
    game.rated = 0;
    game.raceTo = 3;
    game.shotTime = 120;
    WaitingPlayer bob(server_.Port());   // at the table with the longest options there are
    ASSERT_TRUE(bob.OpenTable(u"bob", u"bobpass7", game)) << server_.Log();
    ASSERT_NO_FATAL_FAILURE(EnterTheClub());

    ClickAt(club[0]);
    std::vector<uint32_t> tables;
    ASSERT_TRUE(test::WaitUntil([&] {
        tables = Still("tables");
        return Count(tables, kOptions, kLightText) > 0;
    })) << "no options under the first table's seats\n" << Logs();
    // Both lines hold text, the second as much as a few words; the row's picture shows
    // them ending in the access.
    const float middle = (kOptions.top + kOptions.bottom) / 2;
    EXPECT_GT(Count(tables, {kOptions.left, kOptions.top, kOptions.right, middle}, kLightText), 60);
    EXPECT_GT(Count(tables, {kOptions.left, middle, kOptions.right, kOptions.bottom}, kLightText), 60)
        << "the options have no second line";
    int width = 0, height = 0;
    const std::vector<uint32_t> options = Part(tables, kOptions, width, height);
    EXPECT_TRUE(test::MatchesReferencePicture(frames_ + "club_table_options.png", options, width, height, 8));

    ExpectHeadersInTheirColumns(tables, kPlayersLeft, kPlayersTop, kPlayerHeaders, "the tables' players");

    // Every club button keeps its caption in sight beside the tables, none under the
    // panel, which starts right of them.
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE("button " + std::to_string(buttonIds[i]));
        EXPECT_GT(Count(tables, buttons[i], kLightText), 20) << "its caption is hidden";
        EXPECT_LE(buttons[i].right, kTablesPanel.left);
    }
    // Back takes the click and the camera flies back to the entrance: the panel and its
    // options go.
    const ui::Rect back = buttons.back();
    ClickAt({int(back.left + back.right) / 2, int(back.top + back.bottom) / 2});
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> now = Still("after back");
        return !now.empty() && Count(now, kOptions, kLightText) == 0 &&
               Count(now, {kPlayersLeft, kPlayersTop, kPlayersLeft + 300, kPlayersTop + 20}, kHeaderText) == 0;
    })) << "Back did not leave the tables\n" << Logs();
}

// Players online stands in the middle of the 640 by 480 points, 340 by 300, its list at
// (20, 36) in it; the private message is placed as its layout's 360 by 130 in the middle,
// then takes the width of its title, 240 points for bob's; its edit is fitted from 100 to
// 20 points before the dialog's right edge, 44 to 66 down.
constexpr float kOnlineLeft = (640 - 340) / 2, kOnlineTop = (480 - 300) / 2;
constexpr float kOnlineListLeft = kOnlineLeft + 20, kOnlineListTop = kOnlineTop + 36;
constexpr float kMessageLeft = (640 - 360) / 2, kMessageTop = (480 - 130) / 2, kMessageRight = kMessageLeft + 240;
// The dialog's picture is compared inside its rim, which blends with what lies beneath:
// the tables or players online.
constexpr float kRim = 2;
constexpr ui::Rect kMessageDialog{kMessageLeft + kRim, kMessageTop + kRim, kMessageRight - kRim, kMessageTop + 90};
constexpr ui::Rect kMessageEdit{kMessageLeft + 100, kMessageTop + 44, kMessageRight - 20, kMessageTop + 66};
// Bob's row, the second under the header, at its name: in the tables' players and in
// players online.
constexpr std::pair<int, int> kBobsRow{int(kPlayersLeft) + 40, int(kPlayersTop) + 20 + 30};
constexpr std::pair<int, int> kBobsOnlineRow{int(kOnlineListLeft) + 40, int(kOnlineListTop) + 20 + 30};
// The popup's items 16 points high, 2 apart; the third sends a private message.
constexpr float kMenuItemStep = 18;

// A row's menu by the right button at a point of the row; its third item, found where
// the panel shows; then the private message that it opens, typed into at once, longer
// than the edit is wide: it all goes in, the edit shows its end and nothing of it reaches
// past the edit towards the dialog's edge.
void VelkinClubLists::SendAPrivateMessageFromTheRowAt(std::pair<int, int> row, const char* where)
{
    SCOPED_TRACE(where);
    ClickAt(row, 3);
    ui::Rect panel{1e9f, 1e9f, -1, -1};
    std::vector<uint32_t> menu;
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> now = Look();
        if (now.size() != size_t(kScreenWidth) * kScreenHeight)
            return false;
        panel = {1e9f, 1e9f, -1, -1};
        // Looked for where the menu opens, from the pointer down and to the right: the clock
        // and the buttons of the rows above are as light.
        const ui::Rect dialog = OnScreen({std::max(0.0f, row.first - 2.0f), std::max(0.0f, row.second - 2.0f),
                                          std::min(640.0f, row.first + 200.0f), std::min(480.0f, row.second + 130.0f)});
        for (int y = int(dialog.top); y < int(dialog.bottom); ++y)
            for (int x = int(dialog.left); x < int(dialog.right); ++x)
                if (kMenuPanel(now[size_t(y) * kScreenWidth + x])) {
                    panel.left = std::min(panel.left, float(x) / kPixelsPerPoint);
                    panel.top = std::min(panel.top, float(y) / kPixelsPerPoint);
                    panel.right = std::max(panel.right, float(x) / kPixelsPerPoint);
                    panel.bottom = std::max(panel.bottom, float(y) / kPixelsPerPoint);
                }
        Keep("menu", now);
        menu = now;
        return panel.bottom - panel.top > 5 * kMenuItemStep;
    })) << "no menu over bob's row\n" << Logs();
    // The items' dark labels, found row by row down the panel: the third one's middle is
    // where a hand clicks.
    std::vector<std::pair<int, int>> labels;   // first and last pixel row of each
    {
        const ui::Rect inside = OnScreen(panel);
        for (int y = int(inside.top); y < int(inside.bottom); ++y) {
            bool dark = false;
            // Right of the pointer, which stands at the menu's corner.
            for (int x = int(inside.left + 20 * kPixelsPerPoint); x < int(inside.left + 120 * kPixelsPerPoint) && !dark; ++x) {
                const uint32_t p = menu[size_t(y) * kScreenWidth + x];
                dark = R(p) < 100 && G(p) < 100 && B(p) < 100;
            }
            if (dark && (labels.empty() || labels.back().second < y - 1))
                labels.emplace_back(y, y);
            else if (dark)
                labels.back().second = y;
        }
    }
    // The lines between the groups of items are as dark, a pixel or two high: no label.
    constexpr int kLineRows = 3;
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [](const std::pair<int, int>& run) { return run.second - run.first < kLineRows; }),
                 labels.end());
    ASSERT_GE(labels.size(), 3u) << "the menu shows fewer than three items in " << panel.left << ", " << panel.top
                                 << " - " << panel.right << ", " << panel.bottom;
    ClickAt({int(panel.left + 30), int(float(labels[2].first + labels[2].second) / 2 / kPixelsPerPoint)});

    // Typed at once, longer than the edit is wide: it all goes in, the edit shows its end
    // and nothing of it reaches past the edit towards the dialog's edge.
    // Each key read by a frame of its own, as a person's typing is on a loaded machine.
    ASSERT_TRUE(velkinscreens::Type("hello bob, a line longer than the field it is typed in")) << "the frames stopped";
    std::vector<uint32_t> message;
    EXPECT_TRUE(test::WaitUntil([&] {
        message = Still("private message");
        return Count(message, {kMessageEdit.right - 40, kMessageEdit.top, kMessageEdit.right, kMessageEdit.bottom}, kLightText) > 20;
    })) << "the typed text is not at the edit's end\n" << Logs();
    EXPECT_GT(Count(message, kMessageEdit, kLightText), 200);
    EXPECT_EQ(Count(message, {kMessageEdit.right + 1, kMessageEdit.top, kMessageRight + 40, kMessageEdit.bottom}, kLightText), 0)
        << "the text runs past the edit";
    int width = 0, height = 0;
    const std::vector<uint32_t> dialog = Part(message, kMessageDialog, width, height);
    EXPECT_TRUE(test::MatchesReferencePicture(frames_ + "club_private_message.png", dialog, width, height, 8, 60))
        << "the caret blinks: a few pixels may differ";
}

TEST_F(VelkinClubLists, PlayersOnlineKeepsItsHeadersApartAndAPrivateMessageTakesTheTypingAtOnce)
{
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", {105});
    ASSERT_EQ(club.size(), 1u);
    WaitingPlayer bob(server_.Port());
    ASSERT_TRUE(bob.EnterBar(u"bob", u"bobpass7"));
    ASSERT_NO_FATAL_FAILURE(EnterTheClub());

    ClickAt(club[0]);
    std::vector<uint32_t> online;
    ASSERT_TRUE(test::WaitUntil([&] {
        online = Still("players online");
        return Count(online, {kOnlineListLeft, kOnlineListTop, kOnlineListLeft + 300, kOnlineListTop + 20}, kHeaderText) > 30;
    })) << "no players-online dialog\n" << Logs();
    ExpectHeadersInTheirColumns(online, kOnlineListLeft, kOnlineListTop, kPlayerHeaders, "players online");

    // Bob's row's menu in players online, a dialog itself: the message opens over it.
    ASSERT_NO_FATAL_FAILURE(SendAPrivateMessageFromTheRowAt(kBobsOnlineRow, "in players online"));
}

TEST_F(VelkinClubLists, APrivateMessageFromATablesPlayerRowTakesTheTypingAtOnce)
{
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", {100});
    ASSERT_EQ(club.size(), 1u);
    WaitingPlayer bob(server_.Port());
    ASSERT_TRUE(bob.EnterBar(u"bob", u"bobpass7"));
    ASSERT_NO_FATAL_FAILURE(EnterTheClub());

    // The tables, where the players' list stands below them; the dialog's face hides what
    // lies under it, so the list's header shows once the screen is there.
    ClickAt(club[0]);
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> tables = Still("tables");
        return Count(tables, {kPlayersLeft, kPlayersTop, kPlayersLeft + 300, kPlayersTop + 20}, kHeaderText) > 30;
    })) << "no tables screen\n" << Logs();
    ASSERT_NO_FATAL_FAILURE(SendAPrivateMessageFromTheRowAt(kBobsRow, "on the tables"));
}

// The club's hint, a chat line or a private message that comes in, stands beside the
// club's buttons (from 184 across) with its bottom on the status line's top (452): it
// lies over the room or the place's panel, never over Back or the panel's buttons.
constexpr ui::Rect kHintBand{184, 428, 640, 452};

TEST_F(VelkinClubLists, AHintComesInBesideTheClubsButtonsAndOverNoneOfThem)
{
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", {100});
    const auto back = Rects(run_.Install(), u"ui\\menu\\MenuClub.xml", {2});
    ASSERT_EQ(club.size(), 1u);
    ASSERT_EQ(back.size(), 1u);
    // The tables screen's own Refresh, 100 by 24 at (332, 348) in its panel at (184, 56).
    const ui::Rect refreshed{184 + 332, 56 + 348, 184 + 332 + 100, 56 + 348 + 24};
    WaitingPlayer bob(server_.Port());
    ASSERT_TRUE(bob.EnterBar(u"bob", u"bobpass7"));
    ASSERT_NO_FATAL_FAILURE(EnterTheClub());

    struct Place {
        const char* name;
        std::vector<ui::Rect> untouched;   // the buttons the hint must leave alone
    } places[] = {{"entrance", {back[0]}}, {"tables", {back[0], refreshed}}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        if (std::string(place.name) == "tables") {
            ClickAt(club[0]);
            ASSERT_TRUE(test::WaitUntil([&] {
                const std::vector<uint32_t> tables = Still("tables");
                return Count(tables, {kPlayersLeft, kPlayersTop, kPlayersLeft + 300, kPlayersTop + 20}, kHeaderText) > 30;
            })) << "no tables screen\n" << Logs();
        }
        const std::vector<uint32_t> before = Still(std::string(place.name) + " before");
        ASSERT_FALSE(before.empty());
        x::H<snMsg::PrivateMessage> hello(new snMsg::PrivateMessage);
        hello->player = u"ann";
        hello->message = u"hello ann, here is bob";
        bob.Send(x::H<snMsg::Message>(hello.GetPtr()));
        // The hint shows for ten seconds: looked at as it comes, not once all holds still.
        std::vector<uint32_t> shown;
        ASSERT_TRUE(test::WaitUntil([&] {
            shown = Look();
            return Differing(before, shown, kHintBand) > 400;
        })) << "no hint came\n" << Logs();
        Keep(std::string(place.name) + " hint", shown);
        // Its text is the band's: dark letters over its light ground, and none of it left
        // of the band, where the club's buttons stand.
        EXPECT_EQ(Differing(before, shown, {0, kHintBand.top, kHintBand.left - 4, kHintBand.bottom}), 0);
        for (const ui::Rect& button : place.untouched)
            EXPECT_EQ(Differing(before, shown, button), 0)
                << "the hint lies over the button at " << button.left << ", " << button.top;
        // Gone after its ten seconds, before the next place is looked at.
        EXPECT_TRUE(test::WaitUntil([&] { return Differing(before, Look(), kHintBand) < 20; }, std::chrono::seconds(30)))
            << "the hint stayed";
    }
}

// The ranking board's club leaders: the board at (184, 56) as every place's panel, the
// list 12, 36 into it, 208 wide, its rows 14 points high below the title and the headers,
// the value's column from 104 across.
constexpr float kLeadersLeft = 184 + 12, kLeadersTop = 56 + 36, kLeadersWidth = 208, kLeadersRow = 14;
constexpr float kValueColumn = kLeadersLeft + 104;
ui::Rect LeadersRow(int row) { return {kLeadersLeft, kLeadersTop + 2 * kLeadersRow + float(row) * kLeadersRow, kLeadersLeft + kLeadersWidth, kLeadersTop + 2 * kLeadersRow + float(row + 1) * kLeadersRow}; }

TEST_F(VelkinClubLists, TheRankingCutsALongNameAtItsColumn)
{
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", {103});
    ASSERT_EQ(club.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(EnterTheClub());
    ClickAt(club[0]);
    // All three rated alike, by name: ann, bartholomew_ferrante, bob.
    std::vector<uint32_t> board;
    ASSERT_TRUE(test::WaitUntil([&] {
        board = Still("ranking");
        return Count(board, LeadersRow(1), kLightText) > 30 && Count(board, LeadersRow(2), kLightText) > 10;
    })) << "no club leaders\n" << Logs();
    // Just right of the name's column, before the value, the long name's row is as empty
    // as the short one's.
    constexpr float kStrip = 22;
    const ui::Rect shortName = LeadersRow(0), longName = LeadersRow(1);
    const int beside = Count(board, {kValueColumn + 2, longName.top, kValueColumn + kStrip, longName.bottom}, kLightText);
    EXPECT_LE(beside, Count(board, {kValueColumn + 2, shortName.top, kValueColumn + kStrip, shortName.bottom}, kLightText) + 2)
        << "the long name runs into the value's column";
    int width = 0, height = 0;
    const std::vector<uint32_t> leaders =
        Part(board, {kLeadersLeft, kLeadersTop, kLeadersLeft + kLeadersWidth, LeadersRow(2).bottom}, width, height);
    EXPECT_TRUE(test::MatchesReferencePicture(frames_ + "club_ranking_leaders.png", leaders, width, height, 8));
}

// The buddy list stands at its layout's place, the top left, its list at (20, 36), 400
// wide: the headers Name, Club, Ranking and Table over its columns (ui/BuddyListDlg.xml).
const std::vector<float> kBuddyHeaders{0, 140, 250, 320, 400};

TEST_F(VelkinClubLists, TheBuddyListKeepsItsHeadersApart)
{
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", {104});
    ASSERT_EQ(club.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(EnterTheClub());
    ClickAt(club[0]);
    std::vector<uint32_t> buddies;
    ASSERT_TRUE(test::WaitUntil([&] {
        buddies = Still("buddies");
        return Count(buddies, {20, 36, 420, 56}, kHeaderText) > 30;
    })) << "no buddy list\n" << Logs();
    ExpectHeadersInTheirColumns(buddies, 20, 36, kBuddyHeaders, "the buddy list");
}

} // namespace velkinclublists
