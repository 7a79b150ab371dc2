// uiimages OUT_FOLDER
//
// Writes the console's background (OUT_FOLDER/engine/console/console.jpg, a dark
// gradient) and the mouse cursor (OUT_FOLDER/textures/imgCursorMouse.png, a 16 by 16
// arrow on a transparent ground) into the folders, which must exist. The same run gives
// the same bytes.
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBackgroundSize = 256;
constexpr int kBackgroundQuality = 90;
constexpr int kCursorSize = 16;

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
    return 0;
}
