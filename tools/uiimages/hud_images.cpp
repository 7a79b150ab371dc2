// The game screen's HUD pictures under "textures\hud\". They are drawn white or in grey
// wherever the layout tints them (the bars' fill, the ball icons, the arrows), so that one
// picture serves every colour the layout gives it.
#include "tools/uiimages/canvas.h"

#include <array>

namespace uiimages {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kOutline{10, 14, 24, 255};

// A translucent dark panel, lighter at the top. It is stretched over windows of every
// size, so it has no rim, which would stretch with it.
Canvas Panel()
{
    Canvas c(32, 32);
    c.VerticalGradient(0, 0, 32, 32, {44, 60, 92, 200}, {12, 18, 32, 215});
    return c;
}

// The same ground without its translucency, for the dialogs: what lies beneath a dialog
// never shows through its face.
Canvas DialogPanel()
{
    Canvas c(32, 32);
    c.VerticalGradient(0, 0, 32, 32, {44, 60, 92, 255}, {12, 18, 32, 255});
    return c;
}

// Four faces of a button one above the other, 32 rows each: normal, under the mouse,
// pressed and disabled.
Canvas Button()
{
    Canvas c(128, 128);
    const struct Face {
        Rgba top, bottom, rim;
    } faces[] = {
        {{70, 90, 130, 255}, {34, 44, 72, 255}, {150, 170, 210, 255}},
        {{96, 122, 170, 255}, {46, 60, 96, 255}, {220, 230, 250, 255}},
        {{30, 40, 66, 255}, {64, 84, 124, 255}, {240, 220, 130, 255}},
        {{60, 60, 64, 255}, {40, 40, 44, 255}, {90, 90, 96, 255}},
    };
    for (int i = 0; i < 4; ++i) {
        c.VerticalGradient(1, i * 32 + 1, 127, i * 32 + 31, faces[i].top, faces[i].bottom);
        c.FrameRect(0, i * 32, 128, i * 32 + 32, 1, faces[i].rim);
    }
    return c;
}

// A bar's fill: light at the top, darker below, tinted by the bar's colour.
Canvas Bar()
{
    Canvas c(128, 16);
    c.VerticalGradient(0, 0, 128, 16, {255, 255, 255, 255}, {150, 150, 150, 255});
    c.FillRect(0, 2, 128, 4, {255, 255, 255, 255});
    return c;
}

// The accuracy bar: green in the middle where the pointer means a true shot, through
// yellow to red at both ends.
Canvas Accuracy()
{
    Canvas c(128, 16);
    c.HorizontalGradient(0, 0, 40, 16, {210, 40, 30, 255}, {230, 210, 40, 255});
    c.HorizontalGradient(40, 0, 64, 16, {230, 210, 40, 255}, {50, 200, 60, 255});
    c.HorizontalGradient(64, 0, 88, 16, {50, 200, 60, 255}, {230, 210, 40, 255});
    c.HorizontalGradient(88, 0, 128, 16, {230, 210, 40, 255}, {210, 40, 30, 255});
    c.FrameRect(0, 0, 128, 16, 1, kOutline);
    return c;
}

// The accuracy pointer: a white triangle pointing down at the bar.
Canvas Pointer()
{
    Canvas c(16, 16);
    c.Triangle(0.5f, 1, 15.5f, 1, 8, 15, kOutline);
    c.Triangle(3, 2.5f, 13, 2.5f, 8, 12, kWhite);
    return c;
}

// The sight's crosshair: a ring and four ticks with a dark rim.
Canvas Crosshair()
{
    Canvas c(32, 32);
    c.Ring(16, 16, 8, 12, kOutline);
    c.Ring(16, 16, 9, 11, kWhite);
    for (const auto& [x0, y0, x1, y1] : {std::array<float, 4>{16, 1, 16, 9}, std::array<float, 4>{16, 23, 16, 31},
                                         std::array<float, 4>{1, 16, 9, 16}, std::array<float, 4>{23, 16, 31, 16}}) {
        c.Line(x0, y0, x1, y1, 2, kOutline);
        c.Line(x0, y0, x1, y1, 1, kWhite);
    }
    return c;
}

// A ball icon: a white disc shaded toward its lower right, tinted by the icon's colour.
Canvas Ball()
{
    Canvas c(16, 16);
    c.Disc(8, 8, 7.5f, kOutline);
    c.Disc(8, 8, 6.5f, {170, 170, 170, 255});
    c.Disc(7, 7, 5, {220, 220, 220, 255});
    c.Disc(6, 6, 2.5f, kWhite);
    return c;
}

// Four arrows in 16-pixel cells, left to right: up, down, left, right.
Canvas Arrows()
{
    Canvas c(64, 16);
    const float t[4][6] = {
        {8, 3, 14, 12, 2, 12}, {8, 13, 2, 4, 14, 4}, {3, 8, 12, 2, 12, 14}, {13, 8, 4, 14, 4, 2},
    };
    for (int i = 0; i < 4; ++i) {
        const float dx = float(i * 16);
        c.Triangle(t[i][0] + dx, t[i][1], t[i][2] + dx, t[i][3], t[i][4] + dx, t[i][5], kWhite);
    }
    return c;
}

// The marker beside the cue ball while the sight is up: a target of two rings and a dot.
Canvas Marker()
{
    Canvas c(32, 32);
    c.Ring(16, 16, 12, 15, kOutline);
    c.Ring(16, 16, 12.5f, 14.5f, {255, 230, 120, 255});
    c.Ring(16, 16, 6, 8, {255, 230, 120, 255});
    c.Disc(16, 16, 2, kWhite);
    return c;
}

} // namespace

bool WriteHudImages(const std::string& root, std::string& failed)
{
    const struct {
        const char* name;
        Canvas (*draw)();
    } kImages[] = {
        {"panel", Panel},       {"dialog", DialogPanel}, {"button", Button}, {"bar", Bar},   {"accuracy", Accuracy}, {"pointer", Pointer},
        {"crosshair", Crosshair}, {"ball", Ball},   {"arrows", Arrows}, {"marker", Marker},
    };
    for (const auto& image : kImages) {
        const std::string file = root + "/textures/hud/" + image.name + ".png";
        if (!image.draw().WritePng(file)) {
            failed = file;
            return false;
        }
    }
    return true;
}

} // namespace uiimages
