// The online game end to end as three people take it: their own velkins, each on its own
// X server with llvmpipe, against the local game server on loopback. Logins typed at the
// login screen, the lobby, and the way out through the exit question; the server stopped
// under them sends each back to the login screen. Nothing a player typed as a password
// lies in any file of theirs afterwards. A failure keeps every log, trace, transcript and
// last screen.
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"
#include "game/protocol/catalogue.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkine2e {

namespace fs = std::filesystem;
using velkintest::VelkinClient;

struct Player {
    const char* name;
    const char* password;
};
// Two members and a visitor; the passwords are what no file may hold afterwards.
constexpr Player kAlice{"alice", "al1ce-Secret"}, kBob{"bob", "b0b-Secret"}, kCarol{"carol", "car0l-Secret"};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game server program with the three accounts, one club, a six-shot frame, its log,
// its solvers' trace and what it sent to each player in files of its folder.
class GameServer : public test::LoopbackPeer {
public:
    GameServer()
    {
        std::ofstream(folder_.Native("accounts.txt"))
            << "# name,password,type\n"
            << kAlice.name << "," << kAlice.password << ",2\n"
            << kBob.name << "," << kBob.password << ",2\n"
            << kCarol.name << "," << kCarol.password << ",1\n";
        Start({VK_GAMESERVER, "--port", std::to_string(Port()), "--accounts", folder_.Native("accounts.txt"), "--club",
               "Bar", "--shot-limit", "6", "--log", folder_.Native("server.log"), "--trace",
               folder_.Native("trace.txt"), "--transcript", folder_.Native("transcript.txt")});
    }
    std::string Log() const { return ReadAll(folder_.Native("server.log")); }
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
    fs::path Folder() const { return folder_.Native(); }
};

// The login screen's name and password fields and its Next, the lobby's Back, in points.
struct Screens {
    std::pair<int, int> name, password, next, back, yes;
};

Screens ShippedScreens(const fs::path& install)
{
    const std::vector<std::pair<int, int>> login =
        velkinscreens::Middles(install, u"ui\\menu\\MenuLogin.xml", {201, 202, 1});
    const std::vector<std::pair<int, int>> lobby = velkinscreens::Middles(install, u"ui\\menu\\MenuLobby.xml", {2});
    const velkintest::ShownBox question = velkintest::ShownQuestion(install, "AppExitConfirm");
    Screens screens;
    if (login.size() == 3 && lobby.size() == 1) {
        screens.name = login[0], screens.password = login[1], screens.next = login[2], screens.back = lobby[0];
        screens.yes = {int((question.yes.left + question.yes.right) / 2), int((question.yes.top + question.yes.bottom) / 2)};
    }
    return screens;
}

// The caret blinks in a focused edit field: so many pixels may change on a still screen.
constexpr int kCaretPixels = 120;

// Whether two reads of the screen half a second apart agree but for a caret, within the
// time: a screen whose first frames came may not read the pointer yet.
bool HoldsStill(const VelkinClient& client)
{
    return test::WaitUntil(
        [&] {
            const std::vector<uint32_t> first = client.Screen();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::vector<uint32_t> second = client.Screen();
            if (first.empty() || second.size() != first.size())
                return false;
            int changed = 0;
            for (size_t i = 0; i < first.size(); ++i)
                changed += first[i] != second[i];
            return changed <= kCaretPixels;
        },
        test::kPatience * 2);
}

// The number of whole files under a folder that hold the bytes; symbolic links (the
// installation's data in the build tree) are not followed.
std::vector<fs::path> FilesHolding(const fs::path& folder, const std::string& bytes)
{
    std::vector<fs::path> holding;
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ignored), end;
         it != end; it.increment(ignored)) {
        if (it->is_symlink() || !it->is_regular_file())
            continue;
        if (ReadAll(it->path()).find(bytes) != std::string::npos)
            holding.push_back(it->path());
    }
    return holding;
}

std::string Utf16Le(const std::string& ascii)
{
    std::string bytes;
    for (char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

class VelkinEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(server_.Running());
    }
    void TearDown() override
    {
        if (!HasFailure() && !getenv("VK_KEEP"))
            return;
        const fs::path kept = fs::temp_directory_path() /
                              ("velkin-e2e-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                               "-" + std::to_string(getpid()));
        std::error_code ignored;
        fs::remove_all(kept, ignored);
        fs::create_directories(kept / "server", ignored);
        for (const char* file : {"server.log", "trace.txt", "transcript.txt"})
            fs::copy_file(server_.Folder() / file, kept / "server" / file, ignored);
        for (const std::unique_ptr<VelkinClient>& client : clients_)
            client->KeepIn(kept);
        std::printf("kept: %s\n", kept.c_str());
    }

    // A player's velkin, started; the shipped screens' places read from the first.
    VelkinClient& Client(const Player& player)
    {
        clients_.push_back(std::make_unique<VelkinClient>(player.name, server_.Port()));
        VelkinClient& client = *clients_.back();
        EXPECT_TRUE(client.Ready()) << client.Error();
        if (clients_.size() == 1)
            screens_ = ShippedScreens(client.WorkFolder());
        return client;
    }

    // The name and password typed at the login screen as a person types them, and Next;
    // true once the server took the login and the login screen went.
    bool LogIn(VelkinClient& client, const Player& player)
    {
        if (!velkintest::LoginScreenComes(client.Display()) || !HoldsStill(client)) {
            ADD_FAILURE() << player.name << ": no login screen";
            return false;
        }
        // The kept name ("Visitor" on a first start) taken back from its end, a frame
        // between two keys on a busy machine too.
        client.Cursor().ClickAt(screens_.name);
        client.Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
        client.Type(player.name);
        client.Cursor().ClickAt(screens_.password);
        client.Type(player.password);
        client.Cursor().ClickAt(screens_.next);
        const std::string login = std::string(": ") + player.name + " (player type";
        if (!test::WaitUntil([&] { return server_.Logged(login); }, test::kPatience * 2)) {
            ADD_FAILURE() << player.name << " did not log in:\n" << server_.Log() << "\n" << client.GameLog();
            return false;
        }
        if (!test::WaitUntil([&] { return !client.LoginScreenShown(); })) {
            ADD_FAILURE() << player.name << ": the login screen stayed";
            return false;
        }
        return true;
    }

    // Escape at the login screen and Yes in the exit question; the exit code.
    int QuitAtTheLogin(VelkinClient& client)
    {
        EXPECT_TRUE(test::WaitUntil([&] { return client.LoginScreenShown(); })) << client.Name() << ": no login screen";
        constexpr float kScale = float(VelkinClient::kScreenWidth) / VelkinClient::kPointsWide;
        const auto yes = [&] {
            return client.Screen(int(float(screens_.yes.first) * kScale) - 8, int(float(screens_.yes.second) * kScale) - 8,
                                 16, 16);
        };
        int code = -1;
        // Escape again while no box came: a key before a frame read it goes nowhere.
        test::WaitUntil(
            [&] {
                const std::vector<uint32_t> before = yes();
                client.Keys("Escape");
                if (!test::WaitUntil([&] { return yes() != before; }, std::chrono::seconds(10)))
                    return false;
                client.Cursor().ClickAt(screens_.yes);
                code = client.ExitCode(30000);
                return true;
            },
            test::kPatience * 2);
        return code;
    }

    // What must hold of every client after its run: no password in its files, no
    // critical error, no sanitizer report.
    void ExpectCleanFiles(const VelkinClient& client)
    {
        for (const Player& player : {kAlice, kBob, kCarol})
            for (const std::string& bytes : {std::string(player.password), Utf16Le(player.password)}) {
                const std::vector<fs::path> holding = FilesHolding(client.Root(), bytes);
                EXPECT_TRUE(holding.empty()) << client.Name() << ": " << player.name << "'s password in "
                                             << holding.front();
            }
        EXPECT_EQ(client.GameLog().find("Critical Error"), std::string::npos) << client.GameLog();
        EXPECT_EQ(client.RunLogs().find("Critical Error"), std::string::npos) << client.RunLogs();
        const std::string output = client.Output();
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
    }

    // Every message the server sent the player came in at the client in the same order:
    // the game log's "* in:" lines against the server's transcript for that name.
    void ExpectTheServersOrder(const VelkinClient& client)
    {
        std::vector<std::string> sent, received;
        std::istringstream transcript(ReadAll(server_.Folder() / "transcript.txt"));
        const std::string to = client.Name() + ": ";
        for (std::string line; std::getline(transcript, line);)
            if (line.rfind(to, 0) == 0)
                sent.push_back("* in: '" + pf::Utf16ToUtf8(snMsg::CatalogueName(uint32_t(std::stoul(line.substr(to.size()))))) +
                               "' message received");
        std::istringstream log(client.GameLog());
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("* in: '", 0) == 0)
                received.push_back(line);
        }
        EXPECT_FALSE(sent.empty()) << client.Name();
        EXPECT_EQ(received, sent) << client.Name();
    }

    GameServer server_;
    std::vector<std::unique_ptr<VelkinClient>> clients_;
    Screens screens_;
};

