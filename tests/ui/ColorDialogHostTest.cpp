// The colour dialog in the layout host under Xvfb: the hue bar and the main square dragged
// with xdotool (the hex field follows), a hex value typed with Return, a spinner's top half
// held until it repeats, and the frames compared with pictures.
#include "LayoutHostFrames.h"

#include "ui/uiColorDialogModel.h"

#include <chrono>
#include <sstream>
#include <thread>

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
        std::istringstream words(host.WaitFor("color "));
        std::string word;
        Shown shown;
        words >> word >> shown.hex >> shown.r >> shown.g >> shown.b >> shown.a;
        return shown;
    }
    // The colour once its hex text settles on the one wanted, or what it was last.
    Shown ColorBecomes(const std::string& hex)
    {
        Shown shown;
        for (int attempt = 0; attempt < 40; ++attempt) {
            shown = Color();
            if (shown.hex == hex)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return shown;
    }
    void Drag(int vx, int vy)
    {
        MouseTo(vx, vy);
        Shell("xdotool mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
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

    Drag(230, 165);   // halfway along the hue bar
    ui_ColorDialog::ColorModel cyan;
    cyan.SetRgb(1, 0, 0).RemoveWhite().SetHsv(0.5f, cyan.s, cyan.v).SetWhiteness(0);
    const std::string cyanText = Hex(cyan.r, cyan.g, cyan.b, 1);
    EXPECT_EQ(ColorBecomes(cyanText).hex, cyanText);

    Drag(180, 226);   // the square's left edge, half way down
    ui_ColorDialog::ColorModel square;
    square.SetHsv(0, 1, 1 - 51.0f / 100);
    const std::string dark = Hex(square.r, square.g, square.b, 1);
    EXPECT_EQ(ColorBecomes(dark).hex, dark);

    // The focus moves to the field at the host's next frame: on a loaded machine the keys
    // can arrive before it and go to the window that had it. The gesture is then made again
    // until the colour follows; the typed value sets every channel, whatever they did.
    Shown typed;
    for (int gesture = 0; gesture < 3 && !(typed.g > 0.99f); ++gesture) {
        MouseTo(270, 295);   // the hex field
        Shell("xdotool click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Shell("xdotool key End");
        Shell("xdotool key --repeat 8 --delay 150 BackSpace");
        Shell("xdotool type --delay 150 00FF0080");
        Shell("xdotool key Return");
        // The typed text shows at once; the colour follows Return.
        for (int attempt = 0; attempt < 40 && !(typed.g > 0.99f); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            typed = Color();
        }
    }
    EXPECT_EQ(typed.hex, "00FF0080");
    EXPECT_NEAR(typed.g, 1, 1e-5f);
    EXPECT_NEAR(typed.a, 128.0f / 255, 1e-5f);
    MouseTo(20, 20);   // off the dialog: the field lets go of the focus and its caret
    Shell("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(MatchesPicture(Shot("typed.png"), "colordialog_typed.png"));

    MouseTo(480, 176);   // the red field's spinner, its top half
    Shell("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Shell("xdotool mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Shown spun = Color();
    EXPECT_GE(spun.r * 255, 3.0f) << "the first step and the repeats after half a second";
    EXPECT_LT(spun.r * 255, 40.0f);
    EXPECT_NEAR(spun.g, 1, 1e-5f);
    host.Send("colordialog");   // a second one is never made
    EXPECT_EQ(spun.hex.substr(2), "FF0080");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Color().hex, spun.hex) << "the same dialog, untouched";
}

} // namespace
