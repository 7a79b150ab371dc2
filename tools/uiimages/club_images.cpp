// The common club icon "data\clubs\icon.png", which every club of the lobby shows that
// has no icon of its own: a table's green cloth in a wooden rim, seen from above, with a
// red ball on it. The lobby draws it one row high.
#include "tools/uiimages/canvas.h"

namespace uiimages {

namespace {

constexpr int kIconSize = 32;

Canvas ClubIcon()
{
    Canvas c(kIconSize, kIconSize);
    c.FillRect(2, 6, 30, 26, {92, 54, 28, 255});
    c.FrameRect(2, 6, 30, 26, 1, {48, 26, 12, 255});
    c.VerticalGradient(5, 9, 27, 23, {40, 150, 70, 255}, {20, 110, 50, 255});
    for (const float x : {5.5f, 16.0f, 26.5f})
        for (const float y : {9.5f, 22.5f})
            c.Disc(x, y, 1.6f, {10, 10, 10, 255});
    c.Disc(20, 15, 3, {200, 30, 30, 255});
    c.Disc(19.2f, 14.2f, 0.9f, {255, 200, 200, 255});
    c.Disc(11, 17, 2.6f, {245, 245, 235, 255});
    return c;
}

} // namespace

bool WriteClubImages(const std::string& root, std::string& failed)
{
    const std::string file = root + "/data/clubs/icon.png";
    if (!ClubIcon().WritePng(file)) {
        failed = file;
        return false;
    }
    return true;
}

} // namespace uiimages
