#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The pixels of an area of an X display's screen as 0xRRGGBB, row by row; empty when the
// display cannot be read.
std::vector<uint32_t> ReadScreen(const std::string& display, int x, int y, int width, int height);

// A top-level window of a private X server as a person finds and works it: by its exact
// title, through xdotool.
class ScreenWindow {
public:
    // Waits up to `seconds` for the first visible window of that title; Found() is false
    // when none came (or xdotool is missing).
    ScreenWindow(const std::string& display, const std::string& title, int seconds = 20);

    bool Found() const { return !id_.empty(); }
    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // What the screen shows of it.
    std::vector<uint32_t> Pixels() const;
    // Waits up to `seconds` until one of its pixels has this colour (what a painted window
    // shows and an unpainted one does not); false when none came.
    bool WaitForColour(uint32_t colour, int seconds = 20) const;
    // Keys by xdotool's names, with the pointer over the window: a server without a
    // window manager gives the keys to the window under it.
    void Press(const std::string& keys) const;

private:
    std::string Run(const std::string& command) const;

    std::string display_;
    std::string id_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

} // namespace test
