// A server that stops reading, as a person meets it: velkin logged in at the local game
// server through a relay that then reads nothing more of it, keeps the connection open and
// asks for keep-alive answers without end. velkin goes on drawing and taking clicks, ends
// the session at its send time-out with the connection-lost box, the box's OK takes the
// player to the login screen, and SIGTERM ends the run.
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinScreens.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/StallingRelay.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinconnectionlost {

using velkinscreens::ClickAt;
using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;

TEST(VelkinConnectionLost, AServerThatStopsReadingEndsTheSessionWithTheConnectionLostBox)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    velkinscreens::GameServer server;
    ASSERT_TRUE(server.Running());
    test::StallingRelay relay(server.Port());
    ASSERT_GT(relay.Port(), 0);
    velkintest::ScreenRun run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    velkinscreens::OnlineWalk walk{run, server};
    ASSERT_TRUE(walk.Ready());
    // velkin reaches the server through the relay.
    std::ofstream(run.Home().UserFolder() / "game.cfg", std::ios::binary)
        << "net:port = \"" << relay.Port() << "\";\n";

    const int pid = walk.Start();
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(walk.LogIn("ann", "annpass7").empty());

    relay.Stall(pf::dplay::wire::MakeFrame(pf::dplay::wire::kKeepAlive, {}));
    ASSERT_TRUE(test::WaitUntil([&] { return relay.FramesTaken() > 1000; })) << "velkin read none of the keep-alives";
    // Back sends to the server that reads nothing: the game goes on drawing.
    ClickAt(walk.LobbyBack());
    EXPECT_TRUE(run.FramesLater(10)) << "velkin stopped drawing while its server read nothing";

    const std::string lost =
        "connection error: " + pf::Utf16ToUtf8(velkintest::ShippedText(run.Install(), "ConnectionLost"));
    // The send time-out is 10 s; a loaded machine under the sanitizers takes longer to get there.
    EXPECT_TRUE(run.WaitForLog(lost, std::chrono::seconds(120))) << run.GameLog();
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::string log = run.GameLog();
        const size_t at = log.find(lost);
        return at != std::string::npos && log.find("program state changed to 1", at) != std::string::npos;
    })) << run.GameLog();
    EXPECT_TRUE(test::WaitUntil([&] { return relay.ClientGone(); })) << "velkin kept the stalled connection";

    // The box over the login screen, and its OK as a person clicks it: the box goes and
    // the login screen's background shows where it stood.
    const velkintest::ShownBox box =
        velkintest::ShownBoxOf(run.Install(), velkintest::ShippedText(run.Install(), "ConnectionLost"), 1);
    ASSERT_GT(box.yes.right, 0) << "the shipped message box was not read";
    const std::vector<uint32_t> withBox = velkinscreens::StillScreen(run.Display());
    ASSERT_FALSE(withBox.empty());
    ClickAt(velkinscreens::Middle(box.yes));
    std::vector<uint32_t> after;
    EXPECT_TRUE(test::WaitUntil([&] {
        after = velkintest::ReadScreen(run.Display(), 0, 0, kScreenWidth, kScreenHeight);
        return velkinscreens::Differing(withBox, after, velkinscreens::OnScreen(box.box)) > 1000;
    })) << "the connection-lost box did not close";
    EXPECT_TRUE(test::WaitUntil([&] { return velkintest::LoginScreenShown(run.Display()); }));

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkinconnectionlost
