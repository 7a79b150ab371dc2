// The program's icon, the icon group "IDI_MAINICON" that the window system shows for
// velkin's window (task bar, window switcher): a red ball lit from the top left in front
// of the white cue ball, on a round piece of green cloth.
#include "tools/uiimages/canvas.h"

namespace uiimages {

namespace {

constexpr int kIconSize = 48;

Canvas ProgramIcon()
{
    Canvas c(kIconSize, kIconSize);
    c.Disc(24, 24, 23, {20, 70, 30, 255});
    c.Disc(24, 24, 21, {40, 150, 70, 255});
    c.Disc(32, 15, 7, {240, 240, 230, 255});
    c.Disc(30.5f, 13.5f, 2, {255, 255, 255, 255});
    c.Disc(21, 27, 13, {120, 10, 10, 255});
    c.Disc(20, 26, 12, {205, 30, 30, 255});
    c.Disc(16, 21, 3.5f, {255, 190, 190, 255});
    return c;
}

} // namespace

bool WriteProgramIcon(const std::string& root, std::string& failed)
{
    const std::string file = root + "/IDI_MAINICON.png";
    if (!ProgramIcon().WritePng(file)) {
        failed = file;
        return false;
    }
    return true;
}

} // namespace uiimages
