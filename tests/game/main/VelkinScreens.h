#pragma once
// What the screen tests share: the fixture of a test's one velkin (and the local game
// server), the middles of a layout's controls, a click as a hand gives it and the whole
// screen once it holds still.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xSmartPtr.h"
#include "platform/os/pfFiles.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PngPictures.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"
#include "ui/uiLayout.h"
#include "ui/uiRect.h"
#include "ui/uiWindow.h"

#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velkinscreens {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 960, kScreenHeight = 720;

// The game server program with the accounts given ("name,password,type" lines; ann alone
// unless told) and the clubs "Bar" and "Hall", logging to its folder.
class GameServer : public test::LoopbackPeer {
public:
    explicit GameServer(const std::string& accounts = "ann,annpass7,4\n")
    {
        std::ofstream(folder_.Native("accounts.txt")) << "# name,password,type\n" << accounts;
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

// The rectangle of each control the finder picks from the shipped layout, in the game's
// 640 by 480 points, as the layout puts it on the screen; empty for a control the layout
// does not hold, and none when the layout does not load.
template <typename Key, typename Find>
std::vector<ui::Rect> LaidOut(const fs::path& install, const char16_t* layout, const std::vector<Key>& keys, Find find)
{
    const fs::path before = fs::current_path();
    pf::SetCurrentFolder(install.string());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    std::vector<ui::Rect> rects;
    {
        x::H<ui::Window> root = ui::LoadLayout(layout);
        if (root) {
            ui::EventList ignored;
            root->Update(ignored);
            for (const Key& key : keys) {
                ui::Window* control = find(root.GetPtr(), key);
                rects.push_back(control ? control->GetScreenRect() : ui::Rect{});
            }
        }
    }
    x::g_PackManager = nullptr;
    pf::SetCurrentFolder(before.string());
    return rects;
}

// The first window of the tree (its root too) with the name, or null.
inline ui::Window* Named(ui::Window* window, const std::u16string& name)
{
    if (!window || window->name == name)
        return window;
    for (int32_t i = 0; i < window->GetChildCount(); ++i)
        if (ui::Window* found = Named(window->GetChild(i), name))
            return found;
    return nullptr;
}

// The rectangles of the controls with the ids, or the names, in the game's points.
inline std::vector<ui::Rect> Rects(const fs::path& install, const char16_t* layout, const std::vector<int32_t>& ids)
{
    return LaidOut(install, layout, ids, [](ui::Window* root, int32_t id) { return root->FindChild(id); });
}
inline std::vector<ui::Rect> Rects(const fs::path& install, const char16_t* layout,
                                   const std::vector<std::u16string>& names)
{
    return LaidOut(install, layout, names, [](ui::Window* root, const std::u16string& name) { return Named(root, name); });
}

inline std::pair<int, int> Middle(const ui::Rect& r) { return {int((r.left + r.right) / 2), int((r.top + r.bottom) / 2)}; }

// The middle of each control, in the game's points.
inline std::vector<std::pair<int, int>> Middles(const fs::path& install, const char16_t* layout,
                                                const std::vector<int32_t>& ids)
{
    std::vector<std::pair<int, int>> middles;
    for (const ui::Rect& r : Rects(install, layout, ids))
        middles.push_back(Middle(r));
    return middles;
}
inline std::vector<std::pair<int, int>> Middles(const fs::path& install, const char16_t* layout,
                                                const std::vector<std::u16string>& names)
{
    std::vector<std::pair<int, int>> middles;
    for (const ui::Rect& r : Rects(install, layout, names))
        middles.push_back(Middle(r));
    return middles;
}

// The bar's layout with the game's own classes read as plain windows, which is all a
// look at its places needs: written beside it, its name handed back.
inline const char16_t* PlainBarLayout(const fs::path& install)
{
    std::ifstream in(install / "ui" / "menu" / "MenuClub_Bar.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string layout = text.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"ClubSubState_Bar", "GfxImage"},
                                   std::pair<std::string, std::string>{"WndChat", "Window"}})
        for (size_t at = layout.find(from); at != std::string::npos; at = layout.find(from, at + to.size()))
            layout.replace(at, from.size(), to);
    std::ofstream(install / "ui" / "menu" / "PlainBar.xml", std::ios::binary) << layout;
    return u"ui\\menu\\PlainBar.xml";
}

// A rectangle in the game's points as the screen's pixels show it.
inline ui::Rect OnScreen(const ui::Rect& r)
{
    const float s = float(kScreenWidth) / 640;
    return {r.left * s, r.top * s, r.right * s, r.bottom * s};
}

// Two of velkin's frames (a `velkintest::VelkinClient` on the test's environment has
// VK_FRAME_COUNT set): what was sent before is then read in a frame of its own.
inline void AFrameLater() { velkintest::FramesLater(2); }
// Whether the test's environment names a frame counter.
inline bool FramesCounted()
{
    const char* frames = std::getenv("VK_FRAME_COUNT");
    return frames && *frames;
}

// The cursor taken home to the top left, then a frame later out to the point: a frame
// clips all the motion it reads at once.
inline void PointAt(std::pair<int, int> point)
{
    velkintest::MovePointer(-kScreenWidth, -kScreenHeight);
    AFrameLater();
    velkintest::MovePointer(point.first, point.second);
    AFrameLater();
}

// A click as a hand gives it, of the button (1 left, 3 right) over the point, held across
// frames.
inline void ClickAt(std::pair<int, int> point, int button = 1)
{
    PointAt(point);
    velkintest::CommandOutput("xdotool mousedown " + std::to_string(button));
    AFrameLater();
    velkintest::CommandOutput("xdotool mouseup " + std::to_string(button));
    AFrameLater();
}

// The caret blinks in a focused edit field: so many pixels may change on a still screen.
constexpr int kCaretPixels = 120;

// The pixels of the rectangle (in screen pixels) blacked out: a part of the screen that
// changes by itself, as a clock.
inline void Blank(std::vector<uint32_t>& screen, const ui::Rect& rect)
{
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return;
    for (int y = std::max(0, int(rect.top)); y < std::min(kScreenHeight, int(rect.bottom)); ++y)
        for (int x = std::max(0, int(rect.left)); x < std::min(kScreenWidth, int(rect.right)); ++x)
            screen[size_t(y) * kScreenWidth + x] = 0;
}

// The whole screen once two reads a stillness span apart agree but for a caret; empty when it
// never holds. A part given to blank is left out of the reads.
inline std::vector<uint32_t> StillScreen(const std::string& display, const ui::Rect* blank = nullptr)
{
    std::vector<uint32_t> screen;
    const bool still = test::WaitUntil([&] {
        std::vector<uint32_t> first = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
        velkintest::StillnessSpan();
        screen = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
        if (screen.empty() || screen.size() != first.size())
            return false;
        if (blank) {
            Blank(first, *blank);
            Blank(screen, *blank);
        }
        int changed = 0;
        for (size_t i = 0; i < screen.size(); ++i)
            changed += screen[i] != first[i];
        return changed <= kCaretPixels;
    });
    return still ? screen : std::vector<uint32_t>{};
}

// xdotool's keys (names, blank-separated) and a text typed on the test's display, each key
// read by a frame of its own; false when the frames stopped.
inline bool Keys(const std::string& keys)
{
    return velkintest::PressKeys("", keys, [] { return velkintest::FramesLater(2); });
}
inline bool Type(const std::string& text)
{
    return velkintest::TypeText("", text, [] { return velkintest::FramesLater(2); });
}

// At the login screen: the kept name ("Visitor" on a first start) taken back from its
// end, then the account's name and password, each key read by a frame of its own, and
// Next. login holds the middles of the name, the password and Next.
inline void TypeLogin(const std::vector<std::pair<int, int>>& login, const std::string& name,
                      const std::string& password)
{
    ClickAt(login[0]);
    Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    Type(name);
    ClickAt(login[1]);
    Type(password);
    ClickAt(login[2]);
}

// The pixels of the rectangle (in screen pixels) that differ between two whole screens;
// -1 when either is not one.
inline int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const ui::Rect& rect)
{
    if (a.size() != b.size() || a.size() != size_t(kScreenWidth) * kScreenHeight)
        return -1;
    int n = 0;
    for (int y = std::max(0, int(rect.top)); y < int(rect.bottom) && y < kScreenHeight; ++y)
        for (int x = std::max(0, int(rect.left)); x < int(rect.right) && x < kScreenWidth; ++x)
            n += a[size_t(y) * kScreenWidth + x] != b[size_t(y) * kScreenWidth + x];
    return n;
}

