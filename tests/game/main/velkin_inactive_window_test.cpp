// velkin's window while the player looks at another program: started without the keyboard
// focus it draws its login screen all the same, and with the focus given and taken away
// again it goes on drawing, the name field's caret blinking, at the background rate.
#include "tests/game/main/VelkinRun.h"
#include "tests/game/main/VelkinScreens.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// Its own namespace: the suites of this folder are compiled together.
namespace velkininactive {

using velkinscreens::kScreenHeight;
using velkinscreens::kScreenWidth;
using velkinscreens::OnScreen;
using velkinscreens::Rects;

// The keyboard focus given to no window, as when the player clicks into another program.
bool FocusNowhere(const std::string& display)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    XSetInputFocus(x, None, RevertToNone, CurrentTime);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

// The window that holds the keyboard focus now, as xdotool names it ("" for none).
std::string FocusedWindow() { return velkintest::CommandOutput("xdotool getwindowfocus 2>/dev/null"); }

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
    velkintest::ScreenRun run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    const auto fields = Rects(run.Install(), u"ui\\menu\\MenuLogin.xml", {201});
    ASSERT_EQ(fields.size(), 1u);
    const ui::Rect field = OnScreen(fields[0]);

    // Started as the run starts it, but its window never given the focus.
    const int pid = velkintest::Start({u"/debug", u"/__up2date__"}, (run.Install() / "velkin").string());
    ASSERT_GT(pid, 0);
    const std::string window = velkintest::WaitForWindow("Snooker");
    ASSERT_FALSE(window.empty()) << "no window";
    ASSERT_TRUE(FocusNowhere(run.Display()));
    EXPECT_TRUE(velkintest::LoginScreenComes(run.Display())) << "nothing drawn before the first focus";
    EXPECT_NE(FocusedWindow(), window);
    EXPECT_TRUE(FieldChanges(run.Display(), field)) << "the unfocused screen stands still";

    // The focus given, then taken by another program: the frames go on.
    velkintest::CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
    EXPECT_TRUE(FieldChanges(run.Display(), field)) << "the focused screen stands still";
    ASSERT_TRUE(FocusNowhere(run.Display()));
    EXPECT_NE(FocusedWindow(), window);
    EXPECT_TRUE(FieldChanges(run.Display(), field)) << "the screen stood still once the focus went";

    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkininactive
