#pragma once
// The layout host as a person sees and works it: started under Xvfb in a data root of its
// own, moved and clicked by xdotool, its frames compared with small committed pictures.
// A picture is made anew on purpose with VK_REGENERATE_FRAMES=1.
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

inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

inline fs::path Source(const char* part) { return fs::path(std::getenv("VK_SOURCE_DIR")) / part; }

// The shot against its committed picture: each channel within 8, at most a few pixels
// off (llvmpipe is exact; the allowance is for a font's edges).
inline ::testing::AssertionResult MatchesPicture(const std::string& shot, const std::string& name)
{
    const fs::path reference = Source("tests/ui/frames") / name;
    if (const char* again = std::getenv("VK_REGENERATE_FRAMES"); again && std::string(again) == "1") {
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess() << "regenerated";
    }
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<uint32_t> got = ReadPng(shot, w1, h1), want = ReadPng(reference.string(), w2, h2);
    if (got.empty() || want.empty() || w1 != w2 || h1 != h2)
        return ::testing::AssertionFailure() << "sizes " << w1 << "x" << h1 << " and " << w2 << "x" << h2;
    int off = 0;
    for (size_t i = 0; i < got.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((got[i] >> shift) & 0xFF) - int((want[i] >> shift) & 0xFF)) > 8) {
                ++off;
                break;
            }
    constexpr int kAllowedPixels = 12;
    if (off > kAllowedPixels)
        return ::testing::AssertionFailure() << off << " pixels differ from " << reference;
    return ::testing::AssertionSuccess();
}

inline uint32_t PixelAt(const std::string& file, int x, int y)
{
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = ReadPng(file, w, h);
    return x < w && y < h ? pixels[size_t(y * w + x)] : 0xDEAD;
}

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
