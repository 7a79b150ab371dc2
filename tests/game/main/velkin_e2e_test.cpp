// The online game end to end as three people take it: their own velkins, each on its own
// X server with llvmpipe, against the local game server on loopback. Logins typed at the
// login screen, the lobby, the club: a chat at the bar, a visitor at the tables; and the
// way out through the exit question; the server stopped under them sends each back to the
// login screen. Nothing a player typed as a password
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
#include <cstdlib>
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

// Where the shipped screens put what the players press, in points: the login screen's name
// and password fields and its Next, the lobby's first club, Next and Back, the club's Bar,
// Tables and Back, the bar's chat line and Send, the exit question's Yes; and the bar's
// chat history and the club's clock, in screen pixels.
struct Screens {
    std::pair<int, int> name, password, next, back, yes;
    std::pair<int, int> firstClub, lobbyNext, bar, tables, clubBack, chatLine, send;
    ui::Rect history, clock;
};

// A point of the table screen's view on the cloth beside the balls, and the sight view's
// centre in the HUD (its aim panel at (396, 268), the view 8 inside, 140 wide).
constexpr std::pair<int, int> kClothAwayFromTheBalls{200, 240}, kSight{396 + 8 + 70, 268 + 8 + 70};

// A trace line without its running number: the clients count every rest of their own.
std::string AfterTheNumber(const std::string& line) { return line.substr(std::min(line.size(), line.find(' '))); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The tables screen's list at (20, 64) and a row's seats at 156 in it, each Join 90 by 20;
// one against one puts the third seat's Join after the first and the versus label (30)
// (ui/menu/MenuClub_Tables.xml, MenuClub_TablesNode.xml).
constexpr std::pair<int, int> kFirstJoin{20 + 156 + 45, 64 + 10}, kThirdJoin{20 + 156 + 90 + 30 + 45, 64 + 10};
// The game settings dialog, 420 by 392 centred on the screen: its race-to field at
// (200, 116) 80 by 22 and OK at (100, 352) 100 by 24 (ui/menu/MenuClub_GameSettings.xml).
constexpr int kSettingsLeft = (640 - 420) / 2, kSettingsTop = (480 - 392) / 2;
constexpr std::pair<int, int> kRaceTo{kSettingsLeft + 200 + 40, kSettingsTop + 116 + 11},
    kSettingsOk{kSettingsLeft + 100 + 50, kSettingsTop + 352 + 12};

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
    // The first row lies one row below the column headers, which are as high as a row.
    const auto lobbyRow = velkinscreens::Middles(install, u"ui\\menu\\MenuLobby.xml", {102, 1});
    const auto club = velkinscreens::Middles(install, u"ui\\menu\\MenuClub.xml", {101, 100, 2});
    const auto clock = velkinscreens::Rects(install, u"ui\\menu\\MenuClub.xml", {201});
    const auto chat = velkinscreens::Middles(install, velkinscreens::PlainBarLayout(install), {411, 2});
    const auto history = velkinscreens::Rects(install, velkinscreens::PlainBarLayout(install), {410});
    if (lobbyRow.size() == 2 && club.size() == 3 && clock.size() == 1 && chat.size() == 2 && history.size() == 1) {
        screens.firstClub = {lobbyRow[0].first, lobbyRow[0].second + 32}, screens.lobbyNext = lobbyRow[1];
        screens.bar = club[0], screens.tables = club[1], screens.clubBack = club[2];
        screens.chatLine = chat[0], screens.send = chat[1];
        screens.history = velkinscreens::OnScreen(history[0]), screens.clock = velkinscreens::OnScreen(clock[0]);
    }
    return screens;
}

// The caret blinks in a focused edit field: so many pixels may change on a still screen.
constexpr int kCaretPixels = 120;

// Whether two reads of the screen half a second apart agree but for a caret, within the
// time: a screen whose first frames came may not read the pointer yet.
// A part given to blank (the club's clock) is left out.
bool HoldsStill(const VelkinClient& client, const ui::Rect* blank = nullptr)
{
    return test::WaitUntil(
        [&] {
            std::vector<uint32_t> first = client.Screen();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::vector<uint32_t> second = client.Screen();
            if (first.empty() || second.size() != first.size())
                return false;
            if (blank) {
                velkinscreens::Blank(first, *blank);
                velkinscreens::Blank(second, *blank);
            }
            int changed = 0;
            for (size_t i = 0; i < first.size(); ++i)
                changed += first[i] != second[i];
            return changed <= kCaretPixels;
        },
        test::kPatience * 2);
}

// The pixels of a rectangle of the screen (in pixels) that differ between two reads.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const ui::Rect& rect)
{
    constexpr int w = VelkinClient::kScreenWidth, h = VelkinClient::kScreenHeight;
    if (a.size() != b.size() || a.size() != size_t(w) * h)
        return -1;
    int n = 0;
    for (int y = std::max(0, int(rect.top)); y < int(rect.bottom) && y < h; ++y)
        for (int x = std::max(0, int(rect.left)); x < int(rect.right) && x < w; ++x)
            n += a[size_t(y) * w + x] != b[size_t(y) * w + x];
    return n;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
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

    // The sub-state the server last gave the player, as "substate=N"; "" before any.
    std::string LastSubState(const VelkinClient& client) const
    {
        std::string last;
        for (const std::string& line : Lines(ReadAll(server_.Folder() / "transcript.txt")))
            if (line.rfind(client.Name() + ": 303 ", 0) == 0)
                last = line.substr(line.rfind(' ') + 1);
        return last;
    }

    // The lobby's first club and Next; true once the server moved the player into it.
    bool EnterTheClub(VelkinClient& client)
    {
        client.Cursor().ClickAt(screens_.firstClub);
        client.Cursor().ClickAt(screens_.lobbyNext);
        // The server's move first, then the client's own: until then the lobby may still
        // hold still on the screen, and a press meant for the club would go to it.
        const bool entered =
            test::WaitUntil([&] { return server_.Logged(client.Name() + ": 1 -> 2"); }, test::kPatience * 2) &&
            test::WaitUntil([&] { return client.GameLog().find("program state changed to 3") != std::string::npos; });
        EXPECT_TRUE(entered) << client.Name() << " is not in the club\n" << server_.Log() << "\n" << client.GameLog();
        return entered;
    }

    // A place of the club pressed once the camera rests (a press during a flight goes
    // nowhere), and the screen still after the flight there, the cursor parked beyond the
    // bottom right.
    bool FlyTo(VelkinClient& client, std::pair<int, int> place)
    {
        test::MovePointer(client.Display(), 2 * VelkinClient::kPointsWide, 2 * VelkinClient::kPointsHigh);
        if (!HoldsStill(client, &screens_.clock)) {
            ADD_FAILURE() << client.Name() << ": the club does not hold still";
            return false;
        }
        client.Cursor().ClickAt(place);
        test::MovePointer(client.Display(), 2 * VelkinClient::kPointsWide, 2 * VelkinClient::kPointsHigh);
        const bool still = HoldsStill(client, &screens_.clock);
        EXPECT_TRUE(still) << client.Name() << ": the club does not hold still";
        return still;
    }

    // A line typed into the bar's chat and sent: true once the player's own game log has
    // it back from the server.
    bool Say(VelkinClient& client, const std::string& text)
    {
        client.Cursor().ClickAt(screens_.chatLine);
        client.Type(text);
        client.Cursor().ClickAt(screens_.send);
        const std::string line = "ansitext: " + client.Name() + ": " + text;
        const bool back = test::WaitUntil([&] { return client.GameLog().find(line) != std::string::npos; });
        EXPECT_TRUE(back) << client.Name() << ": no chat line back\n" << client.GameLog();
        return back;
    }

    // Back from a place of the club to its entrance, and from there to the lobby and the
    // login screen, each move heard by the server.
    void LeaveTheClub(VelkinClient& client)
    {
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                client.Cursor().ClickAt(screens_.clubBack);
                return test::WaitUntil([&] { return server_.Logged(client.Name() + ": 2 -> 1"); }, std::chrono::seconds(10));
            },
            test::kPatience * 2))
            << client.Name() << " did not leave the club\n" << server_.Log();
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                client.Cursor().ClickAt(screens_.back);
                return test::WaitUntil([&] { return server_.Logged(client.Name() + ": 1 -> 0"); }, std::chrono::seconds(10));
            },
            test::kPatience * 2))
            << client.Name() << " did not leave the lobby\n" << server_.Log();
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
    // the game log's "* in:" lines against the server's transcript for that name. A client
    // ended at the table may miss the last ones, sent as it went: then its lines are the
    // transcript's first ones.
    void ExpectTheServersOrder(const VelkinClient& client, bool whole = true)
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
        if (!whole && received.size() < sent.size())
            sent.resize(received.size());
        EXPECT_EQ(received, sent) << client.Name();
    }

    GameServer server_;
    std::vector<std::unique_ptr<VelkinClient>> clients_;
    Screens screens_;
};

TEST_F(VelkinEndToEnd, TwoMembersChatAtTheBarAndStartAFrameWhileAVisitorWaitsAtTheTables)
{
    // Three clients typing and clicking under llvmpipe beside a full suite run too slowly
    // for the typed logins and lines to arrive whole: the scenario runs when asked for.
    if (!std::getenv("VK_E2E"))
        GTEST_SKIP() << "set VK_E2E=1 to play the scenario (ctest -L e2e)";
    VelkinClient& alice = Client(kAlice);
    VelkinClient& bob = Client(kBob);
    VelkinClient& carol = Client(kCarol);
    ASSERT_GT(screens_.yes.first, 0) << "the shipped screens were not read";
    ASSERT_GT(screens_.send.first, 0) << "the shipped club screens were not read";
    // Started together: each start takes its while under the sanitizers.
    for (VelkinClient* client : {&alice, &bob, &carol})
        ASSERT_TRUE(client->Start());

    // alice and bob meet in the bar; each line reaches both, and each bar's history shows
    // a change with each line.
    ASSERT_TRUE(LogIn(alice, kAlice));
    ASSERT_TRUE(LogIn(bob, kBob));
    for (VelkinClient* client : {&alice, &bob}) {
        ASSERT_TRUE(test::WaitUntil(
            [&] { return client->GameLog().find("program state changed to 2") != std::string::npos; }))
            << client->Name() << ": no lobby\n" << client->GameLog();
        ASSERT_TRUE(EnterTheClub(*client));
        ASSERT_TRUE(FlyTo(*client, screens_.bar));
    }
    std::vector<std::vector<uint32_t>> bars = {alice.Screen(), bob.Screen()};
    const std::vector<std::pair<VelkinClient*, std::string>> lines = {{&alice, "good evening"}, {&bob, "evening alice"}};
    for (const auto& [speaker, text] : lines) {
        ASSERT_TRUE(Say(*speaker, text));
        size_t i = 0;
        for (VelkinClient* client : {&alice, &bob}) {
            const std::string line = "ansitext: " + speaker->Name() + ": " + text;
            EXPECT_TRUE(test::WaitUntil([&] { return client->GameLog().find(line) != std::string::npos; }))
                << client->Name() << " did not hear " << speaker->Name() << "\n" << client->GameLog();
            test::MovePointer(client->Display(), 2 * VelkinClient::kPointsWide, 2 * VelkinClient::kPointsHigh);
            std::vector<uint32_t> now;
            EXPECT_TRUE(test::WaitUntil([&] {
                now = client->Screen();
                return Differing(bars[i], now, screens_.history) > 20;
            })) << client->Name() << ": " << speaker->Name() << "'s line does not show in the bar";
            bars[i++] = now;
        }
    }
    for (VelkinClient* client : {&alice, &bob})
        EXPECT_GE(Count(client->GameLog(), "* in: 'ChatTextMessage' message received"), 2u) << client->GameLog();

    // carol, a visitor, goes to the tables, where the club asks the server for them.
    ASSERT_TRUE(LogIn(carol, kCarol));
    ASSERT_TRUE(EnterTheClub(carol));
    ASSERT_TRUE(FlyTo(carol, screens_.tables));
    EXPECT_TRUE(test::WaitUntil([&] { return carol.GameLog().find("* out: 'RefreshTablesMessage' message sent") != std::string::npos; }))
        << carol.GameLog();

    // alice opens table #1 at its first seat; the server asks her to set the game up, and
    // the dialog's OK with a race to 1 sends the settings. bob takes the third seat and the
    // frame starts for both.
    ASSERT_TRUE(FlyTo(alice, screens_.tables));
    ASSERT_TRUE(test::WaitUntil([&] {
        alice.Cursor().ClickAt(kFirstJoin);
        return test::WaitUntil([&] { return alice.GameLog().find("* out: 'JoinGameMessage' message sent") != std::string::npos; },
                               std::chrono::seconds(10));
    })) << alice.GameLog();
    ASSERT_TRUE(test::WaitUntil([&] { return alice.GameLog().find("substate: 5") != std::string::npos; }))
        << "no settings asked for\n" << alice.GameLog() << "\n" << server_.Log();
    EXPECT_TRUE(HoldsStill(alice, &screens_.clock)) << "the settings dialog does not hold still";
    alice.Cursor().ClickAt(kRaceTo);
    alice.Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace");
    alice.Type("1");
    alice.Cursor().ClickAt(kSettingsOk);
    ASSERT_TRUE(test::WaitUntil([&] { return alice.GameLog().find("* out: 'GameSettingsMessage' message sent") != std::string::npos; }))
        << alice.GameLog();
    ASSERT_TRUE(FlyTo(bob, screens_.tables));
    ASSERT_TRUE(test::WaitUntil([&] {
        bob.Cursor().ClickAt(kThirdJoin);
        return test::WaitUntil([&] { return server_.Logged("frame 1 starts at table 0/0"); }, std::chrono::seconds(15));
    })) << server_.Log() << "\n" << bob.GameLog();
    for (VelkinClient* client : {&alice, &bob})
        EXPECT_TRUE(test::WaitUntil([&] { return client->GameLog().find("program state changed to 4") != std::string::npos; },
                                    test::kPatience * 2))
            << client->Name() << ": no game\n" << client->GameLog();

    // The first shot by the player the server lets strike: the view pressed away from the
    // balls (the cue ball chosen), the cursor moved and pressed (the aim), the sight view
    // pressed (the strike); again, bounded, until the server played the shot. Each
    // client's table then rests where the server's does, bit for bit.
    VelkinClient* striker = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        for (VelkinClient* client : {&alice, &bob})
            if (LastSubState(*client) == "substate=8")
                striker = client;
        return striker != nullptr;
    })) << ReadAll(server_.Folder() / "transcript.txt");
    const std::string played = "shot 1 at table 0/0 by " + striker->Name();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            test::CursorDriver& cursor = striker->Cursor();
            cursor.Home();
            cursor.MoveTo(kClothAwayFromTheBalls);
            cursor.Click();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            cursor.MoveTo(kClothAwayFromTheBalls.first + 40, kClothAwayFromTheBalls.second);
            cursor.Click();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            cursor.Home();
            cursor.MoveTo(kSight);
            cursor.Click();
            return test::WaitUntil([&] { return server_.Logged(played); }, std::chrono::seconds(20));
        },
        test::kPatience * 4))
        << striker->Name() << " did not strike\n" << server_.Log() << "\n" << striker->GameLog();
    std::vector<std::string> serverTrace;
    ASSERT_TRUE(test::WaitUntil([&] {
        serverTrace = Lines(ReadAll(server_.Folder() / "trace.txt"));
        return !serverTrace.empty();
    }));
    for (VelkinClient* client : {&alice, &bob}) {
        std::vector<std::string> trace;
        EXPECT_TRUE(test::WaitUntil([&] {
            trace = client->Trace();
            return !trace.empty();
        }, test::kPatience * 2)) << client->Name() << " traced no rest";
        if (!trace.empty())
            EXPECT_EQ(AfterTheNumber(trace.back()), AfterTheNumber(serverTrace[0])) << client->Name();
    }

    // carol goes back out of the club and the lobby, which the server hears, and out
    // through the exit question; the players at the table end as at a log-out.
    LeaveTheClub(carol);
    EXPECT_EQ(QuitAtTheLogin(carol), 0);
    for (VelkinClient* client : {&alice, &bob})
        EXPECT_EQ(client->Terminate(), 0) << client->Name();
    for (VelkinClient* client : {&alice, &bob, &carol}) {
        ExpectTheServersOrder(*client, client == &carol);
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
