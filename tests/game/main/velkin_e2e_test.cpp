// The online game end to end as three people take it: their own velkins, each on its own
// X server with llvmpipe, against the local game server on loopback. Logins typed at the
// login screen, the lobby, the club: a chat at the bar, both players in its list, a
// private message and a buddy added, a frame conceded to the match's end while a visitor
// watches; and the
// way out through the exit question; the server stopped under them sends each back to the
// login screen. Nothing a player typed as a password
// lies in any file of theirs afterwards. A failure keeps every log, trace, transcript and
// last screen.
#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"
#include "game/protocol/catalogue.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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

// The game server program with the three accounts, one club, its log,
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
               "Bar", "--log", folder_.Native("server.log"), "--trace",
               folder_.Native("trace.txt"), "--transcript", folder_.Native("transcript.txt")});
    }
    std::string Log() const { return test::ReadBytes(folder_.Native("server.log")); }
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
    fs::path Folder() const { return folder_.Native(); }
};

// Where the shipped screens put what the players press, in points: the login screen's name
// and password fields and its Next, the lobby's first club, Next and Back, the club's Bar,
// Tables and Back, the bar's chat line and Send, the exit question's Yes; and the bar's
// chat history and the club's clock, in screen pixels.
struct Screens {
    std::pair<int, int> name, password, next, back, yes, leaveYes;
    std::pair<int, int> firstClub, lobbyNext, bar, tables, clubBack, chatLine, send;
    ui::Rect history, clock;
    // In points: the bar's player list, the club's Buddy list and the concession
    // question's Yes.
    ui::Rect barPlayers;
    std::pair<int, int> buddyList, concedeYes;
};

// The buddy dialog where its layout puts it (ui/BuddyListDlg.xml): its list at (20, 36),
// 400 wide, the rows 20 high below a header as high, the name from 18 to 140 in a row and
// the club from 140 to 250; OK at (175, 286), 90 by 24. In points.
constexpr ui::Rect kBuddyList{20, 36, 420, 236};
constexpr float kBuddyNameFrom = 18, kBuddyClubFrom = 140, kBuddyClubTo = 250;
constexpr std::pair<int, int> kBuddiesOk{175 + 45, 286 + 12};
// The table's button panel: its tab at (608, 8), 24 by 22; the panel, once slid in, at
// (484, 36) with Concede at (4, 28) in it, 70 by 20 (scene/hud.xml). In points.
constexpr std::pair<int, int> kButtonsTab{608 + 12, 8 + 11}, kConcede{484 + 4 + 35, 36 + 28 + 10};
// In pixels: the score panel's frames (its label at (196, 3) in the panel, 80 by 20).
constexpr ui::Rect kFramesLabel{306, 16, 426, 46};

// A point of the table screen's view on the cloth beside the balls, and the sight view's
// centre in the HUD (its aim panel at (396, 268), the view 8 inside, 140 wide).
constexpr std::pair<int, int> kSight{396 + 8 + 70, 268 + 8 + 70};
// A row's Watch on the tables screen (its list at (188, 64), Watch at (58, 28) in the row,
// 52 by 24).
constexpr std::pair<int, int> kWatch{188 + 58 + 26, 64 + 28 + 12};
// In screen pixels: the score panel's label of the second seat (scene/hud.xml: the panel
// at (8, 8), the seat's label at (280, 3) in it, 186 by 20).
constexpr ui::Rect kOpponentName{432, 16, 711, 46};
// The status line that says what a turn waits for ("Select ball", "Select target", "Take
// aim"): the label at (8, 84), 300 by 22 (scene/hud.xml), in pixels.
constexpr ui::Rect kStatusLine{12, 126, 462, 159};
// The table's chat: its tab at (8, 450), 24 by 22; the panel, once slid up, at (36, 366)
// with its window 4 inside it, the history 344 by 78 on top, the entry line 84 lower
// (scene/hud.xml). The tab and the entry in points, the history in pixels.
constexpr std::pair<int, int> kChatTab{8 + 12, 450 + 11}, kChatEntry{36 + 4 + 172, 366 + 4 + 84 + 10};
constexpr ui::Rect kChatHistory{60, 555, 576, 672};
constexpr int kShots = 6;


// A point of the table's cloth on a screen, in pixels, with no ball near it and away from
// the cue ball: a press there leaves the chosen ball as it is, and no window that the
// table shows by its balls (the pointer, the power) lies under it. The cloth is far more
// green than red or blue; the HUD's score panel lies above 160, its aim panel at the lower
// right. Nearest the middle of the screen first, so that the cursor's way there crosses
// little; none while no such point shows.
std::vector<std::pair<int, int>> FreeCloth(const std::vector<uint32_t>& screen, std::pair<int, int>* cueBall = nullptr)
{
    constexpr int w = VelkinClient::kScreenWidth, h = VelkinClient::kScreenHeight;
    if (screen.size() != size_t(w) * h)
        return {};
    const auto at = [&](int x, int y) {
        const uint32_t c = screen[size_t(y) * w + x];
        return std::array<int, 3>{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
    };
    const auto cloth = [&](int x, int y) {
        if (x < 0 || y < 160 || x >= w || y >= h || (x >= 580 && y >= 390))
            return false;
        const auto [r, g, b] = at(x, y);
        return g > 80 && g > r + 40 && g > b + 40;
    };
    long whiteX = 0, whiteY = 0, white = 0;
    for (int y = 160; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto [r, g, b] = at(x, y);
            if (std::min({r, g, b}) > 200 && std::max({r, g, b}) - std::min({r, g, b}) < 30 && !(x >= 580 && y >= 390))
                whiteX += x, whiteY += y, ++white;
        }
    if (cueBall && white > 0)
        *cueBall = {int(whiteX / white), int(whiteY / white)};
    std::vector<std::pair<long, std::pair<int, int>>> found;
    for (int y = 200; y < h - 40; y += 12)
        for (int x = 40; x < w - 40; x += 12) {
            bool free = true;
            for (int dy = -30; dy <= 30 && free; dy += 5)
                for (int dx = -30; dx <= 30 && free; dx += 5)
                    free = cloth(x + dx, y + dy);
            if (!free)
                continue;
            if (white > 0 && std::hypot(double(x - whiteX / white), double(y - whiteY / white)) < 90)
                continue;
            found.push_back({long(x - w / 2) * (x - w / 2) + long(y - h / 2) * (y - h / 2), {x, y}});
        }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<int, int>> points;
    for (const auto& [distance, point] : found)
        points.push_back(point);
    return points;
}

// The free point nearest the middle in the try's direction from the cue ball: the cue's
// butt lies toward the point a turn is begun from, and a cue that lies on a ball does not
// strike, so each try takes another side of the ball, three eighths of a turn on from the
// one before.
std::pair<int, int> Around(const std::vector<std::pair<int, int>>& free, std::pair<int, int> cueBall, int attempt)
{
    constexpr double kPi = 3.14159265358979;
    const double wanted = std::fmod(attempt * 3 * kPi / 4, 2 * kPi);
    std::pair<int, int> best = free.front();
    double nearest = 10;
    for (const std::pair<int, int>& point : free) {
        const double angle = std::atan2(double(point.second - cueBall.second), double(point.first - cueBall.first)) + kPi;
        const double off = std::min(std::fabs(angle - wanted), 2 * kPi - std::fabs(angle - wanted));
        // Nearest the middle first: a point a little further round, but much nearer the middle, loses.
        if (off < nearest - 0.2) {
            nearest = off;
            best = point;
        }
    }
    return best;
}

// The pixels of a rectangle in points that a text or an icon lights: the lists' panels
// lie dark over the club, their names and numbers bright.
int LitPixels(const std::vector<uint32_t>& screen, const ui::Rect& points)
{
    const ui::Rect r = velkinscreens::OnScreen(points);
    if (screen.size() != size_t(VelkinClient::kScreenWidth) * VelkinClient::kScreenHeight)
        return -1;
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(VelkinClient::kScreenHeight, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(VelkinClient::kScreenWidth, int(r.right)); ++x) {
            const uint32_t c = screen[size_t(y) * VelkinClient::kScreenWidth + x];
            n += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) > 180;
        }
    return n;
}

// The row of a list (its rows 20 high below a header as high) as a rectangle in points.
ui::Rect ListRow(const ui::Rect& list, int row, float from = 0, float to = -1)
{
    const float top = list.top + 20 + 20 * float(row);
    return {list.left + from, top, to < 0 ? list.right : list.left + to, top + 20};
}

// The popup menu on the screen, in points: the light panel of ui/popupmenu.xml (0.86, 0.88,
// 0.92 nearly opaque over the club, its texts dark); empty while none shows.
std::optional<ui::Rect> PopupMenuShown(const std::vector<uint32_t>& screen)
{
    constexpr int w = VelkinClient::kScreenWidth, h = VelkinClient::kScreenHeight;
    if (screen.size() != size_t(w) * h)
        return std::nullopt;
    // Its rows and columns are those with many such pixels: a light speck of the club
    // elsewhere makes none.
    std::vector<int> rows(h), columns(w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = screen[size_t(y) * w + x];
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            if (r >= 195 && r <= 232 && g >= 200 && g <= 236 && b >= 212 && b <= 245 && b > r)
                ++rows[size_t(y)], ++columns[size_t(x)];
        }
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        if (rows[size_t(y)] > 60)
            top = std::min(top, y), bottom = std::max(bottom, y);
    for (int x = 0; x < w; ++x)
        if (columns[size_t(x)] > 40)
            left = std::min(left, x), right = std::max(right, x);
    if (right - left < 100 || bottom - top < 60)
        return std::nullopt;
    constexpr float s = float(w) / VelkinClient::kPointsWide;
    return ui::Rect{float(left) / s, float(top) / s, float(right + 1) / s, float(bottom + 1) / s};
}

// Whether a pixel has the status line's text colour (1, 0.9, 0.4).
bool StatusTextColour(uint32_t c)
{
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return r > 200 && g > 160 && b < 170 && r - b > 70;
}