// The same for a rectangle in the game's points.
inline int DifferingInPoints(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const ui::Rect& points)
{
    return Differing(a, b, OnScreen(points));
}

// The way online as a person takes it, written once: the test's one velkin pointed at
// the game server, the login typed at the login screen, the lobby, and its first club
// ("Bar"), each step heard by the server and seen on the screen. The places pressed are
// the shipped layouts' own.
class OnlineWalk {
    using Names = std::vector<std::u16string>;

public:
    OnlineWalk(velkintest::VelkinClient& run, const GameServer& server) : run_(run), server_(server)
    {
        fs::create_directories(run.Home().UserFolder());
        std::ofstream(run.Home().UserFolder() / "game.cfg", std::ios::binary)
            << "net:port = \"" << server.Port() << "\";\n";
        login_ = Middles(run.Install(), u"ui\\menu\\MenuLogin.xml", Names{u"login", u"password", u"next"});
        // The first row lies one row below the column headers, which are as high as a row.
        lobby_ = Middles(run.Install(), u"ui\\menu\\MenuLobby.xml", Names{u"hdrName", u"next", u"back"});
    }
    // The shipped layouts held every place.
    bool Ready() const
    {
        const auto placed = [](const std::vector<std::pair<int, int>>& places) {
            return std::all_of(places.begin(), places.end(), [](std::pair<int, int> p) { return p.first > 0; });
        };
        return login_.size() == 3 && lobby_.size() == 3 && placed(login_) && placed(lobby_);
    }
    std::pair<int, int> LobbyBack() const { return lobby_[2]; }

    // velkin started, online, until its login screen holds still (its first frames may not
    // read the pointer yet): its pid, or -1 with a test failure saying why.
    int Start()
    {
        const int pid = run_.Start({u"/debug", u"/__up2date__"});
        if (pid <= 0)
            return -1;
        if (!velkintest::LoginScreenComes(run_.Display())) {
            ADD_FAILURE() << "no login screen\n" << run_.GameLog();
            return -1;
        }
        if (StillScreen(run_.Display()).empty()) {
            ADD_FAILURE() << "the login screen does not hold still";
            return -1;
        }
        return pid;
    }

    // The login typed; once the server took the player into its lobby and the login screen
    // has gone, the lobby as it holds still. Empty with a test failure when not.
    std::vector<uint32_t> LogIn(const std::string& name, const std::string& password)
    {
        TypeLogin(login_, name, password);
        if (!test::WaitUntil([&] { return server_.Log().find(name + ": 0 -> 1") != std::string::npos; })) {
            ADD_FAILURE() << name << " did not log in\n" << server_.Log() << "\n" << run_.GameLog();
            return {};
        }
        if (!test::WaitUntil([&] { return !velkintest::LoginScreenShown(run_.Display()); })) {
            ADD_FAILURE() << "the login screen stayed";
            return {};
        }
        velkintest::MovePointer(kScreenWidth, kScreenHeight);
        std::vector<uint32_t> lobby = StillScreen(run_.Display());
        EXPECT_FALSE(lobby.empty()) << "the lobby does not hold still";
        return lobby;
    }

    // The lobby's first club and Next, from the lobby on the screen; true once the server
    // moved the player into the club for the `times`-th time and the lobby has gone from
    // the screen, the cursor parked beyond the bottom right.
    bool EnterTheFirstClub(const std::string& name, const std::vector<uint32_t>& lobby, int times = 1)
    {
        ClickAt({lobby_[0].first, lobby_[0].second + 32});
        ClickAt(lobby_[1]);
        const std::string moved = name + ": 1 -> 2";
        if (!test::WaitUntil([&] { return Count(server_.Log(), moved) >= size_t(times); })) {
            ADD_FAILURE() << name << " is not in the club\n" << server_.Log() << "\n" << run_.GameLog();
            return false;
        }
        velkintest::MovePointer(kScreenWidth, kScreenHeight);
        const ui::Rect whole{0, 0, float(kScreenWidth), float(kScreenHeight)};
        if (!test::WaitUntil([&] {
                return Differing(lobby, velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight),
                                 whole) > kScreenWidth * kScreenHeight / 4;
            })) {
            ADD_FAILURE() << "the lobby stayed";
            return false;
        }
        return true;
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }

private:
    velkintest::VelkinClient& run_;
    const GameServer& server_;
    std::vector<std::pair<int, int>> login_, lobby_;
};

// A screen test's one velkin on its own display and home, started as a person starts it;
// the frames the test looked at, the logs and the player's folders kept for a look when
// it fails (or VK_KEEP is set). A velkin still running at the end is killed.
class ScreenTest : public testing::Test {
protected:
    explicit ScreenTest(velkintest::Installed installed = velkintest::Installed::Whole)
        : run_(kScreenWidth, kScreenHeight, installed)
    {
    }
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(run_.Ready()) << run_.Error();
    }
    void TearDown() override
    {
        if (HasFailure() || std::getenv("VK_KEEP"))
            KeepForALook();
    }

    // velkin started with the arguments, its window focused: its pid, or -1 with a test
    // failure saying why.
    int Start(const std::vector<std::u16string>& arguments)
    {
        pid_ = run_.Start(arguments);
        return pid_;
    }
    // SIGTERM, then its exit code within half a minute.
    int Stop()
    {
        kill(pid_, SIGTERM);
        return velkintest::ExitCodeWithin(pid_, 30000);
    }

    // The whole screen now, kept under the name (if one is given) for a failure.
    std::vector<uint32_t> Look(const std::string& name = "")
    {
        std::vector<uint32_t> screen = velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight);
        if (!name.empty())
            Keep(name, screen);
        return screen;
    }
    // The screen once it holds still, the part given (in the game's points) blacked out;
    // kept under the name (what was there, when it never held still).
    std::vector<uint32_t> Still(const std::string& name, const ui::Rect* blank = nullptr)
    {
        const ui::Rect pixels = blank ? OnScreen(*blank) : ui::Rect{};
        std::vector<uint32_t> screen = StillScreen(run_.Display(), blank ? &pixels : nullptr);
        if (blank)
            Blank(screen, pixels);
        Keep(name, screen.empty() ? velkintest::ReadScreen(run_.Display(), 0, 0, kScreenWidth, kScreenHeight) : screen);
        return screen;
    }
    void Keep(const std::string& name, const std::vector<uint32_t>& screen)
    {
        for (auto& [kept, frame] : frames_)
            if (kept == name) {
                frame = screen;
                return;
            }
        frames_.emplace_back(name, screen);
    }
    // What a failing test's fixture keeps besides (the server's log).
    virtual void KeepAlso(const fs::path&) const {}

    velkintest::VelkinClient run_;
    int pid_ = -1;

private:
    void KeepForALook() const
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const fs::path kept = fs::temp_directory_path() /
                              ("velkin-" + std::string(test ? test->name() : "screen") + "-" + std::to_string(getpid()));
        std::error_code ignored;
        fs::remove_all(kept, ignored);
        run_.KeepIn(kept);
        KeepAlso(kept);
        for (const auto& [name, frame] : frames_)
            if (frame.size() == size_t(kScreenWidth) * kScreenHeight)
                test::WritePng((kept / (name + ".png")).string(), frame, kScreenWidth, kScreenHeight);
        std::printf("kept: %s\n", kept.c_str());
    }

    std::vector<std::pair<std::string, std::vector<uint32_t>>> frames_;
};

// The same against the local game server, where ann and bob have accounts, and the way
// online through it.
class OnlineScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server_.Running());
        ASSERT_TRUE(walk_.Ready());
    }
    void KeepAlso(const fs::path& kept) const override { std::ofstream(kept / "server.log") << server_.Log(); }

    // The server's log and the game's, for a failure's message.
    std::string Logs() const { return server_.Log() + "\n" + run_.GameLog(); }
    bool ServerSaid(const std::string& line) const { return ServerSaidTimes(line) > 0; }
    size_t ServerSaidTimes(const std::string& line) const { return OnlineWalk::Count(server_.Log(), line); }
    bool GameSaid(const std::string& line) const { return run_.GameLog().find(line) != std::string::npos; }

    GameServer server_{"ann,annpass7,4\nbob,bobpass7,4\n"};
    OnlineWalk walk_{run_, server_};
};

} // namespace velkinscreens
