#pragma once
#include "tests/support/ChildProcess.h"
// The layout host as a person sees and works it: started under Xvfb in a data root of its
// own, moved and clicked by xdotool, its frames compared with small committed pictures.
// A picture is made anew on purpose with VK_WRITE_REFERENCE_FRAMES=1.
#include "tests/support/GfxFrames.h"
#include "tests/support/KeyTyping.h"
#include "tests/support/LayoutHostClient.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace test {

namespace fs = std::filesystem;

inline std::string Shell(const std::string& command) { return CommandOutput(command); }

inline fs::path Source(const char* part) { return fs::path(std::getenv("VK_SOURCE_DIR")) / part; }

// The shot against its committed picture: each channel within 8, at most a few pixels
// off (llvmpipe is exact; the allowance is for a font's edges).
inline ::testing::AssertionResult MatchesPicture(const std::string& shot, const std::string& name)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> got = ReadPng(shot, width, height);
    if (got.empty())
        return ::testing::AssertionFailure() << "no shot in " << shot;
    constexpr int kAllowedPixels = 12;
    return MatchesReferencePicture((Source("tests/ui/frames") / name).string(), got, width, height, 8, kAllowedPixels);
}

inline uint32_t PixelAt(const std::string& file, int x, int y)
{
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = ReadPng(file, w, h);
    return x < w && y < h ? pixels[size_t(y * w + x)] : 0xDEAD;
}

// The host's option that picks the font Open copies in when asked to.
inline std::string FontOption() { return "/font=fonts\\" + fs::path(VK_UI_FONT).filename().string(); }

class LayoutHostFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        std::string error;
        if (!test::StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        unsetenv("SDL_VIDEODRIVER");
    }
    // The host in a data root of its own: the tests' layouts and, when asked, the font.
    void Open(const std::vector<std::string>& args, bool withFont = false)
    {
        folder.MakeFolder("data");   // kept when the test filled it first
        for (const auto& entry : fs::directory_iterator(Source("tests/ui/layouts")))
            fs::copy_file(entry.path(), fs::path(folder.Native("data")) / entry.path().filename());
        if (withFont) {
            folder.MakeFolder("data/fonts");
            for (const char* part : {".xml", ".fff", ".png"})
                fs::copy_file(fs::path(VK_UI_FONT).replace_extension(part),
                              fs::path(folder.Native("data/fonts")) / fs::path(VK_UI_FONT).filename().replace_extension(part));
        }
        ASSERT_TRUE(host.Start(VK_LAYOUT_HOST, args, folder.Native("data")));
        ASSERT_FALSE(host.WaitFor("ready", std::chrono::seconds(60)).empty()) << "the host did not start";
        window = Shell("timeout 20 xdotool search --sync --onlyvisible --name '^LayoutHost$' 2>/dev/null | head -1");
        ASSERT_FALSE(window.empty());
        Shell("xdotool windowmove --sync " + window + " 0 0 windowfocus --sync " + window + " 2>/dev/null");
    }
    // Returns once the host has taken everything done to it so far (keys, clicks, the
    // pointer, commands) and drawn what came of it.
    void Settle()
    {
        host.Send("sync");
        EXPECT_EQ(host.WaitFor("sync", kPatience), "sync") << "the host drew no frame within the patience";
    }
    // The answer once it reads `want`, or what it read last when the patience ran out.
    std::string AnswerBecomes(const std::function<std::string()>& ask, const std::string& want)
    {
        std::string seen;
        WaitUntil([&] { return (seen = ask()) == want; });
        return seen;
    }
    // The answer to a command that the host answers with a line of the same word.
    std::string Ask(const std::string& command)
    {
        host.Send(command);
        return host.WaitFor(command + " ");
    }
    // A window's property as the host reads it ("?" when there is none).
    std::string Get(int id, const std::string& property)
    {
        host.Send("get " + std::to_string(id) + " " + property);
        const std::string line = host.WaitFor("value ");
        return line.empty() ? line : line.substr(6);
    }
    std::string GetBecomes(int id, const std::string& property, const std::string& want)
    {
        return AnswerBecomes([&] { return Get(id, property); }, want);
    }
    // The focus holder once it settles on the name, or what it was last.
    std::string FocusBecomes(const std::string& name)
    {
        const std::string seen = AnswerBecomes([&] { return Ask("focus"); }, "focus " + name);
        return seen.size() > 6 ? seen.substr(6) : std::string();
    }
    // Pixels of the window, which sits at the screen's corner: twice the virtual units.
    // xdotool's --sync waits for the pointer to move, so a move to where it is is none.
    void MouseTo(int vx, int vy)
    {
        const std::string at = "X=" + std::to_string(vx / 2) + "\nY=" + std::to_string(vy / 2) + "\n";
        if (Shell("xdotool getmouselocation --shell").rfind(at, 0) != 0)
            Shell("xdotool mousemove --sync " + std::to_string(vx / 2) + " " + std::to_string(vy / 2));
    }
    // A click as a person makes it: the pointer comes to rest over the place first.
    void ClickAt(int vx, int vy, int button = 1)
    {
        MouseTo(vx, vy);
        Settle();
        Shell("xdotool click " + std::to_string(button));
    }
    // The left button pressed at one place, the pointer moved to another while it is held,
    // and released there; each step taken by the host before the next.
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        MouseTo(fromX, fromY);
        Settle();
        Shell("xdotool mousedown 1");
        Settle();
        MouseTo(toX, toY);
        Settle();
        Shell("xdotool mouseup 1");
    }
    // A key with a modifier (xdotool's names: "shift", "ctrl"): the windows read the
    // modifier as the frame finds it, so it goes up only after the key was taken.
    void Chord(const std::string& modifier, const std::string& key)
    {
        Shell("xdotool keydown " + modifier + " key " + key);
        Settle();
        Shell("xdotool keyup " + modifier);
    }
    // Text typed into a window key by key, each key waited for until the window's "string"
    // shows it: the windows take the keys of one frame in their own order.
    ::testing::AssertionResult TypeInto(int id, const std::string& text)
    {
        const std::string before = Get(id, "string");
        KeyTyping keys(std::getenv("DISPLAY"), [&](const std::string& typed, size_t n) {
            return Get(id, "string") == before + typed.substr(0, n);
        });
        if (keys.Type(text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << keys.Error() << "; the window shows \"" << Get(id, "string") << "\"";
    }
    std::string Shot(const std::string& name)
    {
        const std::string file = folder.Native(name);
        host.Send("shot " + file);
        EXPECT_EQ(host.WaitFor("shot "), "shot " + file);
        return file;
    }
    // Whether the event line comes within the patience; the lines before it are dropped
    // (and named when it does not come).
    ::testing::AssertionResult SawEvent(const std::string& event)
    {
        std::string others;
        if (WaitUntil([&] {
                for (const std::string& e : host.TakeEvents()) {
                    if (e == event)
                        return true;
                    if (e.rfind("event 9 ", 0) != 0)   // the mouse-over of every frame
                        others += "\n  " + e;
                }
                return false;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << event << "\"; other events:" << others;
    }

    test::TempFolder folder;
    test::LayoutHostClient host;
    std::string window;
};

} // namespace test