TEST_F(VelkinEndToEnd, ThreePlayersLogInAtTheServerReachTheLobbyAndQuitThroughTheExitQuestion)
{
    VelkinClient& alice = Client(kAlice);
    VelkinClient& bob = Client(kBob);
    VelkinClient& carol = Client(kCarol);
    ASSERT_GT(screens_.yes.first, 0) << "the shipped screens were not read";
    // Started together: each start takes its while under the sanitizers.
    for (VelkinClient* client : {&alice, &bob, &carol})
        ASSERT_TRUE(client->Start());
    ASSERT_TRUE(LogIn(alice, kAlice));
    ASSERT_TRUE(LogIn(bob, kBob));
    ASSERT_TRUE(LogIn(carol, kCarol));
    for (VelkinClient* client : {&alice, &bob, &carol}) {
        EXPECT_TRUE(test::WaitUntil(
            [&] { return client->GameLog().find("program state changed to 2") != std::string::npos; }))
            << client->Name() << ": no lobby\n" << client->GameLog();
    }

    // Back from the lobby, which the server hears, and out through the exit question.
    for (VelkinClient* client : {&alice, &bob, &carol}) {
        client->Cursor().ClickAt(screens_.back);
        EXPECT_TRUE(test::WaitUntil([&] { return server_.Logged(client->Name() + ": 1 -> 0"); })) << server_.Log();
        EXPECT_EQ(QuitAtTheLogin(*client), 0) << client->Name();
    }
    for (VelkinClient* client : {&alice, &bob, &carol}) {
        ExpectTheServersOrder(*client);
        ExpectCleanFiles(*client);
    }
    const std::string log = server_.Log();
    for (const Player& player : {kAlice, kBob, kCarol})
        EXPECT_EQ(log.find(player.password), std::string::npos) << log;
}

// The server gone under two players in the lobby: each is told the connection was lost
// and is back at the login screen, the game log saying so, and quits as ever.
TEST_F(VelkinEndToEnd, AStoppedServerSendsEveryClientBackToTheLoginWithConnectionLost)
{
    VelkinClient& alice = Client(kAlice);
    VelkinClient& bob = Client(kBob);
    ASSERT_GT(screens_.yes.first, 0) << "the shipped screens were not read";
    for (VelkinClient* client : {&alice, &bob})
        ASSERT_TRUE(client->Start());
    ASSERT_TRUE(LogIn(alice, kAlice));
    ASSERT_TRUE(LogIn(bob, kBob));
    for (VelkinClient* client : {&alice, &bob})
        ASSERT_TRUE(test::WaitUntil(
            [&] { return client->GameLog().find("program state changed to 2") != std::string::npos; }))
            << client->Name() << ": no lobby\n" << client->GameLog();

    server_.StopProgram();
    const std::string lost = "connection error: " + pf::Utf16ToUtf8(velkintest::ShippedText(alice.WorkFolder(), "ConnectionLost"));
    for (VelkinClient* client : {&alice, &bob}) {
        EXPECT_TRUE(test::WaitUntil([&] {
            const std::string log = client->GameLog();
            const size_t error = log.find(lost);
            return error != std::string::npos && log.find("program state changed to 1", error) != std::string::npos;
        }, test::kPatience * 2)) << client->Name() << "\n" << client->GameLog();
        EXPECT_TRUE(test::WaitUntil([&] { return client->LoginScreenShown(); })) << client->Name() << ": no login screen";
    }
    for (VelkinClient* client : {&alice, &bob}) {
        EXPECT_EQ(client->Terminate(), 0) << client->Name();
        ExpectCleanFiles(*client);
    }
}

} // namespace velkine2e
