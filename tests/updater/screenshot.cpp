/*
 * Opens its own connection to an X display for one picture of the root window and closes it before
 * returning; a failed open or a null image leaves the result empty.
 */
#include "tests/updater/screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<uint32_t> TakeScreenshot(const std::string& display, int width, int height)
{
    std::vector<uint32_t> pixels;
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return pixels;
    XSync(x, False);
    // The rectangle must lie within the root window: X answers a larger one with a BadMatch error,
    // which Xlib's default handler treats as fatal.
    if (XImage* shot = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
        pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int px = 0; px < width; ++px)
                pixels.push_back(static_cast<uint32_t>(XGetPixel(shot, px, y) & 0xFFFFFF));
        XDestroyImage(shot);
    }
    XCloseDisplay(x);
    return pixels;
}
