// The common club icon "data\clubs\icon.png", which every club of the lobby shows that
// has no icon of its own: a table's green cloth in a wooden rim, seen from above, with a
// red ball on it. The lobby draws it one row high. Beside it the player lists' icons:
// a membership badge a rank (visitor, member, director, chairman) and the status of a
// player at a table or in the bar; and the tables screen's game-type icons over a table
// colour picture.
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

constexpr int kPlayerIconSize = 16;

// A round badge in the rank's colour; the higher ranks wear one or two stars' worth of rim.
Canvas Badge(Rgba face, int rims)
{
    Canvas c(kPlayerIconSize, kPlayerIconSize);
    c.Disc(8, 8, 6.5f, {20, 20, 20, 255});
    c.Disc(8, 8, 5.5f, face);
    for (int i = 0; i < rims; ++i)
        c.Ring(8, 8, 3.0f - float(i) * 1.5f, 3.8f - float(i) * 1.5f, {255, 255, 255, 255});
    return c;
}
Canvas Visitor() { return Badge({170, 170, 170, 255}, 0); }
Canvas Member() { return Badge({60, 160, 80, 255}, 0); }
Canvas Director() { return Badge({60, 100, 200, 255}, 1); }
Canvas Chairman() { return Badge({220, 170, 40, 255}, 2); }

// A table's cloth seen from above.
Canvas InGame()
{
    Canvas c(kPlayerIconSize, kPlayerIconSize);
    c.FillRect(1, 3, 15, 13, {92, 54, 28, 255});
    c.FillRect(3, 5, 13, 11, {30, 140, 60, 255});
    c.Disc(9, 8, 1.5f, {200, 30, 30, 255});
    return c;
}

// A glass on the bar.
Canvas Bar()
{
    Canvas c(kPlayerIconSize, kPlayerIconSize);
    c.Triangle(3, 2, 13, 2, 8, 8, {200, 220, 240, 255});
    c.FillRect(7, 8, 9, 13, {200, 220, 240, 255});
    c.FillRect(5, 13, 11, 14, {200, 220, 240, 255});
    return c;
}

// The tables screen's game types: a rack of 15, 10 or 6 reds seen from above, on clear
// ground so that the table colour below shows through.
constexpr int kTableIconSize = 32;

Canvas Rack(int rows)
{
    Canvas c(kTableIconSize, kTableIconSize);
    const float r = 2.4f;
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i <= row; ++i) {
            const float x = 16.0f + (float(i) - float(row) / 2) * 2 * r;
            const float y = 16.0f + (float(row) - float(rows - 1) / 2) * 1.75f * r;
            c.Disc(x, y, r, {200, 30, 30, 255});
            c.Disc(x - 0.7f, y - 0.7f, 0.7f, {255, 200, 200, 255});
        }
    return c;
}
Canvas Rack15() { return Rack(5); }
Canvas Rack10() { return Rack(4); }
Canvas Rack6() { return Rack(3); }

// A table's cloth in white, which the screen tints with the table's colour.
Canvas TableColour()
{
    Canvas c(kTableIconSize, kTableIconSize);
    c.FillRect(1, 1, 31, 31, {150, 150, 150, 255});
    c.FillRect(4, 4, 28, 28, {255, 255, 255, 255});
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
    const struct {
        const char* name;
        Canvas (*draw)();
    } kPlayerImages[] = {
        {"ui/menu/img_player_visitor.png", Visitor},
        {"ui/menu/img_player_member.png", Member},
        {"ui/menu/img_player_director.png", Director},
        {"ui/menu/img_player_chairman.png", Chairman},
        {"ui/menu/img_player_ingame.png", InGame},
        {"ui/menu/img_player_bar.png", Bar},
        {"ui/menu/img_snooker15.png", Rack15},
        {"ui/menu/img_snooker10.png", Rack10},
        {"ui/menu/img_snooker6.png", Rack6},
        {"ui/menu/img_table_color.png", TableColour},
    };
    for (const auto& image : kPlayerImages) {
        const std::string name = root + "/" + image.name;
        if (!image.draw().WritePng(name)) {
            failed = name;
            return false;
        }
    }
    return true;
}

} // namespace uiimages
