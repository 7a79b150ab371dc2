/*
 * Opens its own X connection and maps a small window that can take the keyboard focus from the
 * program under test. The constructor waits for the window to be mapped, because X refuses the
 * focus to one that is not viewable. Without a display the object does nothing and TakeFocus
 * returns false.
 */
#include "tests/game/main/OtherWindow.h"

#include "tests/game/main/VelkinRun.h"

#include <X11/Xlib.h>

namespace velkintest {

namespace {
::Display* X(void* x) { return static_cast<::Display*>(x); }
} // namespace

OtherWindow::OtherWindow(const std::string& display) : x_(XOpenDisplay(display.c_str()))
{
    if (!x_)
        return;
    window_ = XCreateSimpleWindow(X(x_), DefaultRootWindow(X(x_)), 900, 680, 40, 30, 0, 0, 0xFFFFFF);
    XSelectInput(X(x_), window_, StructureNotifyMask);
    XMapWindow(X(x_), window_);
    for (XEvent e;;) {
        XNextEvent(X(x_), &e);
        if (e.type == MapNotify)
            break;
    }
}

OtherWindow::~OtherWindow()
{
    if (x_)
        XCloseDisplay(X(x_));
}

bool OtherWindow::TakeFocus()
{
    if (!x_)
        return false;
    XSetInputFocus(X(x_), window_, RevertToParent, CurrentTime);
    // Waits until the server has handled the request, so the caller can look at the focus straight
    // away.
    XSync(X(x_), False);
    return true;
}

std::string FocusedWindow() { return CommandOutput("xdotool getwindowfocus 2>/dev/null"); }

} // namespace velkintest
