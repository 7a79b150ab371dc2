// The room's textures, drawn in code, and the surfaces the floor and the stands stand for.
#include "base/xRand.h"
#include "engine/particles/zoSurfaceProps.h"
#include "tools/datagen/image.h"
#include "tools/datagen/room_scene.h"

#include <cmath>

namespace datagen {

namespace {

// Each texture's noise from its own fixed seed.
constexpr uint32_t kFloorSeed = 81, kWallSeed = 82, kStandSeed = 83, kSeatSeed = 84;

float RoomNoise(x::Rand& rand) { return float(rand.Next()) / 32768.0f; }

// Oak boards along z, each plank its own shade.
GeneratedFile Floor()
{
    Image image(128, 128, 3);
    x::Rand rand(kFloorSeed);
    float plank[8];
    for (float& p : plank)
        p = 0.85f + 0.15f * RoomNoise(rand);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const int board = x / 16;
            const bool seam = x % 16 == 0 || (y + board * 37) % 128 == 0;
            const float grain = 0.92f + 0.08f * std::sin(float(y) * 0.3f + float(board) * 1.7f);
            const float v = seam ? 0.45f : plank[board] * grain * (0.95f + 0.05f * RoomNoise(rand));
            image.Set(x, y, {0.55f * v, 0.38f * v, 0.22f * v});
        }
    return image.Png(kRoomTextures[0]);
}

// Dark green panels with a lighter frame.
GeneratedFile Wall()
{
    Image image(64, 64, 3);
    x::Rand rand(kWallSeed);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const bool frame = x < 3 || y < 3 || x > 60 || y > 60;
            const float v = (frame ? 1.25f : 1.0f) * (0.92f + 0.08f * RoomNoise(rand));
            image.Set(x, y, {0.16f * v, 0.24f * v, 0.20f * v});
        }
    return image.Png(kRoomTextures[1]);
}

// The risers' dark carpet.
GeneratedFile Stand()
{
    Image image(32, 32, 3);
    x::Rand rand(kStandSeed);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float v = 0.8f + 0.2f * RoomNoise(rand);
            image.Set(x, y, {0.20f * v, 0.18f * v, 0.22f * v});
        }
    return image.Png(kRoomTextures[2]);
}

// The chairs' red fabric.
GeneratedFile Seat()
{
    Image image(32, 32, 3);
    x::Rand rand(kSeatSeed);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float v = ((x + y) % 4 < 2 ? 1.0f : 0.9f) * (0.9f + 0.1f * RoomNoise(rand));
            image.Set(x, y, {0.55f * v, 0.08f * v, 0.10f * v});
        }
    return image.Png(kRoomTextures[3]);
}

// The floor and the risers are wood for what lands on them.
GeneratedFile Bindings()
{
    x::H<zo::SurfacesBinder> binder(new zo::SurfacesBinder);
    for (const char16_t* file : {u"floor.png", u"stand.png"}) {
        x::H<zo::XMLSurface> surface(new zo::XMLSurface);
        surface->SetFilename(file);
        surface->SetPropName(u"wood");
        binder->surfaces.push_back(surface);
    }
    return SavedObjectFile(*binder, u"scene\\room\\BindSurfaces.xml");
}

} // namespace

std::vector<GeneratedFile> MakeRoomTextures() { return {Floor(), Wall(), Stand(), Seat(), Bindings()}; }

} // namespace datagen
