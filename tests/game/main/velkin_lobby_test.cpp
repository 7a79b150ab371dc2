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
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;

class VelkinLobby : public velkinscreens::OnlineScreenTest {};

TEST_F(VelkinLobby, ALoginTypedAtTheLoginScreenShowsTheServersClubsAndBackReturnsToTheLogin)
{
    pid_ = walk_.Start();
    ASSERT_GT(pid_, 0);
    // The lobby once the login screen has gone and the screen holds still, the cursor
    // off it at the bottom right, where it is clipped and drawn beyond the edge.
    std::vector<uint32_t> screen = walk_.LogIn("ann", "annpass7");
    ASSERT_FALSE(screen.empty());
    EXPECT_TRUE(test::WaitUntil([&] { return server_.Log().find("login 1: ann") != std::string::npos; }))
        << server_.Log() << "\n" << run_.GameLog();
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string picture = std::string(source) + "/tests/game/main/frames/lobby_screen.png";
    EXPECT_TRUE(test::WaitUntil([&] {
        screen = velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight);
        return test::MatchesReferencePicture(picture, screen, kScreenWidth, kScreenHeight, 8);
    }));
    EXPECT_TRUE(test::MatchesReferencePicture(picture, screen, kScreenWidth, kScreenHeight, 8));

    // Back: the server moves the player to its login, and velkin shows the login screen.
    ClickAt(walk_.LobbyBack());
    EXPECT_TRUE(test::WaitUntil([&] { return server_.Log().find("ann: 1 -> 0") != std::string::npos; }))
        << server_.Log();
    EXPECT_TRUE(test::WaitUntil([&] { return velkintest::LoginScreenShown(run_.Display()); }))
        << "the login screen did not come back";

    EXPECT_EQ(Stop(), 0);
}

} // namespace velkinlobby
