#pragma once
// Another program's window on a test's display, small and out of velkin's way, that takes
// the keyboard focus when asked, as a click into it would.
#include <string>

namespace velkintest {

class OtherWindow {
public:
    explicit OtherWindow(const std::string& display);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    bool TakeFocus();
    std::string Id() const { return std::to_string(window_); }

private:
    void* x_;                     // the Xlib display: Xlib's macros stay out of the tests
    unsigned long window_ = 0;
};

// The window that holds the keyboard focus now, as xdotool names it ("" for none).
std::string FocusedWindow();

} // namespace velkintest
