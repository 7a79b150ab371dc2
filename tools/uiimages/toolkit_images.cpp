// The fixed pictures that the toolkit's controls open by name: the tree's plus and
// minus, the frame window's close box, the scroll bars' thumb and grooves, the submenu
// arrow, the region editor's checker, the colour sliders' knob and the spinner's faces.
#include "tools/uiimages/canvas.h"

namespace uiimages {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kDark{16, 20, 32, 255};
constexpr Rgba kFaceTop{92, 110, 150, 255};
constexpr Rgba kFaceBottom{44, 54, 84, 255};
constexpr Rgba kRim{170, 186, 220, 255};

// A small box with a rim and a bar across it; `plus` adds the upright bar.
Canvas Sign(bool plus)
{
    Canvas c(16, 16);
    c.VerticalGradient(2, 2, 14, 14, {250, 250, 250, 255}, {200, 204, 214, 255});
    c.FrameRect(2, 2, 14, 14, 1, {90, 96, 110, 255});
    c.FillRect(5, 7, 11, 9, kDark);
    if (plus)
        c.FillRect(7, 5, 9, 11, kDark);
    return c;
}

Canvas Plus() { return Sign(true); }
Canvas Minus() { return Sign(false); }

// A red box with a white cross.
Canvas Close()
{
    Canvas c(16, 16);
    c.VerticalGradient(1, 1, 15, 15, {220, 80, 70, 255}, {150, 30, 30, 255});
    c.FrameRect(1, 1, 15, 15, 1, {250, 200, 190, 255});
    c.Line(5, 5, 11, 11, 1.2f, kWhite);
    c.Line(11, 5, 5, 11, 1.2f, kWhite);
    return c;
}

// The scroll bars' thumb: a raised face with a grip of three lines.
Canvas Slider()
{
    Canvas c(16, 16);
    c.VerticalGradient(1, 1, 15, 15, {210, 218, 234, 255}, {140, 152, 180, 255});
    c.FrameRect(0, 0, 16, 16, 1, {70, 80, 104, 255});
    for (int y : {5, 8, 11})
        c.FillRect(4, y, 12, y + 1, {90, 100, 126, 255});
    return c;
}

// A sunken groove along the bar, dark in the middle.
Canvas Groove(bool vertical)
{
    Canvas c(vertical ? 16 : 64, vertical ? 64 : 16);
    const Rgba edge{60, 66, 84, 255}, middle{24, 28, 40, 255};
    if (vertical) {
        c.HorizontalGradient(0, 0, 8, 64, edge, middle);
        c.HorizontalGradient(8, 0, 16, 64, middle, edge);
    } else {
        c.VerticalGradient(0, 0, 64, 8, edge, middle);
        c.VerticalGradient(0, 8, 64, 16, middle, edge);
    }
    return c;
}
Canvas HorizontalGroove() { return Groove(false); }
Canvas VerticalGroove() { return Groove(true); }

// The arrow at a menu item that opens a submenu, pointing right.
Canvas MenuOpen()
{
    Canvas c(16, 16);
    c.Triangle(5, 3, 12, 8, 5, 13, {40, 44, 60, 255});
    return c;
}

// Two-pixel squares of black and white, drawn along a selection's border.
Canvas Chess()
{
    Canvas c(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            c.Set(x, y, (x / 2 + y / 2) % 2 == 0 ? Rgba{0, 0, 0, 255} : kWhite);
    return c;
}

// The colour sliders' knob: a white diamond with a dark rim, its point where the value is.
Canvas GradientKnob()
{
    Canvas c(16, 16);
    c.Triangle(8, 0.5f, 15.5f, 8, 8, 15.5f, kDark);
    c.Triangle(8, 0.5f, 0.5f, 8, 8, 15.5f, kDark);
    c.Triangle(8, 2.5f, 13.5f, 8, 8, 13.5f, kWhite);
    c.Triangle(8, 2.5f, 2.5f, 8, 8, 13.5f, kWhite);
    return c;
}

// The spinner: an up arrow over a down arrow on a face; a pressed half is lit.
Canvas SpinnerFace(bool topLit, bool bottomLit)
{
    Canvas c(16, 32);
    const Rgba litTop{150, 176, 226, 255}, litBottom{86, 110, 160, 255};
    c.VerticalGradient(0, 0, 16, 16, topLit ? litTop : kFaceTop, topLit ? litBottom : kFaceBottom);
    c.VerticalGradient(0, 16, 16, 32, bottomLit ? litTop : kFaceTop, bottomLit ? litBottom : kFaceBottom);
    c.FrameRect(0, 0, 16, 16, 1, kRim);
    c.FrameRect(0, 16, 16, 32, 1, kRim);
    c.Triangle(8, 4, 13, 11, 3, 11, kWhite);
    c.Triangle(8, 28, 3, 21, 13, 21, kWhite);
    return c;
}
Canvas SpinnerNormal() { return SpinnerFace(false, false); }
Canvas SpinnerTop() { return SpinnerFace(true, false); }
Canvas SpinnerBottom() { return SpinnerFace(false, true); }
Canvas SpinnerSpinning() { return SpinnerFace(true, true); }

} // namespace

bool WriteToolkitImages(const std::string& root, std::string& failed)
{
    const struct {
        const char* name;
        Canvas (*draw)();
    } kImages[] = {
        {"engine/plus.png", Plus},
        {"engine/minus.png", Minus},
        {"engine/close.png", Close},
        {"engine/slider.png", Slider},
        {"engine/hslider_bg.png", HorizontalGroove},
        {"engine/vslider_bg.png", VerticalGroove},
        {"engine/menu_open.png", MenuOpen},
        {"engine/chess.png", Chess},
        {"engine/img_MainGradientSlider.png", GradientKnob},
        {"textures/Spinner/img_Spinner_Normal.png", SpinnerNormal},
        {"textures/Spinner/img_Spinner_Top.png", SpinnerTop},
        {"textures/Spinner/img_Spinner_Bottom.png", SpinnerBottom},
        {"textures/Spinner/img_Spinner_Spinning.png", SpinnerSpinning},
    };
    for (const auto& image : kImages) {
        const std::string file = root + "/" + image.name;
        if (!image.draw().WritePng(file)) {
            failed = file;
            return false;
        }
    }
    return true;
}

} // namespace uiimages
