// The club's screens as a person meets them: velkin against the local game server. The
// club's clock goes on over the tables screen; Join on an empty table brings the game
// settings with every list showing its choice; a refused login (a wrong password, a
// name already online) ends the connection and leaves the login screen as it was.
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinScreens.h"
#include "tests/game/main/WaitingPlayer.h"
#include "tests/support/PngPictures.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinclubscreens {

namespace fs = std::filesystem;

using velkinscreens::ClickAt;
using velkinscreens::DifferingInPoints;
using velkinscreens::GameServer;
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::Middles;
using velkinscreens::OnScreen;
using velkinscreens::Rects;
using velkinscreens::StillScreen;
using velkinscreens::TypeLogin;

constexpr float kPixelsPerPoint = float(kScreenWidth) / 640;

// The pixels of a rectangle in the game's points as light as the dialogs' white text.
int WhitePixels(const std::vector<uint32_t>& screen, const ui::Rect& points)
{
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return -1;
    int n = 0;
    for (int y = int(points.top * kPixelsPerPoint); y < int(points.bottom * kPixelsPerPoint); ++y)
        for (int x = int(points.left * kPixelsPerPoint); x < int(points.right * kPixelsPerPoint); ++x) {
            const uint32_t p = screen[size_t(y) * kScreenWidth + x];
            n += (p >> 16 & 0xFF) > 190 && (p >> 8 & 0xFF) > 190 && (p & 0xFF) > 190;
        }
    return n;
}

// The largest change of the mean brightness from one pixel row of the rectangle (in the
// game's points) to the next.
double LargestStep(const std::vector<uint32_t>& screen, const ui::Rect& points)
{
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return 1e9;
    double largest = 0, last = -1;
    for (int y = int(points.top * kPixelsPerPoint); y < int(points.bottom * kPixelsPerPoint); ++y) {
        double sum = 0;
        int n = 0;
        for (int x = int(points.left * kPixelsPerPoint); x < int(points.right * kPixelsPerPoint); ++x, ++n) {
            const uint32_t p = screen[size_t(y) * kScreenWidth + x];
            sum += double((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
        }
        const double mean = n ? sum / n : 0;
        if (last >= 0)
            largest = std::max(largest, std::abs(mean - last));
        last = mean;
    }
    return largest;
}
// A gradient over the dialog's height moves less than a level a row; the rim of a row
// beneath showing through moves many.
constexpr double kSmoothStep = 2;

// The settings dialog is centred (420 by 392 points); its lists are 196 by 22 at 200
// across, the last 22 points their button.
constexpr float kSettingsLeft = (640 - 420) / 2, kSettingsTop = (480 - 392) / 2;
ui::Rect SettingsList(float top) { return {kSettingsLeft + 200, kSettingsTop + top, kSettingsLeft + 374, kSettingsTop + top + 22}; }

// A row of the tables list (at 188, 64 of the club's menu) is 58 points apart from the
// next; its first Join is 66 by 28 at 112 across.
constexpr int kRowStep = 58;
constexpr ui::Rect kFirstJoin{188 + 112, 64, 188 + 112 + 66, 64 + 28};

class VelkinClubScreens : public velkinscreens::OnlineScreenTest {
protected:
    void SetUp() override
    {
        OnlineScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        login_ = Middles(run_.Install(), u"ui\\menu\\MenuLogin.xml", {201, 202, 1});
        ASSERT_EQ(login_.size(), 3u);
    }

    // velkin started at its login screen, which holds still.
    void StartAtTheLogin()
    {
        ASSERT_GT(Start({u"/debug", u"/__up2date__"}), 0);
        ASSERT_TRUE(velkintest::LoginScreenComes(run_.Display())) << "no login screen";
        ASSERT_FALSE(Still("login").empty()) << "the login screen does not hold still";
    }

    std::vector<std::pair<int, int>> login_;
};

TEST_F(VelkinClubScreens, TheClockGoesOnOverTheTablesAndTheSettingsShowEveryChoice)
{
    const auto lobby = Middles(run_.Install(), u"ui\\menu\\MenuLobby.xml", {102, 1});
    const auto club = Middles(run_.Install(), u"ui\\menu\\MenuClub.xml", {100});
    const auto clock = Rects(run_.Install(), u"ui\\menu\\MenuClub.xml", {201});
    ASSERT_EQ(lobby.size(), 2u);
    ASSERT_EQ(club.size(), 1u);
    ASSERT_EQ(clock.size(), 1u);
    StartAtTheLogin();
    TypeLogin(login_, "ann", "annpass7");
    ASSERT_TRUE(test::WaitUntil([&] { return ServerSaid("ann: 0 -> 1"); })) << Logs();
    ASSERT_TRUE(test::WaitUntil([&] { return !velkintest::LoginScreenShown(run_.Display()); })) << "the login stayed";
    ASSERT_FALSE(Still("lobby").empty()) << "the lobby does not hold still";
    ClickAt({lobby[0].first, lobby[0].second + 32});
    ClickAt(lobby[1]);
    ASSERT_TRUE(test::WaitUntil([&] { return ServerSaid("ann: 1 -> 2"); })) << Logs();
    ASSERT_FALSE(Still("entrance", &clock[0]).empty()) << "the entrance does not hold still";

    // Tables; once the screen holds still but for the clock, the clock itself shows
    // another second within a few.
    ClickAt(club[0]);
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    const std::vector<uint32_t> tables = Still("tables", &clock[0]);
    ASSERT_FALSE(tables.empty()) << "the tables screen does not hold still";
    const std::vector<uint32_t> first = Look("clock first");
    std::vector<uint32_t> later;
    EXPECT_TRUE(test::WaitUntil([&] {
        later = Look("clock later");
        return DifferingInPoints(first, later, clock[0]) > 0;
    })) << "the clock stands still over the tables";

    // Join at the first seat of table #1: the settings come with a choice in every list,
    // white text in each box as in the level's, which the club chooses itself.
    ClickAt({int(kFirstJoin.left + kFirstJoin.right) / 2, int(kFirstJoin.top + kFirstJoin.bottom) / 2});
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    const ui::Rect settings{kSettingsLeft, kSettingsTop, kSettingsLeft + 420, kSettingsTop + 392};
    std::vector<uint32_t> shown;
    ASSERT_TRUE(test::WaitUntil([&] {
        shown = Still("settings", &clock[0]);
        return DifferingInPoints(shown, tables, settings) > int(420 * 392 * kPixelsPerPoint * kPixelsPerPoint) / 2;
    })) << "no settings dialog\n" << Logs();
    struct List {
        const char* name;
        float top;
    } lists[] = {{"level", 60}, {"game type", 88}, {"table colour", 144}, {"players", 260}, {"access", 288}};
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        EXPECT_GT(WhitePixels(shown, SettingsList(list.top)), 20);
    }
    // The dialog's face hides the list beneath: down its left margin it is the smooth
    // gradient of its ground, with no row of the tables showing through.
    EXPECT_LE(LargestStep(shown, {kSettingsLeft + 3, kSettingsTop + 30, kSettingsLeft + 20, kSettingsTop + 340}), kSmoothStep);
}

// Each refusal comes as the server's disconnect with its text in a box. While the box is
// up the status line under it already says "Ready", as the login screen at rest does, and
// the server has seen the connection close; the box's OK then leaves the screen for the
// next try.
TEST_F(VelkinClubScreens, ARefusedLoginEndsTheConnectionAndLeavesTheLoginAsItWas)
{
    const auto status = Rects(run_.Install(), u"ui\\menu\\MenuLogin.xml", {6});
    ASSERT_EQ(status.size(), 1u);
    velkinscreens::WaitingPlayer bob(server_.Port());
    StartAtTheLogin();
    const std::vector<uint32_t> before = Look();
    struct Refusal {
        const char* why;
        const char* name;
        const char* password;
        std::u16string text;   // the server's
    } refusals[] = {{"wrong password", "ann", "wrong7", u"Wrong name or password"},
                    {"already online", "bob", "bobpass7", u"The player is already online"}};
    size_t refused = 0;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.why);
        if (std::string(r.name) == "bob")
            ASSERT_TRUE(bob.EnterBar(u"bob", u"bobpass7"));
        const velkintest::ShownBox box = velkintest::ShownBoxOf(run_.Install(), r.text, 1);
        ASSERT_GT(box.yes.right, box.yes.left);
        const size_t left = ServerSaidTimes("left ");
        TypeLogin(login_, r.name, r.password);
        ++refused;
        ASSERT_TRUE(test::WaitUntil([&] { return ServerSaidTimes("login refused") == refused; })) << Logs();
        EXPECT_TRUE(test::WaitUntil([&] { return ServerSaidTimes("left ") > left; }))
            << "the connection stayed open\n" << Logs();
        velkintest::MovePointer(kScreenWidth, kScreenHeight);
        std::vector<uint32_t> shown;
        EXPECT_TRUE(test::WaitUntil([&] {
            shown = Still(std::string("refused ") + r.why);
            return DifferingInPoints(shown, before, box.box) > 0 && DifferingInPoints(before, shown, status[0]) == 0;
        })) << "the status line under the box is not the login screen's\n" << Logs();
        ClickAt({int(box.yes.left + box.yes.right) / 2, int(box.yes.top + box.yes.bottom) / 2});
        ASSERT_TRUE(test::WaitUntil([&] { return DifferingInPoints(Look(), before, box.box) < DifferingInPoints(shown, before, box.box); }))
            << "the box stayed";
    }
}

} // namespace velkinclubscreens
