// The window mouse selector in the real velkin: switched on by its console variable, it
// draws its arrow cursor where the mouse is, the cursor follows the mouse that xdotool
// moves, and a HUD button dragged with the mouse moves and keeps its place in its layout
// file.
#include "base/xException.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/KeyTyping.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinConsoleView.h"
#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinwindowselector {

constexpr int kScreenWidth = 960, kScreenHeight = 720;

// The arrow's light fill on the screen: its bounding box, or none.
struct ArrowSeen {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1, pixels = 0;
    bool Found() const
    {
        // The 16 by 16 units of the arrow are 24 pixels across in this window.
        return pixels > 20 && right - left < 26 && bottom - top < 26;
    }
};

ArrowSeen FindArrow(const std::string& display)
{
    const std::vector<uint32_t> screen = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
    ArrowSeen seen;
    if (screen.size() != size_t(kScreenWidth) * kScreenHeight)
        return seen;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // Light in every channel: the fill, softened at its rim by the scaling.
            const uint32_t p = screen[size_t(y) * kScreenWidth + size_t(x)];
            if ((p >> 16 & 0xFF) < 0xC0 || (p >> 8 & 0xFF) < 0xC0 || (p & 0xFF) < 0xC0)
                continue;
            seen.left = std::min(seen.left, x);
            seen.top = std::min(seen.top, y);
            seen.right = std::max(seen.right, x);
            seen.bottom = std::max(seen.bottom, y);
            ++seen.pixels;
        }
    return seen;
}

TEST(VelkinWindowSelector, TheSelectorsArrowFollowsTheMouse)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    // Over an empty screen, whose only light pixels are the selector's and the cursor's.
    velkintest::VelkinClient run{1024, 768, velkintest::Installed::WithAnEmptyScreen};
    ASSERT_TRUE(run.Ready()) << run.Error();
    // The selector is switched on at the table, past the login screen.
    std::ofstream(run.Install() / "autoexec.cfg", std::ios::binary)
        << "Bind(\"F10\", \"pressed\", \"misc:selectWindowMode = true;\");\n";
    const int pid = run.Start({u"/debug"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::PlayOffline(run.Display())) << "the login screen stays";
    velkintest::CommandOutput("xdotool mousemove --sync 300 300 2>/dev/null");

    // F10 again while the arrow is not seen: a key before the frame reads keys is lost.
    ArrowSeen first;
    ASSERT_TRUE(test::WaitUntil([&] {
        velkintest::CommandOutput("xdotool key F10");
        return (first = FindArrow(run.Display())).Found();
    }))
        << "no arrow: " << first.pixels << " light pixels";
    // Moved right until the arrow is seen further right on the same row.
    ArrowSeen moved;
    ASSERT_TRUE(test::WaitUntil([&] {
        velkintest::CommandOutput("xdotool mousemove_relative --sync 8 0 2>/dev/null");
        moved = FindArrow(run.Display());
        return moved.Found() && moved.left >= first.left + 12;
    })) << "the arrow stayed at " << first.left << ", " << first.top;
    EXPECT_NEAR(moved.top, first.top, 1) << "a move to the right keeps the row";

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

// The HUD's "Menu" button (id 13) where "scene\hud.xml" puts it, in the 640 by 480 units of
// the interface, and where the drag takes it; 1.5 pixels a unit in this window.
constexpr int kMenuButtonId = 13, kMenuLeft = 488, kMenuTop = 8, kMenuWidth = 112, kMenuHeight = 22;
constexpr int kDragX = -240, kDragY = 120;
constexpr float kPixelsPerUnit = 1.5f;
// The selector's frame is 2 units wide inside the window's edges; the button's inside,
// clear of it, is what is compared.
constexpr int kFrameInset = 5;

struct HudScreenRect {
    int left, top, width, height;
};

HudScreenRect MenuButtonAt(int leftUnits, int topUnits, int inset)
{
    const int left = int(leftUnits * kPixelsPerUnit), top = int(topUnits * kPixelsPerUnit);
    return {left + inset, top + inset, int(kMenuWidth * kPixelsPerUnit) - 2 * inset,
            int(kMenuHeight * kPixelsPerUnit) - 2 * inset};
}

std::vector<uint32_t> ReadHudRect(const std::string& display, const HudScreenRect& r)
{
    return velkintest::ReadScreen(display, r.left, r.top, r.width, r.height);
}

// Share of the pixels alike in both pictures within a small difference per channel (the
// scaled text's rim may round apart); 0 when the sizes differ.
double AlikeShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    size_t alike = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        bool close = true;
        for (int shift : {0, 8, 16})
            close = close && std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)) <= 24;
        alike += close;
    }
    return double(alike) / double(a.size());
}

// The button's picture: its light text on its plate, not a frame still being drawn.
bool LooksLikeMenuButton(const std::vector<uint32_t>& inside)
{
    int light = 0, dark = 0;
    for (uint32_t p : inside) {
        const int low = std::min({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
        light += low >= 0xC0;
        dark += low < 0x80;
    }
    return light >= 20 && dark >= int(inside.size() / 4);
}

// The selector's primary frame, (0.5, 1, 0, 0.7), along the middles of the rectangle's top,
// bottom and left bands; the cursors and the frame rate's text may cover a part of them.
bool FramedBySelector(const std::string& display, const HudScreenRect& outer)
{
    const auto framed = [](const std::vector<uint32_t>& band) {
        const auto coloured = std::count_if(band.begin(), band.end(), [](uint32_t p) {
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            return g >= 0xB0 && r >= g / 4 && r <= g * 7 / 8 && b <= g / 2;
        });
        return !band.empty() && size_t(coloured) * 4 >= band.size() * 3;
    };
    const int across = outer.width - 12, down = outer.height - 12;
    return framed(velkintest::ReadScreen(display, outer.left + 6, outer.top + 1, across, 1)) &&
           framed(velkintest::ReadScreen(display, outer.left + 6, outer.top + outer.height - 2, across, 1)) &&
           framed(velkintest::ReadScreen(display, outer.left + 1, outer.top + 6, 1, down));
}

// A layout file's text: UTF-16 after its byte-order mark as the program writes it, else
// UTF-8 as the build installs it.
std::string LayoutText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string raw = bytes.str();
    return raw.rfind("\xFF\xFE", 0) == 0 ? velkintest::ReadUtf16File(file) : raw;
}

// The position of the window of that id in a layout file: the offset of its "pos", read
// from the XML; false when the file, the window or its position is not there.
bool LayoutPosition(const std::filesystem::path& file, int id, float& x, float& y)
{
    const std::string text = LayoutText(file);
    if (text.empty())
        return false;
    x::xml::Document document;
    try {
        document.Parse(pf::Utf8ToUtf16(text));
    } catch (const x::Exception&) {
        return false;
    }
    const std::u16string wanted = pf::Utf8ToUtf16(std::to_string(id));
    std::vector<const x::xml::Tag*> pending{&document.root};
    while (!pending.empty()) {
        const x::xml::Tag* tag = pending.back();
        pending.pop_back();
        std::u16string value;
        if (tag->GetAttribute(u"id", value) && value == wanted) {
            for (const x::H<x::xml::Tag>& child : tag->children)
                if (child && child->name == u"pos")
                    for (const x::H<x::xml::Tag>& control : child->children)
                        if (control && control->GetAttribute(u"offset", value))
                            return std::sscanf(pf::Utf16ToUtf8(value).c_str(), " ( %f , %f )", &x, &y) == 2;
            return false;
        }
        for (const x::H<x::xml::Tag>& child : tag->children)
            if (child)
                pending.push_back(child.GetPtr());
    }
    return false;
}

// Two frames drawn after the call: the frame rate that "gfx:showFPS" writes at the top
// right (its rows above the HUD's buttons), measured anew after 0.7 s, changed twice. The
// second of them began after anything sent before the call had reached the program.
bool TwoFramesLater(const std::string& display)
{
    const auto column = [&] { return velkintest::ReadScreen(display, 660, 0, 300, 12); };
    std::vector<uint32_t> last = column();
    for (int frame = 0; frame < 2; ++frame)
        if (!test::WaitUntil([&] {
                std::vector<uint32_t> now = column();
                const bool changed = now != last;
                last = std::move(now);
                return changed;
            }))
            return false;
    return true;
}

// With the HUD's own layout file: "misc:selectWindowMode" typed in the console, the HUD's "Menu"
// button clicked (selected, framed) and then dragged with the left button held; the frames
// show it at the new place while it is dragged and after, and the HUD's layout file holds
// the new place once the run ended.
TEST(VelkinWindowSelector, ADraggedHudButtonMovesAndItsLayoutFileKeepsThePlace)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    velkintest::VelkinClient run{1024, 768, velkintest::Installed::WithoutTheTable};
    ASSERT_TRUE(run.Ready()) << run.Error();
    test::ScopedEnv dialog("VK_DIALOG_ANSWERS", "ok");
    const std::filesystem::path install = run.Install();
    const std::filesystem::path layout = install / "scene" / "hud.xml";
    float startX = 0, startY = 0;
    ASSERT_TRUE(LayoutPosition(layout, kMenuButtonId, startX, startY));
    ASSERT_EQ(startX, float(kMenuLeft));
    ASSERT_EQ(startY, float(kMenuTop));

    velkintest::ConsoleView view{run.Display(), velkintest::ReadConsoleFont()};
    ASSERT_TRUE(view.Valid()) << "the console font does not read";
    test::KeyTyping keys{run.Display(), [&](const std::string& text, size_t n) {
                             view.Grab();
                             return view.EditLineShows(text, n);
                         }};
    // The frame rate tells the frames apart (see TwoFramesLater).
    const int pid = run.Start({u"/debug", u"/debuginfo", u"gfx:showFPS = true;"});
    ASSERT_GT(pid, 0);
    struct EndRun {
        int pid;
        ~EndRun()
        {
            if (pid > 0)
                velkintest::ExitCodeWithin(pid, 0);
        }
    } endRun{pid};
    ASSERT_TRUE(velkintest::PlayOffline(run.Display())) << "the login screen stays";

    // The button as the HUD draws it, once two looks agree.
    const HudScreenRect home0 = MenuButtonAt(kMenuLeft, kMenuTop, kFrameInset);
    std::vector<uint32_t> plain, look;
    ASSERT_TRUE(test::WaitUntil([&] {
        look = ReadHudRect(run.Display(), home0);
        const bool same = LooksLikeMenuButton(look) && AlikeShare(look, plain) == 1;
        plain = look;
        return same;
    })) << "no Menu button at the top right";

    // The console word, then the console taken away until the button shows again.
    const std::string line = "misc:selectWindowMode = true;";
    ASSERT_TRUE(keys.PressUntil("grave", [&] {
        view.Grab();
        return view.EditLineShows("", 0);
    }, 3000)) << keys.Error();
    ASSERT_TRUE(keys.Type(line)) << keys.Error();
    ASSERT_TRUE(keys.PressUntil("Return", [&] {
        view.Grab();
        return view.Echoed(line);
    })) << "the line did not run";
    ASSERT_TRUE(keys.PressUntil("grave", [&] { return AlikeShare(ReadHudRect(run.Display(), home0), plain) > 0.95; },
                                3000))
        << "the console stays";

    // The cursor taken to the top left, where the mouse's motion is clipped, then, in a
    // later frame (a frame clips all the motion it reads at once), to the button's middle,
    // and clicked once a frame found the windows under it: the selector frames the button.
    const HudScreenRect outer = MenuButtonAt(kMenuLeft, kMenuTop, 0);
    velkintest::MovePointer(-700, -500);
    ASSERT_TRUE(TwoFramesLater(run.Display())) << "the frames stand still";
    velkintest::MovePointer(kMenuLeft + kMenuWidth / 2, kMenuTop + kMenuHeight / 2);
    ASSERT_TRUE(TwoFramesLater(run.Display()));
    velkintest::CommandOutput("xdotool click 1");
    ASSERT_TRUE(test::WaitUntil([&] { return FramedBySelector(run.Display(), outer); }))
        << "the selector never framed the button";

    // Pressed again on the selected button, and moved once a frame took the press: the
    // button's picture, with the cursors on it, the same at the new place while the button
    // is held.
    const HudScreenRect grabbed = MenuButtonAt(kMenuLeft, kMenuTop, kFrameInset);
    velkintest::CommandOutput("xdotool mousedown 1");
    ASSERT_TRUE(TwoFramesLater(run.Display()));
    const std::vector<uint32_t> held = ReadHudRect(run.Display(), grabbed);
    velkintest::MovePointer(kDragX, kDragY);
    const HudScreenRect moved = MenuButtonAt(kMenuLeft + kDragX, kMenuTop + kDragY, kFrameInset);
    EXPECT_TRUE(test::WaitUntil([&] { return AlikeShare(ReadHudRect(run.Display(), moved), held) > 0.9; }))
        << "the button did not follow the mouse: " << AlikeShare(ReadHudRect(run.Display(), moved), held);
    velkintest::CommandOutput("xdotool mouseup 1");
    ASSERT_TRUE(TwoFramesLater(run.Display()));

    // Left where it was dropped, with the mouse gone from it: its plain picture at the new
    // place, and none at the old one.
    velkintest::MovePointer(0, 200);
    EXPECT_TRUE(test::WaitUntil([&] { return AlikeShare(ReadHudRect(run.Display(), moved), plain) > 0.95; }))
        << AlikeShare(ReadHudRect(run.Display(), moved), plain);
    EXPECT_LT(AlikeShare(ReadHudRect(run.Display(), home0), plain), 0.5);

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
    endRun.pid = -1;
    float x = 0, y = 0;
    ASSERT_TRUE(LayoutPosition(layout, kMenuButtonId, x, y)) << LayoutText(layout).substr(0, 400);
    EXPECT_EQ(x, float(kMenuLeft + kDragX));
    EXPECT_EQ(y, float(kMenuTop + kDragY));
    // The window beside it stays where it was.
    ASSERT_TRUE(LayoutPosition(layout, 76, x, y));
    EXPECT_EQ(x, 608.0f);
    EXPECT_EQ(y, 8.0f);
}

} // namespace velkinwindowselector
