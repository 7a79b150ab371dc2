// The colour dialog in the layout host under Xvfb: the hue bar and the main square dragged
// with xdotool (the hex field follows), a hex value typed with Return, a spinner's top half
// held until it repeats, and the frames compared with pictures.
#include "LayoutHostFrames.h"

#include "ui/uiColorDialogModel.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

using test::FontOption;
using test::LayoutHostFrames;
using test::MatchesPicture;
using test::Shell;

struct Shown {
    std::string hex;
    float r = -1, g = -1, b = -1, a = -1;
};

class ColorDialogHost : public LayoutHostFrames {
protected:
    Shown Color()
    {
        host.Send("color");
        // "color <hex> <r> <g> <b> <a>", the hex text empty while the field is cleared.
        const std::string line = host.WaitFor("color ");
        Shown shown;
        if (line.size() < 6)
            return shown;
        const size_t end = line.find(' ', 6);
        shown.hex = line.substr(6, end - 6);
        std::istringstream words(end == std::string::npos ? std::string() : line.substr(end));
        words >> shown.r >> shown.g >> shown.b >> shown.a;
        return shown;
    }
    // The colour once it is what `wanted` looks for, or what it was last.
    Shown ColorUntil(const std::function<bool(const Shown&)>& wanted)
    {
        Shown shown;
        test::WaitUntil([&] { return wanted(shown = Color()); });
        return shown;
    }
    Shown ColorBecomes(const std::string& hex)
    {
        return ColorUntil([&](const Shown& shown) { return shown.hex == hex; });
    }
    // The left button pressed and released at one place, held there for a frame.
    void PressAt(int vx, int vy)
    {
        MouseTo(vx, vy);
        Settle();
        Shell("xdotool mousedown 1");
        Settle();
        Shell("xdotool mouseup 1");
    }
    static std::string Hex(float r, float g, float b, float a)
    {
        const std::u16string text = ui_ColorDialog::ColorText(r, g, b, a);
        return std::string(text.begin(), text.end());
    }
};

TEST_F(ColorDialogHost, DragsTypingAndTheSpinnerReachTheColour)
{
    Open({"colordialog.xml", FontOption()}, true);
    host.Send("colordialog 1 0 0 1");
    EXPECT_EQ(ColorBecomes("FF0000FF").hex, "FF0000FF");
    EXPECT_TRUE(MatchesPicture(Shot("open.png"), "colordialog_open.png"));

    PressAt(230, 165);   // halfway along the hue bar
    ui_ColorDialog::ColorModel cyan;
    cyan.SetRgb(1, 0, 0).RemoveWhite().SetHsv(0.5f, cyan.s, cyan.v).SetWhiteness(0);
    const std::string cyanText = Hex(cyan.r, cyan.g, cyan.b, 1);
    EXPECT_EQ(ColorBecomes(cyanText).hex, cyanText);

    PressAt(180, 226);   // the square's left edge, half way down
    ui_ColorDialog::ColorModel square;
    square.SetHsv(0, 1, 1 - 51.0f / 100);
    const std::string dark = Hex(square.r, square.g, square.b, 1);
    EXPECT_EQ(ColorBecomes(dark).hex, dark);

    // The focus moves to the field at the host's next frame, and keys sent before it go to
    // the window that had it: the keys wait for the click to be taken, and each waits for
    // the field to show the one before. The typed value sets every channel, whatever they did.
    ClickAt(270, 295);   // the hex field
    Settle();
    Shell("xdotool key End");
    for (size_t left = Color().hex.size(); left > 0; --left) {
        Shell("xdotool key BackSpace");
        ASSERT_EQ(ColorUntil([&](const Shown& shown) { return shown.hex.size() + 1 == left; }).hex.size() + 1, left)
            << "the field did not take the BackSpace";
    }
    test::KeyTyping keys(std::getenv("DISPLAY"), [&](const std::string& text, size_t n) {
        return Color().hex == text.substr(0, n);
    });
    ASSERT_TRUE(keys.Type("00FF0080")) << keys.Error();
    Shell("xdotool key Return");
    // The typed text shows at once; the colour follows Return.
    const Shown typed = ColorUntil([](const Shown& shown) { return shown.g > 0.99f; });
    EXPECT_EQ(typed.hex, "00FF0080");
    EXPECT_NEAR(typed.g, 1, 1e-5f);
    EXPECT_NEAR(typed.a, 128.0f / 255, 1e-5f);
    ClickAt(20, 20);   // off the dialog: the field lets go of the focus and its caret
    Settle();
    EXPECT_TRUE(MatchesPicture(Shot("typed.png"), "colordialog_typed.png"));

    // The red field's spinner, its top half, held until it has repeated.
    MouseTo(480, 176);
    Settle();
    Shell("xdotool mousedown 1");
    ColorUntil([](const Shown& shown) { return shown.r * 255 >= 3.0f; });
    Shell("xdotool mouseup 1");
    Settle();
    const Shown spun = Color();
    EXPECT_GE(spun.r * 255, 3.0f) << "the first step and the repeats after half a second";
    EXPECT_LT(spun.r * 255, 40.0f);
    EXPECT_NEAR(spun.g, 1, 1e-5f);
    host.Send("colordialog");   // a second one is never made
    EXPECT_EQ(spun.hex.substr(2), "FF0080");
    Settle();
    EXPECT_EQ(Color().hex, spun.hex) << "the same dialog, untouched";
}

} // namespace
