// uiimages OUT_FOLDER
//
// Writes the console's background (OUT_FOLDER/engine/console/console.jpg, a dark
// gradient) and the mouse cursor (OUT_FOLDER/textures/imgCursorMouse.png, a 16 by 16
// arrow on a transparent ground, and the game's cursor OUT_FOLDER/textures/img_cursor.png, the
// same arrow) and the property panel's buttons
// (OUT_FOLDER/engine/buttons.png, the normal face above the pressed one, and
// OUT_FOLDER/engine/button_focus.png, a frame on a transparent ground) and the window
// selector's cursors (OUT_FOLDER/engine/cursor.png, the same arrow, and
// OUT_FOLDER/engine/cursor_add.png, a 4 by 4 grid of cells: the diagonal, horizontal and
// vertical resize arrows along the top row, the move cross below the first) into the
// folders, which must exist; and, making their folders, the fixed pictures that the
// toolkit's controls open under OUT_FOLDER/engine/ and OUT_FOLDER/textures/Spinner/
// (toolkit_images.cpp), the game screen's HUD pictures under OUT_FOLDER/textures/hud/
// (hud_images.cpp) and the lobby's common club icon OUT_FOLDER/data/clubs/icon.png
// (club_images.cpp), and the program's icon OUT_FOLDER/IDI_MAINICON.png (program_icon.cpp).
// The same run gives the same bytes.
#include "tools/uiimages/canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBackgroundSize = 256;
constexpr int kBackgroundQuality = 90;
constexpr int kCursorSize = 16;
// One face of a panel button: the texture holds two faces one above the other.
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 32;

// The arrow, its tip at the top left where the cursor's position is: 'B' outline,
// 'W' fill, '.' transparent.
const char* const kCursor[kCursorSize] = {
    "B...............",
    "BB..............",
    "BWB.............",
    "BWWB............",
    "BWWWB...........",
    "BWWWWB..........",
    "BWWWWWB.........",
    "BWWWWWWB........",
    "BWWWWWWWB.......",
    "BWWWWWWWWB......",
    "BWWWWWBBBBB.....",
    "BWWBWWB.........",
    "BWB.BWWB........",
    "BB..BWWB........",
    "B....BWWB.......",
    ".....BBB........",
};

struct Rgba {
    uint8_t r, g, b, a;
};

// One cell of the selector's cursor grid, and the grid of 4 by 4 cells.
constexpr int kCellSize = 32;
constexpr int kGridSize = 4 * kCellSize;

// A two-headed arrow through the middle of a cell along (dx, dy), white with a black rim:
// a shaft and a head at each end, drawn as discs of the pen along the lines.
void DrawCellArrow(std::vector<uint8_t>& pixels, int column, int row, int dx, int dy)
{
    const int c = kCellSize / 2, reach = kCellSize / 2 - 4, head = 6;
    auto stamp = [&](int px, int py, int radius, Rgba colour) {
        for (int y = py - radius; y <= py + radius; ++y)
            for (int x = px - radius; x <= px + radius; ++x) {
                if (x < 0 || y < 0 || x >= kCellSize || y >= kCellSize || (x - px) * (x - px) + (y - py) * (y - py) > radius * radius)
                    continue;
                uint8_t* p = &pixels[(size_t(row * kCellSize + y) * kGridSize + size_t(column * kCellSize + x)) * 4];
                p[0] = colour.r;
                p[1] = colour.g;
                p[2] = colour.b;
                p[3] = colour.a;
            }
    };
    auto line = [&](int x0, int y0, int x1, int y1, int radius, Rgba colour) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i)
            stamp(x0 + (x1 - x0) * i / std::max(steps, 1), y0 + (y1 - y0) * i / std::max(steps, 1), radius, colour);
    };
    // The heads' sides: the arrow's direction turned by 45 degrees either way.
    const int ax = dx * reach, ay = dy * reach;
    const int sx1 = -dx + dy, sy1 = -dy - dx, sx2 = -dx - dy, sy2 = -dy + dx;
    for (int pass = 0; pass < 2; ++pass) {
        const Rgba colour = pass == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
        const int radius = pass == 0 ? 2 : 1;
        line(c - ax, c - ay, c + ax, c + ay, radius, colour);
        for (int end = -1; end <= 1; end += 2) {
            const int tx = c + end * ax, ty = c + end * ay;
            line(tx, ty, tx + end * sx1 * head, ty + end * sy1 * head, radius, colour);
            line(tx, ty, tx + end * sx2 * head, ty + end * sy2 * head, radius, colour);
        }
    }
}

// A face with a one-pixel border and a vertical gradient from `top` to `bottom`.
void DrawButtonFace(std::vector<uint8_t>& pixels, int firstRow, Rgba top, Rgba bottom, Rgba border)
{
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < kButtonWidth; ++x) {
            uint8_t* p = &pixels[(size_t(firstRow + y) * kButtonWidth + size_t(x)) * 4];
            const bool edge = x == 0 || y == 0 || x == kButtonWidth - 1 || y == kButtonHeight - 1;
            const int t = y * 255 / (kButtonHeight - 1);
            const Rgba c = edge ? border
                                : Rgba{uint8_t((top.r * (255 - t) + bottom.r * t) / 255),
                                       uint8_t((top.g * (255 - t) + bottom.g * t) / 255),
                                       uint8_t((top.b * (255 - t) + bottom.b * t) / 255), 255};
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "uiimages: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: uiimages OUT_FOLDER");
    const std::string folder = argv[1];

    // From a dark slate at the top to a deeper blue at the bottom.
    std::vector<uint8_t> background(size_t(kBackgroundSize) * kBackgroundSize * 3);
    for (int y = 0; y < kBackgroundSize; ++y)
        for (int x = 0; x < kBackgroundSize; ++x) {
            uint8_t* p = &background[(size_t(y) * kBackgroundSize + size_t(x)) * 3];
            p[0] = uint8_t(40 - y * 24 / kBackgroundSize);
            p[1] = uint8_t(48 - y * 16 / kBackgroundSize);
            p[2] = uint8_t(64 + y * 32 / kBackgroundSize);
        }
    const std::string backgroundFile = folder + "/engine/console/console.jpg";
    if (!stbi_write_jpg(backgroundFile.c_str(), kBackgroundSize, kBackgroundSize, 3, background.data(),
                        kBackgroundQuality))
        return Fail("cannot write " + backgroundFile);

    std::vector<uint8_t> cursor(size_t(kCursorSize) * kCursorSize * 4, 0);
    for (int y = 0; y < kCursorSize; ++y)
        for (int x = 0; x < kCursorSize; ++x) {
            uint8_t* p = &cursor[(size_t(y) * kCursorSize + size_t(x)) * 4];
            const char c = kCursor[y][x];
            if (c == '.')
                continue;
            p[0] = p[1] = p[2] = c == 'W' ? 255 : 0;
            p[3] = 255;
        }
    stbi_write_png_compression_level = 9;
    const std::string cursorFile = folder + "/textures/imgCursorMouse.png";
    if (!stbi_write_png(cursorFile.c_str(), kCursorSize, kCursorSize, 4, cursor.data(), kCursorSize * 4))
        return Fail("cannot write " + cursorFile);

    // The game's own cursor, named by its settings ("cursorFile").
    const std::string gameCursorFile = folder + "/textures/img_cursor.png";
    if (!stbi_write_png(gameCursorFile.c_str(), kCursorSize, kCursorSize, 4, cursor.data(), kCursorSize * 4))
        return Fail("cannot write " + gameCursorFile);

    const std::string selectorCursorFile = folder + "/engine/cursor.png";
    if (!stbi_write_png(selectorCursorFile.c_str(), kCursorSize, kCursorSize, 4, cursor.data(), kCursorSize * 4))
        return Fail("cannot write " + selectorCursorFile);
    // Cells by (column, row): NE-SW, NW-SE, W-E and N-S along the top, the move cross
    // (both straight arrows) at the start of the second row.
    std::vector<uint8_t> grid(size_t(kGridSize) * kGridSize * 4, 0);
    DrawCellArrow(grid, 0, 0, 1, -1);
    DrawCellArrow(grid, 1, 0, 1, 1);
    DrawCellArrow(grid, 2, 0, 1, 0);
    DrawCellArrow(grid, 3, 0, 0, 1);
    DrawCellArrow(grid, 0, 1, 1, 0);
    DrawCellArrow(grid, 0, 1, 0, 1);
    const std::string gridFile = folder + "/engine/cursor_add.png";
    if (!stbi_write_png(gridFile.c_str(), kGridSize, kGridSize, 4, grid.data(), kGridSize * 4))
        return Fail("cannot write " + gridFile);

    std::vector<uint8_t> buttons(size_t(kButtonWidth) * kButtonHeight * 2 * 4, 0);
    DrawButtonFace(buttons, 0, {70, 90, 140, 255}, {30, 40, 90, 255}, {170, 190, 230, 255});
    DrawButtonFace(buttons, kButtonHeight, {30, 40, 90, 255}, {60, 80, 130, 255}, {230, 230, 140, 255});
    const std::string buttonsFile = folder + "/engine/buttons.png";
    if (!stbi_write_png(buttonsFile.c_str(), kButtonWidth, kButtonHeight * 2, 4, buttons.data(), kButtonWidth * 4))
        return Fail("cannot write " + buttonsFile);

    std::vector<uint8_t> focus(size_t(kButtonWidth) * kButtonHeight * 4, 0);
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < kButtonWidth; ++x) {
            if (x > 1 && y > 1 && x < kButtonWidth - 2 && y < kButtonHeight - 2)
                continue;
            uint8_t* p = &focus[(size_t(y) * kButtonWidth + size_t(x)) * 4];
            p[0] = p[1] = 255;
            p[2] = 0;
            p[3] = 255;
        }
    const std::string focusFile = folder + "/engine/button_focus.png";
    if (!stbi_write_png(focusFile.c_str(), kButtonWidth, kButtonHeight, 4, focus.data(), kButtonWidth * 4))
        return Fail("cannot write " + focusFile);

    std::string failed;
    if (!uiimages::WriteToolkitImages(folder, failed) || !uiimages::WriteHudImages(folder, failed) ||
        !uiimages::WriteClubImages(folder, failed) || !uiimages::WriteProgramIcon(folder, failed))
        return Fail("cannot write " + failed);
    return 0;
}
