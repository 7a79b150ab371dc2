#pragma once
#include <string>

namespace test {

// The X server's core fonts: those the system has installed, or only the server's
// built-in "fixed" and "cursor", as on a fresh system without X font packages (where
// SDL's message boxes cannot be made).
enum class XFonts { Installed, BuiltInOnly };

// A private X server (Xvfb) for a test that must see real windows; it ends with the
// object. Not running when Xvfb is missing or does not come up. A bare server resets
// whenever its last client leaves, as a fresh X server does; the others stay as they are.
class XvfbDisplay {
public:
    XvfbDisplay(int width = 1024, int height = 768, XFonts fonts = XFonts::Installed, bool bare = false);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Running() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }   // ":N", for DISPLAY
    const std::string& Error() const { return error_; }
    // Ends the server at once, as a server that crashes goes (its clients lose the
    // connection), and waits for it.
    void Kill();

private:
    int pid_ = -1;
    std::string name_;
    std::string error_;
};

} // namespace test
