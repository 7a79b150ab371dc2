#pragma once
#include "tests/support/ChildProcess.h"
// The layout host as a person sees and works it: started under Xvfb in a data root of its
// own, moved and clicked by xdotool, its frames compared with small committed pictures.
// A picture is made anew on purpose with VK_WRITE_REFERENCE_FRAMES=1.
#include "tests/support/GfxFrames.h"
#include "tests/support/LayoutHostClient.h"
#include "tests/support/PngPictures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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
    // The focus holder once it settles on the name, or what it was last.
    std::string FocusBecomes(const std::string& name)
    {
        std::string seen;
        for (int attempt = 0; attempt < 40; ++attempt) {
            host.Send("focus");
            seen = host.WaitFor("focus ");
            if (seen == "focus " + name)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return seen.empty() ? seen : seen.substr(6);
    }
    // Pixels of the window, which sits at the screen's corner: twice the virtual units.
    void MouseTo(int vx, int vy) { Shell("xdotool mousemove --sync " + std::to_string(vx / 2) + " " + std::to_string(vy / 2)); }
    std::string Shot(const std::string& name)
    {
        const std::string file = folder.Native(name);
        host.Send("shot " + file);
        EXPECT_EQ(host.WaitFor("shot "), "shot " + file);
        return file;
    }
    bool SawEvent(const std::string& event)
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            for (const std::string& e : host.TakeEvents())
                if (e == event)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    test::TempFolder folder;
    test::LayoutHostClient host;
    std::string window;
};

} // namespace test
