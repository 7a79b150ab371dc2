// velkin's window while the player looks at another program: started without the keyboard
// focus it draws its login screen all the same, the name field's caret blinking; with the
// focus given and taken by another program its frames go on at the background rate.
#include "tests/game/main/OtherWindow.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkininactive {

using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::OnScreen;
using velkinscreens::Rects;
using velkintest::FocusedWindow;
using velkintest::OtherWindow;


// An inactive game runs five frames a second: two seconds hold at most eleven of them.
constexpr std::chrono::milliseconds kRateWindow{2000};
constexpr uint64_t kMostBackgroundFrames = 11, kLeastBackgroundFrames = 2;


// Whether the name field's pixels change within the time: the caret blinks there once a
// frame draws it.
bool FieldChanges(const std::string& display, const ui::Rect& field)
{
    const auto read = [&] {
        return velkintest::ReadScreen(display, int(field.left), int(field.top), int(field.right - field.left),
                                      int(field.bottom - field.top));
    };
    const std::vector<uint32_t> first = read();
    return !first.empty() && test::WaitUntil([&] { return read() != first; });
}

TEST(VelkinInactiveWindow, ItDrawsBeforeItsFirstFocusAndGoesOnWithoutIt)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    const auto fields = Rects(run.Install(), u"ui\\menu\\MenuLogin.xml", {201});
    ASSERT_EQ(fields.size(), 1u);
    const ui::Rect field = OnScreen(fields[0]);

    // Started as the run starts it, but its window never given the focus.
    const int pid = velkintest::Start({u"/debug", u"/__up2date__"}, (run.Install() / "velkin").string());
    ASSERT_GT(pid, 0);
    const std::string window = velkintest::WaitForWindow("Snooker");
    ASSERT_FALSE(window.empty()) << "no window";
    OtherWindow other(run.Display());
    ASSERT_TRUE(other.TakeFocus());
    EXPECT_TRUE(velkintest::LoginScreenComes(run.Display())) << "nothing drawn before the first focus";
    EXPECT_EQ(FocusedWindow(), other.Id());
    EXPECT_TRUE(FieldChanges(run.Display(), field)) << "the unfocused screen stands still";

    // The focus given, then taken by another program: the frames go on.
    velkintest::CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
    EXPECT_TRUE(FieldChanges(run.Display(), field)) << "the focused screen stands still";
    ASSERT_TRUE(other.TakeFocus());
    EXPECT_EQ(FocusedWindow(), other.Id());
    EXPECT_TRUE(FieldChanges(run.Display(), field)) << "the screen stands still once the focus is lost";
    // The game knows it: its frames come at the background rate.
    const std::filesystem::path frames = run.Home().Native("frames.txt");
    EXPECT_TRUE(test::WaitUntil([&] {
        const uint64_t before = velkintest::FramesCounted(frames);
        std::this_thread::sleep_for(kRateWindow);
        const uint64_t done = velkintest::FramesCounted(frames) - before;
        return done >= kLeastBackgroundFrames && done <= kMostBackgroundFrames;
    })) << "the frames did not fall to the background rate";
    EXPECT_TRUE(velkintest::LoginScreenShown(run.Display()));

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkininactive
