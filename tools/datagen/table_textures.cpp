#include "tools/datagen/table_textures.h"

#include "base/xRand.h"
#include "tools/datagen/image.h"
#include "tools/datagen/table/table_description.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datagen {

const char16_t* const kBallTextures[8] = {
    u"SnookerTable\\ball_white.png", u"SnookerTable\\ball_red.png",  u"SnookerTable\\ball_yellow.png",
    u"SnookerTable\\ball_green.png", u"SnookerTable\\ball_brown.png", u"SnookerTable\\ball_blue.png",
    u"SnookerTable\\ball_pink.png",  u"SnookerTable\\ball_black.png",
};

namespace {

// Every texture's noise comes from its own fixed seed, so each run draws the same.
constexpr uint32_t kClothSeed = 71, kWoodSeed = 72, kCushionSeed = 73;

const Rgb kBallColours[8] = {
    {0.95f, 0.94f, 0.90f}, {0.78f, 0.05f, 0.05f}, {0.96f, 0.84f, 0.08f}, {0.05f, 0.50f, 0.22f},
    {0.48f, 0.27f, 0.10f}, {0.08f, 0.20f, 0.78f}, {0.96f, 0.52f, 0.62f}, {0.05f, 0.05f, 0.05f},
};

// A value in [0, 1) from the runtime's generator.
float Noise(x::Rand& rand) { return float(rand.Next()) / 32768.0f; }

// Near white with a fine weave: the table's colour parameter gives the cloth its colour.
GeneratedFile Cloth()
{
    Image image(64, 64, 3);
    x::Rand rand(kClothSeed);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float weave = ((x + y) % 2 == 0) ? 0.02f : 0.0f;
            const float v = 0.90f + weave + 0.08f * Noise(rand);
            image.Set(x, y, {v, v, v});
        }
    return image.Png(u"SnookerTable\\cloth.png");
}

// The light of the two lamps on the cloth, u across and v along the cloth, darker toward
// the cushions.
GeneratedFile LightMap()
{
    Image image(64, 128, 3);
    const float ex = table::kHalfWidth + 0.05f, ez = table::kHalfLength + 0.05f;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float px = (float(x) + 0.5f) / float(image.Width()) * 2 * ex - ex;
            const float pz = (float(y) + 0.5f) / float(image.Height()) * 2 * ez - ez;
            float light = 0;
            for (const zo::Spline::Point& lamp : TableLamps()) {
                const float dx = px - lamp.x, dz = pz - lamp.z, h = lamp.y;
                const float d2 = dx * dx + dz * dz + h * h;
                light += h * h * h / (d2 * std::sqrt(d2));   // the cosine over the square of the distance
            }
            const float v = std::clamp(0.45f + 0.6f * light, 0.0f, 1.0f);
            image.Set(x, y, {v, v, v});
        }
    return image.Png(u"SnookerTable\\lightmap.png");
}

// Mahogany with its grain along v.
GeneratedFile Wood()
{
    Image image(128, 128, 3);
    x::Rand rand(kWoodSeed);
    float phase[128];
    for (float& p : phase)
        p = Noise(rand) * 6.2831853f;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float grain = 0.5f + 0.5f * std::sin(float(x) * 0.45f + 1.5f * std::sin(float(y) * 0.05f + phase[x % 16]));
            const float v = 0.75f + 0.25f * grain + 0.05f * Noise(rand);
            image.Set(x, y, {0.42f * v, 0.18f * v, 0.08f * v});
        }
    return image.Png(u"SnookerTable\\wood.png");
}

// The cushions' cloth, a little darker than the bed's.
GeneratedFile Cushion()
{
    Image image(32, 32, 3);
    x::Rand rand(kCushionSeed);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float v = 0.85f + 0.15f * Noise(rand);
            image.Set(x, y, {0.10f * v, 0.42f * v, 0.16f * v});
        }
    return image.Png(u"SnookerTable\\cushion.png");
}

GeneratedFile Ball(int type)
{
    Image image(16, 8, 3);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.Set(x, y, kBallColours[type]);
    return image.Png(kBallTextures[type]);
}

// Black, its alpha falling from the middle to nothing at the edge.
GeneratedFile Shadow()
{
    Image image(32, 32, 4);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float dx = (float(x) + 0.5f) / 16.0f - 1.0f, dy = (float(y) + 0.5f) / 16.0f - 1.0f;
            const float r2 = dx * dx + dy * dy;
            image.Set(x, y, {0, 0, 0}, r2 >= 1.0f ? 0.0f : 0.65f * (1.0f - r2) * (1.0f - r2));
        }
    return image.Png(u"SnookerTable\\shadow.png");
}

} // namespace

std::vector<GeneratedFile> MakeTableTextures()
{
    std::vector<GeneratedFile> files = {Cloth(), LightMap(), Wood(), Cushion()};
    for (int type = 0; type < 8; ++type)
        files.push_back(Ball(type));
    files.push_back(Shadow());
    return files;
}

} // namespace datagen
