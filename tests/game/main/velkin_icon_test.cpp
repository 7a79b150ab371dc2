// velkin's window as the window system shows it in a task bar: its icon, read back from
// the X server the window lives on, is the picture shipped beside the program.
#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinicon {

// The window's "_NET_WM_ICON" (width, height, each pixel 0xAARRGGBB); empty without one.
std::vector<uint32_t> IconOf(const std::string& display, unsigned long window)
{
    std::vector<uint32_t> values;
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 16, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);   // Xlib's longs
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(uint32_t(items[i]));
    }
    if (data)
        XFree(data);
    XCloseDisplay(x);
    return values;
}

TEST(VelkinIcon, TheWindowCarriesTheShippedIcon)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    velkintest::VelkinClient run{960, 720};
    ASSERT_TRUE(run.Ready()) << run.Error();

    int width = 0, height = 0, channels = 0;
    const std::string file = (run.Install() / "IDI_MAINICON.png").string();
    stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << file << ": " << stbi_failure_reason();
    std::vector<uint32_t> expected{uint32_t(width), uint32_t(height)};
    for (int i = 0; i < width * height; ++i) {
        const stbi_uc* p = pixels + size_t(i) * 4;
        expected.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    stbi_image_free(pixels);

    const int pid = run.Start({u"/debug"});
    ASSERT_GT(pid, 0);
    const std::string window = velkintest::WaitForWindow("Snooker");
    ASSERT_FALSE(window.empty()) << "no window";
    EXPECT_EQ(IconOf(run.Display(), std::stoul(window)), expected);

    // Ended once its frames run: a start-up held up past the signal's grace on busy cores
    // would end with the signal's code instead.
    EXPECT_TRUE(run.FramesLater(2)) << "no frames";
    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
}

} // namespace velkinicon
