#pragma once
// What the screen tests against the local game server share: the server program with one
// account and the clubs given, the middles of a layout's controls, a click as a hand gives
// it and the whole screen once it holds still.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xSmartPtr.h"
#include "platform/os/pfFiles.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/WaitUntil.h"
#include "ui/uiLayout.h"
#include "ui/uiRect.h"
#include "ui/uiWindow.h"

#include "tests/game/main/VelkinRun.h"

#include <algorithm>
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

// The rectangle of each control, in the game's 640 by 480 points, as the shipped layout
// puts it on the screen; empty for a control the layout does not hold.
inline std::vector<ui::Rect> Rects(const fs::path& install, const char16_t* layout, const std::vector<int32_t>& ids)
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
            for (int32_t id : ids) {
                ui::Window* control = root->FindChild(id);
                rects.push_back(control ? control->GetScreenRect() : ui::Rect{});
            }
        }
    }
    x::g_PackManager = nullptr;
    pf::SetCurrentFolder(before.string());
    return rects;
}

// The middle of each control, in the game's points.
inline std::vector<std::pair<int, int>> Middles(const fs::path& install, const char16_t* layout,
                                                const std::vector<int32_t>& ids)
{
    std::vector<std::pair<int, int>> middles;
    for (const ui::Rect& r : Rects(install, layout, ids))
        middles.emplace_back(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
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

// Two of velkin's frames where the test counts them (a `velkintest::ScreenRun` has
// VK_FRAME_COUNT set), else the time a frame takes on a loaded machine: what was sent
// before is then read in a frame of its own.
inline bool FramesCounted()
{
    const char* frames = std::getenv("VK_FRAME_COUNT");
    return frames && *frames;
}
inline void AFrameLater()
{
    if (FramesCounted())
        velkintest::WaitFramesCounted(std::getenv("VK_FRAME_COUNT"), 2);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

// A click as a hand gives it, of the button (1 left, 3 right) over the point; held across
// frames where they are counted.
inline void ClickAt(std::pair<int, int> point, int button = 1)
{
    PointAt(point);
    if (FramesCounted()) {
        velkintest::CommandOutput("xdotool mousedown " + std::to_string(button));
        AFrameLater();
        velkintest::CommandOutput("xdotool mouseup " + std::to_string(button));
    } else {
        velkintest::CommandOutput("xdotool click " + std::to_string(button));
    }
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

// The whole screen once two reads half a second apart agree but for a caret; empty when it
// never holds. A part given to blank is left out of the reads.
inline std::vector<uint32_t> StillScreen(const std::string& display, const ui::Rect* blank = nullptr)
{
    std::vector<uint32_t> screen;
    const bool still = test::WaitUntil([&] {
        std::vector<uint32_t> first = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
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

// At the login screen: the kept name ("Visitor" on a first start) taken back from its
// end, then the account's name and password, a frame between two keys on a busy machine
// too, and Next. login holds the middles of the name, the password and Next.
inline void TypeLogin(const std::vector<std::pair<int, int>>& login, const std::string& name,
                      const std::string& password)
{
    ClickAt(login[0]);
    velkintest::CommandOutput("xdotool key --delay 700 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                              "BackSpace");
    velkintest::CommandOutput("xdotool type --delay 700 " + name);
    ClickAt(login[1]);
    velkintest::CommandOutput("xdotool type --delay 700 " + password);
    ClickAt(login[2]);
}

} // namespace velkinscreens
