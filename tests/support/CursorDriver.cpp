#include "tests/support/CursorDriver.h"

#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace test {

namespace {

std::string OnDisplay(const std::string& display)
{
    return display.empty() ? std::string() : "DISPLAY='" + display + "' ";
}

} // namespace

void MovePointer(const std::string& display, int dx, int dy)
{
    constexpr int kStep = 100;
    // The last step per display: each display's server stamps its own events.
    static std::mutex mutex;
    static std::map<std::string, std::pair<int, int>> lastSteps;
    std::lock_guard lock(mutex);
    std::pair<int, int>& last = lastSteps[display];
    for (int i = 0; dx != 0 || dy != 0; ++i) {
        const int cap = kStep - (i & 1);
        std::pair<int, int> step{std::clamp(dx, -cap, cap), std::clamp(dy, -cap, cap)};
        if (step == last) {
            int& larger = std::abs(step.first) >= std::abs(step.second) ? step.first : step.second;
            if (std::abs(larger) > 1)
                larger -= larger > 0 ? 1 : -1;
        }
        CommandOutput(OnDisplay(display) + "timeout 10 xdotool mousemove_relative -- " + std::to_string(step.first) + " " +
                      std::to_string(step.second));
        dx -= step.first;
        dy -= step.second;
        last = step;
    }
}

CursorDriver::CursorDriver(std::string display, int width, int height, int settleMilliseconds)
    : display_(std::move(display)), width_(width), height_(height), settle_(settleMilliseconds)
{
}

void CursorDriver::Settle() const
{
    if (settleBy_)
        settleBy_();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(settle_));
}

void CursorDriver::Home()
{
    // Further than the space is wide and high: the clip holds it at the corner.
    MovePointer(display_, -2 * width_, -2 * height_);
    x_ = y_ = 0;
    Settle();
}

void CursorDriver::MoveTo(int x, int y)
{
    x = std::clamp(x, 0, width_ - 1), y = std::clamp(y, 0, height_ - 1);
    MovePointer(display_, x - x_, y - y_);
    x_ = x, y_ = y;
    Settle();
}

void CursorDriver::ClickAt(std::pair<int, int> point)
{
    Home();
    MoveTo(point);
    Click();
}

void CursorDriver::Click(int button) const
{
    // A program that samples its buttons once a frame misses a press released before the
    // next frame: where the frames are known, the button is held across them.
    if (settleBy_) {
        CommandOutput(OnDisplay(display_) + "timeout 10 xdotool mousedown " + std::to_string(button));
        Settle();
        CommandOutput(OnDisplay(display_) + "timeout 10 xdotool mouseup " + std::to_string(button));
    } else {
        CommandOutput(OnDisplay(display_) + "timeout 10 xdotool click " + std::to_string(button));
    }
    Settle();
}

} // namespace test