// The rightmost pixel of the status line's text, -1 while none shows: "Nominate ball"
// reaches beyond 160, "Take aim" stops well short of it.
int StatusTextEnd(const std::vector<uint32_t>& screen)
{
    constexpr int w = VelkinClient::kScreenWidth;
    if (screen.size() != size_t(w) * VelkinClient::kScreenHeight)
        return -1;
    int end = -1;
    for (int y = int(kStatusLine.top); y < int(kStatusLine.bottom); ++y)
        for (int x = int(kStatusLine.left); x < int(kStatusLine.right); ++x)
            if (StatusTextColour(screen[size_t(y) * w + x]))
                end = std::max(end, x);
    return end;
}
constexpr int kNominateEnd = 160;
// The "Next:" row's yellow, at (76, 111) 16 by 16 (scene/hud.xml), in points: the colour
// named when the aim names none.
constexpr std::pair<int, int> kYellowIcon{76 + 8, 111 + 8};

// The pixels of the status line's text colour (1, 0.9, 0.4) right of its first 200
// points: only the longest texts reach there, the ones a refused strike gives ("Cue
// blocked: raise the elevation", "Press on the cue ball in the sight"), never those of a
// turn's steps.
int StatusTextFarRight(const std::vector<uint32_t>& screen)
{
    constexpr int w = VelkinClient::kScreenWidth;
    if (screen.size() != size_t(w) * VelkinClient::kScreenHeight)
        return -1;
    int n = 0;
    for (int y = int(kStatusLine.top); y < int(kStatusLine.bottom); ++y)
        for (int x = int(kStatusLine.left) + 300; x < int(kStatusLine.right); ++x)
            n += StatusTextColour(screen[size_t(y) * w + x]);
    return n;
}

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

// The tables screen's list at (188, 64) and a row's seats at 112 in it, each Join 66 by 28;
// one against one puts the third seat's Join after the first and the versus label (30)
// (ui/menu/MenuClub_Tables.xml, MenuClub_TablesNode.xml).
constexpr std::pair<int, int> kFirstJoin{188 + 112 + 33, 64 + 14}, kThirdJoin{188 + 112 + 66 + 30 + 33, 64 + 14};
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
    const velkintest::ShownBox leave = velkintest::ShownQuestion(install, "GameExitConfirm");
    Screens screens;
    if (login.size() == 3 && lobby.size() == 1) {
        screens.name = login[0], screens.password = login[1], screens.next = login[2], screens.back = lobby[0];
        screens.yes = {int((question.yes.left + question.yes.right) / 2), int((question.yes.top + question.yes.bottom) / 2)};
        screens.leaveYes = {int((leave.yes.left + leave.yes.right) / 2), int((leave.yes.top + leave.yes.bottom) / 2)};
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
    const auto barPlayers = velkinscreens::Rects(install, velkinscreens::PlainBarLayout(install), {402});
    const auto buddyList = velkinscreens::Middles(install, u"ui\\menu\\MenuClub.xml", {104});
    const velkintest::ShownBox concede = velkintest::ShownQuestion(install, "ConcedeConfirm");
    if (barPlayers.size() == 1 && buddyList.size() == 1) {
        screens.barPlayers = barPlayers[0], screens.buddyList = buddyList[0];
        screens.concedeYes = velkinscreens::Middle(concede.yes);
    }
    return screens;
}

// Whether two reads of the screen a stillness span apart agree but for a caret, within the
// time: a screen whose first frames came may not read the pointer yet.
// A part given to blank (the club's clock) is left out.
bool HoldsStill(const VelkinClient& client, const ui::Rect* blank = nullptr)
{
    return test::WaitUntil(
        [&] {
            std::vector<uint32_t> first = client.Screen();
            velkintest::StillnessSpan([&](uint64_t frames) { return client.WaitFrames(frames); });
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
            return changed <= velkinscreens::kCaretPixels;
        },
        test::kPatience * 2);
}

