// The way online as a person takes it: velkin against the local game server on loopback,
// a login typed at the login screen, the lobby with the server's two clubs read back and
// compared with its picture, and Back, which the server hears, to the login screen again.
#include "tests/game/main/VelkinScreens.h"
#include "tests/support/PngPictures.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinlobby {

namespace fs = std::filesystem;

using velkinscreens::ClickAt;
using velkinscreens::GameServer;
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::Middles;
using velkinscreens::StillScreen;
using velkinscreens::TypeLogin;

TEST(VelkinLobby, ALoginTypedAtTheLoginScreenShowsTheServersClubsAndBackReturnsToTheLogin)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    GameServer server;
    ASSERT_TRUE(server.Running());
    velkintest::ScreenRun run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    fs::create_directories(run.Home().UserFolder());
    std::ofstream(run.Home().UserFolder() / "game.cfg", std::ios::binary)
        << "net:port = \"" << server.Port() << "\";\n";
    const std::vector<std::pair<int, int>> login = Middles(run.Install(), u"ui\\menu\\MenuLogin.xml", {201, 202, 1});
    const std::vector<std::pair<int, int>> lobby = Middles(run.Install(), u"ui\\menu\\MenuLobby.xml", {2});
    ASSERT_EQ(login.size(), 3u);
    ASSERT_EQ(lobby.size(), 1u);

    const int pid = run.Start({u"/debug", u"/__up2date__"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::LoginScreenComes(run.Display())) << "no login screen";
    // Its first frames may not read the pointer yet.
    ASSERT_FALSE(StillScreen(run.Display()).empty()) << "the login screen does not hold still";

    TypeLogin(login, "ann", "annpass7");
    const auto gameLog = [&] { return test::ReadBytes(run.Install() / "snooker.log"); };
    EXPECT_TRUE(test::WaitUntil([&] { return server.Log().find("login 1: ann") != std::string::npos; }))
        << server.Log() << "\n" << gameLog();

    // The lobby once the login screen has gone and the screen holds still, the cursor
    // off it at the bottom right, where it is clipped and drawn beyond the edge.
    ASSERT_TRUE(test::WaitUntil([&] { return !velkintest::LoginScreenShown(run.Display()); })) << "the login stayed";
    velkintest::MovePointer(kScreenWidth, kScreenHeight);
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string picture = std::string(source) + "/tests/game/main/frames/lobby_screen.png";
    std::vector<uint32_t> screen = StillScreen(run.Display());
    ASSERT_FALSE(screen.empty()) << "the lobby does not hold still";
    EXPECT_TRUE(test::WaitUntil([&] {
        screen = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
        return test::MatchesReferencePicture(picture, screen, kScreenWidth, kScreenHeight, 8);
    }));
    EXPECT_TRUE(test::MatchesReferencePicture(picture, screen, kScreenWidth, kScreenHeight, 8));

    // Back: the server moves the player to its login, and velkin shows the login screen.
    ClickAt(lobby[0]);
    EXPECT_TRUE(test::WaitUntil([&] { return server.Log().find("ann: 1 -> 0") != std::string::npos; }))
        << server.Log();
    EXPECT_TRUE(test::WaitUntil([&] { return velkintest::LoginScreenShown(run.Display()); }))
        << "the login screen did not come back";

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkinlobby
