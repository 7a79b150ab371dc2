// The club as a person enters it: velkin against the local game server, a login, the
// lobby's first club and Next; the entrance with the painted sign read back and compared
// with its picture, the painted name's file compared the same way; Bar, and a chat line
// typed there comes back through the server into the bar's chat.
#include "tests/game/main/VelkinScreens.h"
#include "tests/support/PngPictures.h"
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
namespace velkinclub {

namespace fs = std::filesystem;

using velkinscreens::Blank;
using velkinscreens::ClickAt;
using velkinscreens::Differing;
using velkinscreens::GameServer;
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::Middles;
using Names = std::vector<std::u16string>;
using velkinscreens::OnScreen;
using velkinscreens::PlainBarLayout;
using velkinscreens::Rects;
using velkinscreens::StillScreen;

// Every step-th pixel of every step-th row: a picture small enough to keep, that still
// shows every part of the screen.
std::vector<uint32_t> Sampled(const std::vector<uint32_t>& pixels, int width, int height, int step)
{
    std::vector<uint32_t> out;
    if (pixels.size() != size_t(width) * size_t(height))
        return out;
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step)
            out.push_back(pixels[size_t(y) * size_t(width) + size_t(x)]);
    return out;
}

constexpr int kEntranceStep = 3;

TEST(VelkinClub, TheEntranceShowsTheSignAndAChatLineAtTheBarComesBackThroughTheServer)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string frames = std::string(source) + "/tests/game/main/frames/";
    GameServer server;
    ASSERT_TRUE(server.Running());
    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    velkinscreens::OnlineWalk walk{run, server};
    ASSERT_TRUE(walk.Ready());
    const auto club = Middles(run.Install(), u"ui\\menu\\MenuClub.xml", Names{u"bar"});
    const auto clock = Rects(run.Install(), u"ui\\menu\\MenuClub.xml", Names{u"time"});
    const auto bar = Middles(run.Install(), PlainBarLayout(run.Install()), Names{u"entry", u"send"});
    const auto history = Rects(run.Install(), PlainBarLayout(run.Install()), Names{u"history"});
    ASSERT_EQ(club.size(), 1u);
    ASSERT_EQ(clock.size(), 1u);
    ASSERT_EQ(bar.size(), 2u);
    ASSERT_EQ(history.size(), 1u);
    const ui::Rect clockOnScreen = OnScreen(clock[0]);
    const ui::Rect historyOnScreen = OnScreen(history[0]);

    const int pid = walk.Start();
    ASSERT_GT(pid, 0);
    const std::vector<uint32_t> lobbyScreen = walk.LogIn("ann", "annpass7");
    ASSERT_FALSE(lobbyScreen.empty());
    const auto gameLog = [&] { return run.GameLog(); };

    // The first club, Next: the server moves the player into the club. The entrance once
    // the lobby has gone, the cursor parked beyond the bottom right and the clock left out.
    ASSERT_TRUE(walk.EnterTheFirstClub("ann", lobbyScreen));
    std::vector<uint32_t> screen = StillScreen(run.Display(), &clockOnScreen);
    ASSERT_FALSE(screen.empty()) << "the entrance does not hold still";
    EXPECT_TRUE(test::WaitUntil([&] {
        screen = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
        Blank(screen, clockOnScreen);
        return test::MatchesReferencePicture(frames + "club_entrance.png",
                                             Sampled(screen, kScreenWidth, kScreenHeight, kEntranceStep),
                                             kScreenWidth / kEntranceStep, kScreenHeight / kEntranceStep, 8);
    }));
    EXPECT_TRUE(test::MatchesReferencePicture(frames + "club_entrance.png",
                                              Sampled(screen, kScreenWidth, kScreenHeight, kEntranceStep),
                                              kScreenWidth / kEntranceStep, kScreenHeight / kEntranceStep, 8))
        << server.Log() << "\n" << gameLog();
    // The sign's picture as the club wrote it, at a quarter of its size: the name in the middle.
    int width = 0, height = 0;
    const std::vector<uint32_t> sign = test::ReadPng((run.Home().UserFolder() / "~club_name.png").string(), width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    const std::vector<uint32_t> quarter = Sampled(sign, width, height, 4);
    EXPECT_TRUE(test::MatchesReferencePicture(frames + "club_name.png", quarter, width / 4, height / 4, 8));

    // The bar after its flight; a line typed into its chat goes to the server, which
    // tells everyone in the club, the player too.
    ClickAt(club[0]);
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    const std::vector<uint32_t> before = StillScreen(run.Display(), &clockOnScreen);
    ASSERT_FALSE(before.empty()) << "the bar does not hold still";
    ClickAt(bar[0]);
    velkinscreens::Type("evening");
    ClickAt(bar[1]);
    EXPECT_TRUE(test::WaitUntil([&] { return gameLog().find("ansitext: ann: evening") != std::string::npos; }))
        << gameLog();
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> now = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
        return Differing(before, now, historyOnScreen) > 20;
    })) << "the line does not show in the chat";

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkinclub
