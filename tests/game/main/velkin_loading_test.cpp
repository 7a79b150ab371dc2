// velkin's loading screen as a person meets it at the first start: the start screen with
// its waiting text and the bar, read back from a private X server with llvmpipe and
// compared with its picture, then the login screen once the loading goes on.
#include "tests/support/PngPictures.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinloading {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 960, kScreenHeight = 720;
// The waiting text's label (170, 300, 300 by 24 in the layout's 640 by 480), with a margin:
// its dots move on with every frame, and the text, centred, with them.
constexpr int kLabelLeft = 250, kLabelTop = 445, kLabelRight = 710, kLabelBottom = 492;
// Glyph pixels of "Please wait" and more in the text's yellow (1, 0.9, 0.4).
constexpr int kLeastTextPixels = 150;
// The bar (170, 340, 300 by 16): how far it has filled depends on how many files the
// states load, so the picture leaves it out and the test looks at its two ends.
constexpr int kBarLeft = 255, kBarTop = 510, kBarRight = 705, kBarBottom = 534;

bool Yellow(uint32_t pixel)
{
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return r > 200 && g > 170 && b < 160;
}

// The frame as read but for the bar, the frame but for the label too, how many of the
// label's pixels are text, and whether the bar is filled at its ends.
struct Look {
    std::vector<uint32_t> frame, around;
    int textPixels = 0;
    bool filledAtLeft = false, filledAtRight = false;
};

Look LookAtScreen(const std::string& display)
{
    Look look;
    look.frame = velkintest::ReadScreen(display, 0, 0, kScreenWidth, kScreenHeight);
    if (look.frame.size() != size_t(kScreenWidth) * kScreenHeight)
        return {};
    const int barMiddle = (kBarTop + kBarBottom) / 2;
    // The filled part is gold (about 189, 149, 40), the rest a dark blue.
    const auto gold = [](uint32_t pixel) { return (pixel >> 16 & 0xFF) > 150 && (pixel & 0xFF) < 100; };
    look.filledAtLeft = gold(look.frame[size_t(barMiddle) * kScreenWidth + kBarLeft + 4]);
    look.filledAtRight = gold(look.frame[size_t(barMiddle) * kScreenWidth + kBarRight - 4]);
    for (int y = kBarTop; y < kBarBottom; ++y)
        for (int x = kBarLeft; x < kBarRight; ++x)
            look.frame[size_t(y) * kScreenWidth + x] = 0;
    look.around = look.frame;
    for (int y = kLabelTop; y < kLabelBottom; ++y)
        for (int x = kLabelLeft; x < kLabelRight; ++x) {
            uint32_t& pixel = look.around[size_t(y) * kScreenWidth + x];
            look.textPixels += Yellow(pixel);
            pixel = 0;
        }
    return look;
}

TEST(VelkinLoading, TheLoadingScreenShowsUntilTheStatesAreLoadedThenTheLogin)
{
    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    // The loading screen stays while this file exists.
    const fs::path hold = fs::path(run.Home().Native()) / "hold-loading";
    std::ofstream(hold).put('1');
    test::ScopedEnv holding("VK_TEST_HOLD_LOADING", hold.string());
    const int pid = run.Start({u"/debug"});
    ASSERT_GT(pid, 0);

    // The screen once two looks a moment apart agree but for the waiting text, which is
    // there; then, as its dots come round again, the frame of the picture.
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string picture = std::string(source) + "/tests/game/main/frames/loading_screen.png";
    Look look;
    EXPECT_TRUE(test::WaitUntil([&] {
        const Look first = LookAtScreen(run.Display());
        // The loading screen is drawn before the main loop counts a frame: the looks stand
        // a moment apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        look = LookAtScreen(run.Display());
        return !look.frame.empty() && look.around == first.around && look.textPixels >= kLeastTextPixels;
    }, test::kPatience * 3)) << "no steady loading screen with its waiting text";
    EXPECT_GE(look.textPixels, kLeastTextPixels);
    EXPECT_TRUE(test::WaitUntil([&] {
        look = LookAtScreen(run.Display());
        return !look.frame.empty() && test::MatchesReferencePicture(picture, look.frame, kScreenWidth, kScreenHeight, 8);
    }));
    EXPECT_TRUE(test::MatchesReferencePicture(picture, look.frame, kScreenWidth, kScreenHeight, 8));
    EXPECT_TRUE(look.filledAtLeft && !look.filledAtRight) << "the bar is not part way: filled at the left " << look.filledAtLeft << ", at the right " << look.filledAtRight;

    // Let go, the loading ends in the login screen (on the start screen's colour).
    fs::remove(hold);
    EXPECT_TRUE(test::WaitUntil([&] {
        const Look now = LookAtScreen(run.Display());
        return !now.frame.empty() && now.around != look.around && velkintest::LoginScreenShown(run.Display());
    })) << "the loading screen stayed";
    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkinloading
