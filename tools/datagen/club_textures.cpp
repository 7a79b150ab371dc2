// The club's pictures, drawn in code: the street tiles behind the club's name, the
// tables' cloth, the notice board's cork with its notes and the players' picture.
#include "base/xRand.h"
#include "tools/datagen/club_files.h"
#include "tools/datagen/image.h"

#include <cmath>

namespace datagen {

namespace {

constexpr uint32_t kTilesSeed = 91, kClothSeed = 92, kBoardSeed = 93, kPictureSeed = 94;

float ClubNoise(x::Rand& rand) { return float(rand.Next()) / 32768.0f; }

// Slate-blue paving stones in a running bond, each stone its own shade, dark joints
// between them: the club paints its name over it in warm yellow.
GeneratedFile ClubStreetTiles()
{
    constexpr int kStoneWidth = 32, kStoneHeight = 16;
    Image image(256, 64, 3);
    x::Rand rand(kTilesSeed);
    float shade[4][8];
    for (auto& row : shade)
        for (float& s : row)
            s = 0.75f + 0.25f * ClubNoise(rand);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const int row = y / kStoneHeight;
            const int shifted = x + (row % 2) * kStoneWidth / 2;
            const int column = (shifted / kStoneWidth) % 8;
            const bool joint = y % kStoneHeight == 0 || shifted % kStoneWidth == 0;
            const float v = joint ? 0.35f : shade[row][column] * (0.9f + 0.1f * ClubNoise(rand));
            image.Set(x, y, {0.20f * v, 0.26f * v, 0.36f * v});
        }
    return image.Png(kClubSignTexture);
}

GeneratedFile ClubCloth()
{
    Image image(32, 32, 3);
    x::Rand rand(kClothSeed);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float v = 0.9f + 0.1f * ClubNoise(rand);
            image.Set(x, y, {0.10f * v, 0.45f * v, 0.18f * v});
        }
    return image.Png(kClubSurfaces[0]);
}

// Cork with four pale notes pinned on it.
GeneratedFile ClubBoard()
{
    Image image(64, 64, 3);
    x::Rand rand(kBoardSeed);
    struct Note {
        int x0, y0, x1, y1;
    } const notes[] = {{6, 6, 28, 26}, {34, 8, 58, 30}, {8, 34, 30, 58}, {36, 36, 56, 56}};
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            bool paper = false, line = false;
            for (const Note& n : notes)
                if (x >= n.x0 && x < n.x1 && y >= n.y0 && y < n.y1) {
                    paper = true;
                    line = (y - n.y0) % 4 == 3 && x > n.x0 + 2 && x < n.x1 - 2;
                }
            const float v = 0.85f + 0.15f * ClubNoise(rand);
            if (line)
                image.Set(x, y, {0.3f, 0.3f, 0.4f});
            else if (paper)
                image.Set(x, y, {0.95f * v, 0.93f * v, 0.85f * v});
            else
                image.Set(x, y, {0.62f * v, 0.45f * v, 0.28f * v});
        }
    return image.Png(kClubSurfaces[1]);
}

// A player at the table against a dark ground: a pale head and shoulders over a green
// strip.
GeneratedFile ClubPicture()
{
    Image image(64, 64, 3);
    x::Rand rand(kPictureSeed);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float dx = float(x - 32), dyHead = float(y - 22), dyBody = float(y - 50);
            const bool head = dx * dx + dyHead * dyHead < 81.0f;
            const bool body = y > 34 && y < 52 && dx * dx + dyBody * dyBody < 380.0f;
            const float v = 0.9f + 0.1f * ClubNoise(rand);
            if (head)
                image.Set(x, y, {0.85f * v, 0.68f * v, 0.55f * v});
            else if (body)
                image.Set(x, y, {0.15f * v, 0.15f * v, 0.18f * v});
            else if (y >= 52)
                image.Set(x, y, {0.10f * v, 0.42f * v, 0.16f * v});
            else
                image.Set(x, y, {0.30f * v, 0.22f * v, 0.14f * v});
        }
    return image.Png(kClubSurfaces[2]);
}

} // namespace

std::vector<GeneratedFile> MakeClubTextures() { return {ClubStreetTiles(), ClubCloth(), ClubBoard(), ClubPicture()}; }

} // namespace datagen
