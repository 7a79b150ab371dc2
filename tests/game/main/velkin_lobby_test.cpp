// The way online as a person takes it: velkin against the local game server on loopback,
// a login typed at the login screen, the lobby with the server's two clubs read back and
// compared with its picture, and Back, which the server hears, to the login screen again.
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PngPictures.h"
#include "tests/support/WaitUntil.h"

#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinlobby {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 960, kScreenHeight = 720;

// The game server program with one account and two clubs, logging to its folder.
class GameServer : public test::LoopbackPeer {
public:
    GameServer()
    {
        std::ofstream(folder_.Native("accounts.txt")) << "# name,password,type\nann,annpass7,4\n";
        Start({VK_GAMESERVER, "--port", std::to_string(Port()), "--accounts", folder_.Native("accounts.txt"), "--club",
               "Bar", "--club", "Hall", "--log", folder_.Native("server.log")});
    }
    std::string Log() const
    {
        std::ifstream in(folder_.Native("server.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// A click as a hand gives it: the cursor taken home to the top left (it is clipped once a
// frame), a frame later out to the point, a frame later the click.
void ClickAt(std::pair<int, int> point)
{
    velkintest::MovePointer(-kScreenWidth, -kScreenHeight);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    velkintest::MovePointer(point.first, point.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    velkintest::CommandOutput("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The caret blinks in a focused edit field: so many pixels may change on a still screen.
constexpr int kCaretPixels = 120;

// The whole screen once two reads half a second apart agree but for a caret; empty when it
// never holds.
std::vector<uint32_t> StillScreen(const std::string& display)
{
    std::vector<uint32_t> screen;
    const bool still = test::WaitUntil([&] {
        const std::vector<uint32_t> first = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screen = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
        if (screen.empty() || screen.size() != first.size())
            return false;
        int changed = 0;
        for (size_t i = 0; i < screen.size(); ++i)
            changed += screen[i] != first[i];
        return changed <= kCaretPixels;
    });
    return still ? screen : std::vector<uint32_t>{};
}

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
    const std::vector<std::pair<int, int>> login = velkintest::LayoutMiddles(run.Install(), u"ui\\menu\\MenuLogin.xml", {201, 202, 1});
    const std::vector<std::pair<int, int>> lobby = velkintest::LayoutMiddles(run.Install(), u"ui\\menu\\MenuLobby.xml", {2});
    ASSERT_EQ(login.size(), 3u);
    ASSERT_EQ(lobby.size(), 1u);

    const int pid = run.Start({u"/debug", u"/__up2date__"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::LoginScreenComes(run.Display())) << "no login screen";
    // Its first frames may not read the pointer yet.
    ASSERT_FALSE(StillScreen(run.Display()).empty()) << "the login screen does not hold still";

    // The kept name ("Visitor" on a first start) taken back from its end, then the
    // account's; a frame between two keys, on a busy machine too.
    ClickAt(login[0]);
    velkintest::CommandOutput("xdotool key --delay 700 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                              "BackSpace");
    velkintest::CommandOutput("xdotool type --delay 700 ann");
    ClickAt(login[1]);
    velkintest::CommandOutput("xdotool type --delay 700 annpass7");
    ClickAt(login[2]);
    const auto gameLog = [&] {
        std::ifstream in(run.Install() / "snooker.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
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
