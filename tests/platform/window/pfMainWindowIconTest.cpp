// The main window's icon as the X server holds it for the window system (the property
// that task bars and window switchers read), set from a PNG file; and the files that are
// no icon.
#include "platform/window/pfMainWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <fstream>
#include <vector>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window's "_NET_WM_ICON": width, height, then each pixel as 0xAARRGGBB.
std::vector<uint32_t> IconProperty(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    ::Display* x = info.info.x11.display;
    XSync(x, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<uint32_t> values;
    if (XGetWindowProperty(x, info.info.x11.window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 16, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(uint32_t(items[i]));
    }
    if (data)
        XFree(data);
    return values;
}

class MainWindowIconTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!display.Running())
            GTEST_SKIP() << "no X server: " << display.Error();
        std::string error;
        queue = pf::MakeSdlMessageQueue(error);
        ASSERT_TRUE(queue) << error;
        window = pf::MainWindow::Create(u"Icon", 64, 48, true, error);
        ASSERT_TRUE(window) << error;
    }
    void TearDown() override
    {
        window.reset();
        queue.reset();
    }

    test::XvfbDisplay display{320, 240};
    test::ScopedEnv on{"DISPLAY", display.Name()};
    test::ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    test::TempFolder folder;
    std::unique_ptr<pf::MessageQueue> queue;
    std::unique_ptr<pf::MainWindow> window;
};

TEST_F(MainWindowIconTest, ThePicturesPixelsReachTheWindowSystem)
{
    // Three by two: red, green, blue over white, half-clear black, clear.
    const uint8_t rgba[] = {255, 0, 0, 255,  0, 255, 0, 255,  0, 0, 255, 255,
                            255, 255, 255, 255,  0, 0, 0, 128,  0, 0, 0, 0};
    const std::string file = folder.Native("icon.png");
    ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 2, 4, rgba, 3 * 4));
    std::string error;
    ASSERT_TRUE(window->SetIcon(file, error)) << error;
    EXPECT_EQ(IconProperty(window->Native()),
              (std::vector<uint32_t>{3, 2, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x80000000, 0x00000000}));
}

TEST_F(MainWindowIconTest, AFileThatIsNoPictureLeavesTheWindowWithoutAnIconAndSaysWhy)
{
    std::ofstream(folder.Native("text.png")) << "not a picture";
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"missing", folder.Native("missing.png")},
        {"text", folder.Native("text.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(window->SetIcon(c.file, error));
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_TRUE(IconProperty(window->Native()).empty());
    }
}

} // namespace
