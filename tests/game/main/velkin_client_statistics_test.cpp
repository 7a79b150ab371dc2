// The DirectPlay client's statistics on velkin's debug panel, as a person sees them: with
// "net:clientStatistics" and the panel on, the panel holds no text at the login screen,
// before any connection, and the overlay's lines once velkin is logged in at the local
// game server.
#include "tests/game/main/VelkinScreens.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinstatistics {

namespace fs = std::filesystem;

using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::Middles;
using velkinscreens::StillScreen;
using velkinscreens::TypeLogin;

// The panel's strip: 200 of the game's 640 points wide, from the top over the overlay's
// 18 lines (a line is 8.4 points). Its ground darkens what lies below to 30 %, and its
// text is a light grey.
constexpr int kPanelWidth = 300, kOverlayHeight = 240;
const ui::Rect kPanel{0, 0, float(kPanelWidth), float(kScreenHeight)};

// The overlay's closing line of thirteen dashes is the panel's only text that is a row of
// short strokes with nothing above or below them: a row with ten or more separate light
// runs in its first 64 pixels, and dark two rows above and below, where letters would
// reach.
bool OverlayShown(const std::string& display)
{
    const std::vector<uint32_t> strip = velkintest::ReadScreen(display, 0, 0, kPanelWidth, kOverlayHeight);
    if (strip.size() != size_t(kPanelWidth) * kOverlayHeight)
        return false;
    const auto light = [&](int x, int y) { return int(strip[size_t(y) * kPanelWidth + x] >> 16 & 0xFF) > 40; };
    for (int y = 2; y + 2 < kOverlayHeight; ++y) {
        int runs = 0;
        for (int x = 0; x < 64; ++x)
            runs += light(x, y) && (x == 0 || !light(x - 1, y));
        bool clear = true;
        for (int x = 0; x < 44 && clear; ++x)
            clear = !light(x, y - 2) && !light(x, y + 2);
        if (runs >= 10 && clear)
            return true;
    }
    return false;
}

// The login screen's plain ground left of its labels (velkintest::LoginScreenShown's
// point), seen through the panel's ground.
bool LoginUnderThePanel(const std::string& display)
{
    const std::vector<uint32_t> pixel = velkintest::ReadScreen(display, 60, 300, 1, 1);
    if (pixel.empty())
        return false;
    const int r = int(pixel[0] >> 16 & 0xFF), g = int(pixel[0] >> 8 & 0xFF), b = int(pixel[0] & 0xFF);
    return std::abs(r - 9) <= 5 && std::abs(g - 23) <= 5 && std::abs(b - 15) <= 5;
}

class VelkinClientStatistics : public velkinscreens::OnlineScreenTest {};

TEST_F(VelkinClientStatistics, TheOverlayIsOnTheDebugPanelWhileConnectedToTheServer)
{
    fs::create_directories(run_.Home().UserFolder());
    std::ofstream(run_.Home().UserFolder() / "game.cfg", std::ios::binary)
        << "net:port = \"" << server_.Port() << "\";\nnet:clientStatistics = 1;\nmisc:showDebugPanel = 1;\n";
    const std::vector<std::pair<int, int>> login = Middles(run_.Install(), u"ui\\menu\\MenuLogin.xml", {201, 202, 1});
    ASSERT_EQ(login.size(), 3u);

    ASSERT_GT(Start({u"/debug", u"/__up2date__"}), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return LoginUnderThePanel(run_.Display()); }, test::kPatience * 3))
        << "no login screen";
    // The panel's numbers change every frame; the screen beside it holds still.
    ASSERT_FALSE(StillScreen(run_.Display(), &kPanel).empty()) << "the login screen does not hold still";
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    EXPECT_FALSE(OverlayShown(run_.Display())) << "no connection, no statistics";

    TypeLogin(login, "ann", "annpass7");
    EXPECT_TRUE(test::WaitUntil([&] { return server_.Log().find("login 1: ann") != std::string::npos; }))
        << server_.Log();
    ASSERT_TRUE(test::WaitUntil([&] { return !LoginUnderThePanel(run_.Display()); })) << "the login stayed";
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    EXPECT_TRUE(test::WaitUntil([&] { return OverlayShown(run_.Display()); })) << "no statistics on the panel";

    EXPECT_EQ(Stop(), 0);
}

} // namespace velkinstatistics