using velkinscreens::Differing;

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
        if (test::ReadBytes(it->path()).find(bytes) != std::string::npos)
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
        if (!test::WaitUntil([&] { return client.GameLog().find("program state changed to 2") != std::string::npos; })) {
            ADD_FAILURE() << player.name << ": no lobby\n" << client.GameLog();
            return false;
        }
        return true;
    }

    // The sub-state the server last gave the player, as "substate=N"; "" before any.
    std::string LastSubState(const VelkinClient& client) const
    {
        std::string last;
        for (const std::string& line : Lines(test::ReadBytes(server_.Folder() / "transcript.txt")))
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

    // The row of the bar's player list pressed with the right button and the popup menu's
    // item chosen (ui/popupmenu.xml: 4 inside its border, each item 16 high and 2 apart),
    // the menu found on the screen; false when no menu came.
    bool ChooseFromTheRowsMenu(VelkinClient& client, int row, int item)
    {
        const std::pair<int, int> at = velkinscreens::Middle(ListRow(screens_.barPlayers, row, 0, 60));
        std::optional<ui::Rect> menu;
        const bool shown = test::WaitUntil(
            [&] {
                client.Cursor().Home();
                client.Cursor().MoveTo(at);
                client.Cursor().Click(3);
                return test::WaitUntil([&] { return (menu = PopupMenuShown(client.Screen())).has_value(); },
                                       std::chrono::seconds(10));
            },
            test::kPatience * 2);
        EXPECT_TRUE(shown) << client.Name() << ": no menu by the player list's row " << row;
        if (!shown)
            return false;
        client.Cursor().ClickAt({int((menu->left + menu->right) / 2), int(menu->top) + 4 + 18 * item + 8});
        return true;
    }

    // From the bar's player list, the row's menu's "Send private message" and the text
    // typed into its dialog; true once the server passed it on.
    bool SendPrivately(VelkinClient& client, int row, const std::string& to, const std::string& text)
    {
        const std::string passed = "private message from " + client.Name() + " to " + to;
        if (!ChooseFromTheRowsMenu(client, row, 2))
            return false;
        // The dialog's line takes the keys at once, and Return in it sends (the dialog is
        // as wide as its title, its buttons placed to that).
        client.WaitFrames(2);
        client.Type(text);
        client.Keys("Return");
        const bool sent = test::WaitUntil([&] { return server_.Logged(passed); });
        EXPECT_TRUE(sent) << client.Name() << ": no private message to " << to << "\n" << server_.Log() << "\n"
                          << client.GameLog();
        return sent;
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

    // The opener takes table #1's first seat from the club's tables screen; the server
    // asks for the game's settings, and the dialog's OK with a race to 1 sends them. The
    // joiner takes the third seat, and the frame starts for both.
    void SitDownToAFrame(VelkinClient& opener, VelkinClient& joiner)
    {
        ASSERT_TRUE(FlyTo(opener, screens_.tables));
        ASSERT_TRUE(test::WaitUntil([&] {
            opener.Cursor().ClickAt(kFirstJoin);
            return test::WaitUntil(
                [&] { return opener.GameLog().find("* out: 'JoinGameMessage' message sent") != std::string::npos; },
                std::chrono::seconds(10));
        })) << opener.GameLog();
        ASSERT_TRUE(test::WaitUntil([&] { return opener.GameLog().find("substate: 5") != std::string::npos; }))
            << "no settings asked for\n" << opener.GameLog() << "\n" << server_.Log();
        EXPECT_TRUE(HoldsStill(opener, &screens_.clock)) << "the settings dialog does not hold still";
        opener.Cursor().ClickAt(kRaceTo);
        opener.Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace");
        opener.Type("1");
        opener.Cursor().ClickAt(kSettingsOk);
        ASSERT_TRUE(test::WaitUntil(
            [&] { return opener.GameLog().find("* out: 'GameSettingsMessage' message sent") != std::string::npos; }))
            << opener.GameLog();
        ASSERT_TRUE(FlyTo(joiner, screens_.tables));
        ASSERT_TRUE(test::WaitUntil([&] {
            joiner.Cursor().ClickAt(kThirdJoin);
            return test::WaitUntil([&] { return server_.Logged("frame 1 starts at table 0/0"); }, std::chrono::seconds(15));
        })) << server_.Log() << "\n" << joiner.GameLog();
        for (VelkinClient* client : {&opener, &joiner})
            ASSERT_TRUE(test::WaitUntil(
                [&] { return client->GameLog().find("program state changed to 4") != std::string::npos; }, test::kPatience * 2))
                << client->Name() << ": no game\n" << client->GameLog();
    }

    // The player the server gave the turn of the shot: as many turns given as the shot's
    // number, the last one this player's. Null before.
    VelkinClient* Striker(int shot, const std::vector<VelkinClient*>& seated) const
    {
        int turns = 0;
        VelkinClient* striker = nullptr;
        for (const std::string& line : Lines(test::ReadBytes(server_.Folder() / "transcript.txt")))
            for (VelkinClient* client : seated)
                if (line.rfind(client->Name() + ": 303 ", 0) == 0) {
                    const bool turn = line.substr(line.rfind(' ') + 1) == "substate=8";
                    turns += turn;
                    if (turn)
                        striker = client;
                    else if (striker == client)
                        striker = nullptr;
                }
        return turns >= shot ? striker : nullptr;
    }

    // A shot played as a person plays it, from the free cloth read off the screen: right
    // presses back to choosing the ball, whatever the last try left; a press chooses the
    // cue ball, which every turn begins with; the pointer's motion turns the cue, and a
    // press takes the aim (each try turns it another way, so that the cue comes clear of
    // the balls and a colour may come first on the line where one must be named, else
    // one is nominated); the sight view's centre pressed strikes. Each press before must change the status line,
    // or the try ends; the strike's press is played once the server says so, and refused
    // once the status line says why ("Cue blocked: ...", "Press on the cue ball ..."),
    // which ends the try at once. Again, bounded, from another free point, until the
    // server played the shot. `refused` counts the strikes the client refused.
    bool Strike(VelkinClient& client, int shot, int* refused = nullptr)
    {
        const std::string played = "shot " + std::to_string(shot) + " at table 0/0 by " + client.Name();
        test::CursorDriver& cursor = client.Cursor();
        constexpr float kPerPoint = float(VelkinClient::kScreenWidth) / VelkinClient::kPointsWide;
        const auto status = [&] {
            return client.Screen(int(kStatusLine.left), int(kStatusLine.top), int(kStatusLine.right - kStatusLine.left),
                                 int(kStatusLine.bottom - kStatusLine.top));
        };
        const auto pressChanges = [&] {
            const std::vector<uint32_t> before = status();
            cursor.Click();
            return test::WaitUntil([&] { return status() != before; }, std::chrono::seconds(5));
        };
        int tries = 0;
        return test::WaitUntil(
            [&] {
                const int attempt = tries++;
                cursor.Home();
                std::pair<int, int> white{-1, -1};
                const std::vector<std::pair<int, int>> free = FreeCloth(client.Screen(), &white);
                if (free.empty())
                    return false;
                const std::pair<int, int> pixel = white.first < 0 ? free[size_t(attempt) % std::min<size_t>(free.size(), 8)]
                                                                  : Around(free, white, attempt);
                const std::pair<int, int> point{int(float(pixel.first) / kPerPoint), int(float(pixel.second) / kPerPoint)};
                cursor.MoveTo(point);
                cursor.Click(3);
                cursor.Click(3);
                if (!pressChanges())
                    return false;
                // The cue's butt follows the cursor, slowed: turned a little one way and
                // then the other, further each time.
                test::MovePointer(client.Display(), (attempt % 2 ? -1 : 1) * (40 + 60 * (attempt / 2 % 5)), 0);
                client.WaitFrames(2);
                if (!pressChanges())
                    return false;
                // An aim that names no colour where one must be named asks for one: the
                // yellow, from the "Next:" row, and the aim is taken. Read once the line
                // says the new step.
                client.WaitFrames(3);
                if (StatusTextEnd(client.Screen()) > kNominateEnd) {
                    cursor.ClickAt(kYellowIcon);
                    if (!test::WaitUntil([&] { return StatusTextEnd(client.Screen()) < kNominateEnd; },
                                         std::chrono::seconds(5)))
                        return false;
                }
                cursor.Home();
                cursor.MoveTo(kSight);
                const int shortText = StatusTextFarRight(client.Screen());
                cursor.Click();
                bool refusal = false;
                const bool struck = test::WaitUntil(
                    [&] {
                        if (server_.Logged(played))
                            return true;
                        refusal = StatusTextFarRight(client.Screen()) > shortText + 20;
                        return refusal;
                    },
                    std::chrono::seconds(20));
                if (refusal && refused)
                    ++*refused;
                return struck && !refusal;
            },
            test::kPatience * 6);
    }

    // The client traced a rest equal to the line, after the lines it already matched.
    bool TracedAlike(const VelkinClient& client, const std::string& line, size_t& matched)
    {
        return test::WaitUntil(
            [&] {
                const std::vector<std::string> trace = client.Trace();
                for (size_t i = matched; i < trace.size(); ++i)
                    if (AfterTheNumber(trace[i]) == AfterTheNumber(line)) {
                        matched = i + 1;
                        return true;
                    }
                return false;
            },
            test::kPatience * 2);
    }

    // Escape at the table; a seated player answers Yes to the question; true once the
    // server moved the player back into the club.
    bool LeaveTheTable(VelkinClient& client)
    {
        const std::string back = client.Name() + ": 3 -> 2";
        const bool left = test::WaitUntil(
            [&] {
                client.Keys("Escape");
                if (test::WaitUntil([&] { return server_.Logged(back); }, std::chrono::seconds(5)))
                    return true;
                client.Cursor().ClickAt(screens_.leaveYes);
                return test::WaitUntil([&] { return server_.Logged(back); }, std::chrono::seconds(10));
            },
            test::kPatience * 2);
        EXPECT_TRUE(left) << client.Name() << " did not leave the table\n" << server_.Log() << "\n" << client.GameLog();
        return left &&
               test::WaitUntil([&] { return client.GameLog().find("program state changed to 3", client.GameLog().rfind("program state changed to 4")) != std::string::npos; });
    }

    // Left Ctrl + R: the log pack's folder, once its four files are there; its message box
    // closed by Return.
    fs::path WriteLogPack(VelkinClient& client)
    {
        fs::path pack;
        const auto found = [&] {
            if (!fs::exists(client.Documents()))
                return false;
            for (const fs::directory_entry& entry : fs::directory_iterator(client.Documents()))
                if (entry.path().filename().string().rfind("Log pack ", 0) == 0 &&
                    std::distance(fs::directory_iterator(entry.path()), fs::directory_iterator()) >= 4)
                    pack = entry.path();
            return !pack.empty();
        };
        test::WaitUntil(
            [&] {
                // The combination is read as keys held down, each for frames.
                client.KeyDown("Control_L");
                client.WaitFrames(2);
                client.KeyDown("r");
                client.WaitFrames(2);
                client.KeyUp("r");
                client.KeyUp("Control_L");
                return test::WaitUntil(found, std::chrono::seconds(10));
            },
            test::kPatience * 2);
        if (!pack.empty())
            client.Keys("Return");
        return pack;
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
        std::istringstream transcript(test::ReadBytes(server_.Folder() / "transcript.txt"));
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

    // Both are in the bar's player list on both screens: two rows with names and numbers,
    // the third empty, as carol is not in yet. The list goes by name: alice, then bob.
    for (VelkinClient* client : {&alice, &bob})
        EXPECT_TRUE(test::WaitUntil([&] {
            const std::vector<uint32_t> now = client->Screen();
            return LitPixels(now, ListRow(screens_.barPlayers, 0)) > 40 && LitPixels(now, ListRow(screens_.barPlayers, 1)) > 40 &&
                   LitPixels(now, ListRow(screens_.barPlayers, 2)) < 10;
        })) << client->Name() << ": the bar's list does not show both players";

    // alice writes to bob from his row's menu; bob's bar chat shows it.
    ASSERT_TRUE(SendPrivately(alice, 1, "bob", "table one in a minute"));
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::string log = bob.GameLog();
        const size_t in = log.find("* in: 'PrivateMessage' message received");
        return in != std::string::npos && log.find("    sender: alice", in) != std::string::npos;
    })) << bob.GameLog();
    test::MovePointer(bob.Display(), 2 * VelkinClient::kPointsWide, 2 * VelkinClient::kPointsHigh);
    EXPECT_TRUE(test::WaitUntil([&] { return Differing(bars[1], bob.Screen(), screens_.history) > 20; }))
        << "alice's private message does not show in bob's bar";

    // alice adds bob to her buddies from the same menu: her buddy list, empty before, then
    // shows him with his club, as a buddy online shows.
    const auto buddies = [&] {
        test::MovePointer(alice.Display(), 2 * VelkinClient::kPointsWide, 2 * VelkinClient::kPointsHigh);
        HoldsStill(alice, &screens_.clock);
        const std::vector<uint32_t> closed = alice.Screen();
        const ui::Rect list = velkinscreens::OnScreen(kBuddyList);
        std::vector<uint32_t> open;
        EXPECT_TRUE(test::WaitUntil([&] {
            alice.Cursor().ClickAt(screens_.buddyList);
            return test::WaitUntil([&] { return Differing(closed, open = alice.Screen(), list) > 2000; }, std::chrono::seconds(10));
        })) << "no buddy list";
        EXPECT_TRUE(HoldsStill(alice, &screens_.clock)) << "the buddy list does not hold still";
        open = alice.Screen();
        alice.Cursor().ClickAt(kBuddiesOk);
        test::MovePointer(alice.Display(), 2 * VelkinClient::kPointsWide, 2 * VelkinClient::kPointsHigh);
        EXPECT_TRUE(test::WaitUntil([&] { return Differing(closed, alice.Screen(), list) < 200; })) << "the buddy list stays";
        return open;
    };
    const std::vector<uint32_t> noBuddies = buddies();
    ASSERT_TRUE(ChooseFromTheRowsMenu(alice, 1, 1));
    EXPECT_TRUE(test::WaitUntil([&] { return alice.GameLog().find("* in: 'BuddyListMessage' message received") != std::string::npos; }))
        << alice.GameLog() << "\n" << server_.Log();
    const std::vector<uint32_t> bobABuddy = buddies();
    EXPECT_GT(Differing(noBuddies, bobABuddy, velkinscreens::OnScreen(ListRow(kBuddyList, 0, kBuddyNameFrom, kBuddyClubFrom))), 40)
        << "bob's name does not show in alice's buddy list";
    EXPECT_GT(Differing(noBuddies, bobABuddy, velkinscreens::OnScreen(ListRow(kBuddyList, 0, kBuddyClubFrom, kBuddyClubTo))), 20)
        << "bob shows in alice's buddy list as not online";

    // carol, a visitor, goes to the tables, where the club asks the server for them.
    ASSERT_TRUE(LogIn(carol, kCarol));
    ASSERT_TRUE(EnterTheClub(carol));
    ASSERT_TRUE(FlyTo(carol, screens_.tables));
    EXPECT_TRUE(test::WaitUntil([&] { return carol.GameLog().find("* out: 'RefreshTablesMessage' message sent") != std::string::npos; }))
        << carol.GameLog();

    ASSERT_NO_FATAL_FAILURE(SitDownToAFrame(alice, bob));

    // The frame's shots by the players the server lets strike. After each, every client at
    // the table rests where the server's table does, bit for bit; after the second, carol
    // watches, and her replays of the shots from then on rest alike too.
    std::vector<VelkinClient*> seated = {&alice, &bob}, comparing = {&alice, &bob};
    std::map<const VelkinClient*, size_t> matched;
    std::vector<std::string> serverTrace;
    int refused = 0;
    for (int shot = 1; shot <= kShots; ++shot) {
        VelkinClient* striker = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] { return (striker = Striker(shot, seated)) != nullptr; }, test::kPatience * 2))
            << "no turn for shot " << shot << "\n" << test::ReadBytes(server_.Folder() / "transcript.txt");
        ASSERT_TRUE(Strike(*striker, shot, &refused)) << striker->Name() << " did not play shot " << shot << "\n"
                                                  << server_.Log() << "\n" << striker->GameLog();
        ASSERT_TRUE(test::WaitUntil([&] {
            serverTrace = Lines(test::ReadBytes(server_.Folder() / "trace.txt"));
            return serverTrace.size() >= size_t(shot);
        })) << "the server traced no rest of shot " << shot;
        for (VelkinClient* client : comparing)
            EXPECT_TRUE(TracedAlike(*client, serverTrace[size_t(shot - 1)], matched[client]))
                << client->Name() << " rests elsewhere after shot " << shot << ": the server's\n"
                << serverTrace[size_t(shot - 1)] << "\n" << test::ReadBytes(fs::path(client->Root()) / "trace.txt");
        if (shot == 3)
            EXPECT_FALSE(FreeCloth(carol.Screen()).empty()) << "carol's screen shows no table";
        if (shot == 2) {
            ASSERT_TRUE(test::WaitUntil([&] {
                carol.Cursor().ClickAt(kWatch);
                return test::WaitUntil(
                    [&] { return carol.GameLog().find("* out: 'ObserveGameMessage' message sent") != std::string::npos; },
                    std::chrono::seconds(10));
            })) << carol.GameLog();
            ASSERT_TRUE(test::WaitUntil([&] { return carol.GameLog().find("program state changed to 4") != std::string::npos; },
                                        test::kPatience * 2))
                << "carol does not watch\n" << carol.GameLog() << "\n" << server_.Log();
            comparing.push_back(&carol);
        }
    }

    RecordProperty("refused_strikes", refused);

    // The next striker concedes through the table's button panel and the opponent's Yes
    // ends the frame; the race being to 1, the match too: the table's chat has the
    // concession's, the frame's and the match's lines for all three, and the score panel's
    // frames change.
    VelkinClient* conceder = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (conceder = Striker(kShots + 1, seated)) != nullptr; }, test::kPatience * 2))
        << "no turn after the last shot\n" << test::ReadBytes(server_.Folder() / "transcript.txt");
    VelkinClient& winner = conceder == &alice ? bob : alice;
    const std::vector<std::vector<uint32_t>> unplayed = {alice.Screen(), bob.Screen()};
    const std::vector<uint32_t> closed = conceder->Screen();
    const ui::Rect concede = velkinscreens::OnScreen({float(kConcede.first - 35), float(kConcede.second - 10),
                                                      float(kConcede.first + 35), float(kConcede.second + 10)});
    EXPECT_TRUE(test::WaitUntil([&] {
        conceder->Cursor().ClickAt(kButtonsTab);
        return test::WaitUntil([&] { return Differing(closed, conceder->Screen(), concede) > 400; }, std::chrono::seconds(10));
    })) << conceder->Name() << ": the button panel does not open";
    ASSERT_TRUE(test::WaitUntil([&] {
        conceder->Cursor().ClickAt(kConcede);
        return test::WaitUntil([&] { return server_.Logged(conceder->Name() + " concedes at table 0"); }, std::chrono::seconds(10));
    })) << conceder->Name() << " did not concede\n" << server_.Log() << "\n" << conceder->GameLog();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return winner.GameLog().find("* in: 'RerackRequestMessage' message received") != std::string::npos; }))
        << winner.GameLog();
    EXPECT_TRUE(test::WaitUntil([&] {
        winner.Cursor().ClickAt(screens_.concedeYes);
        return test::WaitUntil([&] { return server_.Logged("frame ends at table 0/0 (a concession)"); }, std::chrono::seconds(10));
    })) << server_.Log() << "\n" << winner.GameLog();
    EXPECT_TRUE(server_.Logged("the match is over")) << server_.Log();
    for (VelkinClient* client : {&alice, &bob, &carol})
        EXPECT_TRUE(test::WaitUntil([&] {
            const std::string log = client->GameLog();
            return log.find("ansitext: UI.Game.SystemChatMessages.FrameConceded") != std::string::npos &&
                   log.find("ansitext: UI.Game.SystemChatMessages.FrameWon") != std::string::npos &&
                   log.find("ansitext: UI.Game.SystemChatMessages.MatchWon") != std::string::npos;
        })) << client->Name() << ": no line of the match's end\n" << client->GameLog();
    for (size_t i = 0; i < seated.size(); ++i)
        EXPECT_TRUE(test::WaitUntil([&] { return Differing(unplayed[i], seated[i]->Screen(), kFramesLabel) > 10; }))
            << seated[i]->Name() << ": the score panel's frames stay";
    for (VelkinClient* client : {&alice, &bob, &carol})
        EXPECT_TRUE(test::WaitUntil([&] {
            const std::string log = client->GameLog();
            return log.find("* in: 'FrameEndMessage' message received") != std::string::npos &&
                   log.find("* in: 'FramesCountMessage' message received") != std::string::npos &&
                   log.find("substate: 12") != std::string::npos;
        })) << client->Name() << ": the frame did not end\n" << client->GameLog();

    // A line said at the table, in the chat panel the tab opens, reaches all three and
    // shows in the sayer's history.
    const std::string line = "ansitext: alice: well played";
    const std::vector<uint32_t> unopened = alice.Screen();
    alice.Cursor().ClickAt(kChatTab);
    EXPECT_TRUE(test::WaitUntil([&] { return Differing(unopened, alice.Screen(), kChatHistory) > 200; }))
        << "the table's chat does not open";
    const std::vector<uint32_t> opened = alice.Screen();
    alice.Cursor().ClickAt(kChatEntry);
    alice.Type("well played");
    alice.Keys("Return");
    for (VelkinClient* client : {&alice, &bob, &carol})
        EXPECT_TRUE(test::WaitUntil([&] { return client->GameLog().find(line) != std::string::npos; }))
            << client->Name() << " did not hear alice at the table\n" << client->GameLog();
    EXPECT_TRUE(test::WaitUntil([&] { return Differing(opened, alice.Screen(), kChatHistory) > 20; }))
        << "alice's line does not show in the table's chat";

    // alice's log pack holds the machine's processes, the game's dump with the table's
    // settings and the game state's block, the run log and the game log.
    const fs::path pack = WriteLogPack(alice);
    ASSERT_FALSE(pack.empty()) << "no log pack\n" << alice.GameLog();
    EXPECT_TRUE(fs::exists(pack / "processes.dmp"));
    EXPECT_TRUE(fs::exists(pack / "snooker.log"));
    const std::string dump = velkintest::ReadUtf16File(pack / "game.dmp");
    EXPECT_NE(dump.find("GameInfo"), std::string::npos) << dump;
    EXPECT_NE(dump.find("GameState"), std::string::npos) << dump;
    size_t runLogs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(pack))
        runLogs += entry.path().filename() != "processes.dmp" && entry.path().filename() != "game.dmp" &&
                   entry.path().filename() != "snooker.log";
    EXPECT_EQ(runLogs, 1u) << "no run log in " << pack;

    // Everybody leaves the table for the club, the club for the lobby and the login screen,
    // and quits there through the exit question.
    for (VelkinClient* client : {&carol, &bob, &alice}) {
        ASSERT_TRUE(LeaveTheTable(*client)) << client->Name() << "\n" << client->GameLog();
        LeaveTheClub(*client);
        EXPECT_EQ(QuitAtTheLogin(*client), 0) << client->Name();
    }
    for (VelkinClient* client : {&alice, &bob, &carol}) {
        ExpectTheServersOrder(*client);
        ExpectCleanFiles(*client);
    }
    // The referee logs hold the turn cycle's commands: the players' own turns and watching,
    // the shots replayed from the server's data, its positions after each.
    for (VelkinClient* client : {&alice, &bob, &carol}) {
        const std::string log = velkintest::ReadUtf16File(client->WorkFolder() / "clientRefferyLog.txt");
        for (const char* line : {"SetBallsPositions", "SetWatchMode", "SetShotData", "SetPlayShotMode"})
            EXPECT_NE(log.find(line), std::string::npos) << client->Name() << ": no " << line << "\n" << log;
        if (client != &carol)
            EXPECT_NE(log.find("SetShotMode"), std::string::npos) << client->Name() << "\n" << log;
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

// A player whose process stops mid-frame answers the server no more: the server drops it,
// and its opponent is told the player left, sees the seat free and the frame ended. Let go
// again, the stopped client finds its connection gone and is back at the login screen.
TEST_F(VelkinEndToEnd, AStoppedClientIsDroppedAndItsOpponentSeesItsSeatFree)
{
    VelkinClient& alice = Client(kAlice);
    VelkinClient& bob = Client(kBob);
    ASSERT_GT(screens_.send.first, 0) << "the shipped club screens were not read";
    for (VelkinClient* client : {&alice, &bob})
        ASSERT_TRUE(client->Start());
    ASSERT_TRUE(LogIn(alice, kAlice));
    ASSERT_TRUE(LogIn(bob, kBob));
    for (VelkinClient* client : {&alice, &bob})
        ASSERT_TRUE(EnterTheClub(*client));
    ASSERT_NO_FATAL_FAILURE(SitDownToAFrame(alice, bob));
    // The score panel names bob once the frame started (the rest of the table moves: the
    // clock counts, the pointer over the cue ball turns).
    std::vector<uint32_t> before;
    ASSERT_TRUE(test::WaitUntil([&] {
        before = alice.Screen();
        return alice.GameLog().find("substate: 8") != std::string::npos;
    }));

    bob.Signal(SIGSTOP);
    EXPECT_TRUE(test::WaitUntil([&] { return server_.Logged("bob: the link is gone"); }, test::kPatience * 2))
        << server_.Log();
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::string log = alice.GameLog();
        const size_t removed = log.find("* in: 'GameRemovePlayerMessage' message received");
        return removed != std::string::npos && log.find("    player: bob", removed) != std::string::npos &&
               log.find("* in: 'FrameEndMessage' message received", removed) != std::string::npos;
    })) << alice.GameLog();
    EXPECT_TRUE(server_.Logged("frame ends at table 0/0 (a player left)")) << server_.Log();
    EXPECT_TRUE(test::WaitUntil([&] { return Differing(before, alice.Screen(), kOpponentName) > 20; }))
        << "bob's name stays in alice's score panel";

    bob.Signal(SIGCONT);
    EXPECT_TRUE(test::WaitUntil([&] { return bob.GameLog().find("program state changed to 1") != std::string::npos; },
                                test::kPatience * 2))
        << bob.GameLog();
    for (VelkinClient* client : {&alice, &bob}) {
        EXPECT_EQ(client->Terminate(), 0) << client->Name();
        ExpectCleanFiles(*client);
    }
}

} // namespace velkine2e
