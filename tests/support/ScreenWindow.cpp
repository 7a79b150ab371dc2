/*
 * Works a window on an X display by two routes: xdotool run through the shell finds it and sends
 * keys, while Xlib reads the pixels. The constructor looks up the id and rectangle once and the
 * other methods reuse them, so a window that moves later is still read at its old place. Pixels
 * come from the root window, so whatever covers the window is read instead.
 */
#include "tests/support/ScreenWindow.h"

#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test {

namespace {

// How often a waiting person looks again.
constexpr auto kLookAgain = std::chrono::milliseconds(50);

} // namespace

std::vector<uint32_t> ReadScreen(const std::string& display, int x, int y, int width, int height)
{
    std::vector<uint32_t> pixels;
    // Also covers a window that was not found, whose height is still 0.
    if (width <= 0 || height <= 0)
        return pixels;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return pixels;
    XSync(connection, False);
    // The area must lie wholly on the screen: otherwise the server answers BadMatch, and Xlib's
    // default handler ends the process.
    if (XImage* shot = XGetImage(connection, DefaultRootWindow(connection), x, y, unsigned(width), unsigned(height),
                                 AllPlanes, ZPixmap)) {
        pixels.reserve(size_t(width) * size_t(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(uint32_t(XGetPixel(shot, column, row) & 0xFFFFFF));
        XDestroyImage(shot);
    }
    XCloseDisplay(connection);
    return pixels;
}

ScreenWindow::ScreenWindow(const std::string& display, const std::string& title, int seconds) : display_(display)
{
    // --sync waits for a match, and timeout bounds that wait. The ^ and $ make the whole title
    // count, so "Table" does not find "Table 2".
    id_ = Run("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" + title +
              "$' 2>/dev/null | head -1");
    if (id_.empty())
        return;
    const std::string geometry = Run("xdotool getwindowgeometry --shell " + id_ + " 2>/dev/null | tr '\\n' ' '");
    // %*s skips the window's id without counting it, so a full match returns 4; anything less
    // makes the window count as not found.
    if (std::sscanf(geometry.c_str(), "WINDOW=%*s X=%d Y=%d WIDTH=%d HEIGHT=%d", &x_, &y_, &width_, &height_) != 4)
        id_.clear();
}

std::vector<uint32_t> ScreenWindow::Pixels() const { return ReadScreen(display_, x_, y_, width_, height_); }

bool ScreenWindow::WaitForColour(uint32_t colour, int seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const std::vector<uint32_t> pixels = Pixels();
        if (std::find(pixels.begin(), pixels.end(), colour) != pixels.end())
            return true;
        // Checked after looking, so even 0 seconds gives one look.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLookAgain);
    }
}

void ScreenWindow::Press(const std::string& keys) const
{
    // Moves to the middle before the keys are sent: a 300 by 200 window gets 150 100, relative to
    // its own corner.
    Run("timeout 10 xdotool mousemove --window " + id_ + " " + std::to_string(width_ / 2) + " " +
        std::to_string(height_ / 2) + " 2>/dev/null");
    Run("timeout 10 xdotool key " + keys + " 2>/dev/null");
}

std::string ScreenWindow::Run(const std::string& command) const
{
    return CommandOutput("DISPLAY=" + display_ + " " + command);
}

} // namespace test
