// Leaving velkin as a person leaves it: Escape at the login screen asks whether to quit,
// a click on Yes ends the program with 0.
#include "tests/support/PngPictures.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/uiRect.h"

#include "tests/game/main/VelkinClient.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinexit {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 960, kScreenHeight = 720;
constexpr float kScale = 960.0f / 640;   // the game's points to the screen's pixels
// The login screen's panel, as the login test compares it; the caret blinks in it.
constexpr int kPanelLeft = 150, kPanelTop = 100, kPanelWidth = 660, kPanelHeight = 480;
constexpr int kCaretPixels = 120;
// A channel further off than llvmpipe's rounding: another picture there.
constexpr int kChannelSlack = 24;

// How many pixels of the rectangle (in the game's points) differ from the login picture.
int ChangedFromLogin(const std::string& display, const std::string& picture, const ui::Rect& rect)
{
    const std::vector<uint32_t> panel =
        velkintest::ReadScreen(display, kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    const std::vector<uint32_t> login = test::ReadPngOfSize(picture, kPanelWidth, kPanelHeight);
    if (panel.empty() || login.size() != panel.size())
        return -1;
    const auto apart = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > kChannelSlack)
                return true;
        return false;
    };
    int changed = 0;
    for (int y = int(rect.top * kScale); y < int(rect.bottom * kScale); ++y)
        for (int x = int(rect.left * kScale); x < int(rect.right * kScale); ++x) {
            const int px = x - kPanelLeft, py = y - kPanelTop;
            if (px < 0 || py < 0 || px >= kPanelWidth || py >= kPanelHeight)
                continue;
            const size_t at = size_t(py) * kPanelWidth + size_t(px);
            changed += apart(panel[at], login[at]);
        }
    return changed;
}

TEST(VelkinExit, EscapeAtTheLoginAndYesEndTheProgramWithZero)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    const velkintest::ShownBox question = velkintest::ShownQuestion(run.Install(), "AppExitConfirm");
    ASSERT_GT(question.yes.right, question.yes.left) << "no Yes in the shipped box";

    const int pid = run.Start({u"/debug"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::LoginScreenComes(run.Display())) << "no login screen";
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string picture = std::string(source) + "/tests/game/main/frames/login_screen.png";
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::vector<uint32_t> panel =
            velkintest::ReadScreen(run.Display(), kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
        return !panel.empty() &&
               test::MatchesReferencePicture(picture, panel, kPanelWidth, kPanelHeight, 8, kCaretPixels);
        // The first screen of a start beside other starts on busy cores comes late.
    }, test::kPatience * 3)) << "no login screen";

    // Escape: the box comes over the login where the layout puts it, and its Yes with it.
    velkinscreens::Keys("Escape");
    const int boxPixels = int((question.box.right - question.box.left) * (question.box.bottom - question.box.top) *
                              kScale * kScale);
    EXPECT_TRUE(test::WaitUntil([&] { return ChangedFromLogin(run.Display(), picture, question.yes) > 0; }))
        << "no box over the login screen";
    // Most of the box's rectangle is the box, not the login screen.
    EXPECT_GT(ChangedFromLogin(run.Display(), picture, question.box), boxPixels / 2);

    // Yes, as a hand presses it.
    velkinscreens::ClickAt({int((question.yes.left + question.yes.right) / 2), int((question.yes.top + question.yes.bottom) / 2)});
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkinexit
