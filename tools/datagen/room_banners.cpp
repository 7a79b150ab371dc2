// The banners drawn in code: a field of the club's colour with a light frame and a band
// across the middle, so that each club's set is told apart at a glance.
#include "tools/datagen/room_banners.h"

#include "tools/datagen/image.h"
#include "tools/datagen/room_scene.h"
#include "tools/datagen/scene_parts.h"
#include "tools/datagen/table_meshes.h"

#include <string>

namespace datagen {

namespace {

constexpr int kBannerWidth = 128, kBannerHeight = 32;
// Each banner hangs this far over the floor, this wide and high (the picture's shape),
// a little in front of its wall so that the wall's depth never wins.
constexpr float kBannerBottom = 3.4f, kBannerLength = 4.0f, kBannerHeightM = 1.0f, kBannerGap = 0.02f;

struct BannerLook {
    const char16_t* folder;   // null: the room's own
    Rgb field, band;
};

constexpr BannerLook kBannerLooks[] = {
    {nullptr, {0.35f, 0.35f, 0.38f}, {0.85f, 0.85f, 0.80f}},
    {kBannerClubs[0], {0.55f, 0.10f, 0.12f}, {0.95f, 0.80f, 0.30f}},
    {kBannerClubs[1], {0.10f, 0.25f, 0.55f}, {0.75f, 0.90f, 0.95f}},
};

GeneratedFile Banner(const BannerLook& look)
{
    Image image(kBannerWidth, kBannerHeight, 3);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const bool frame = x < 2 || y < 2 || x >= kBannerWidth - 2 || y >= kBannerHeight - 2;
            const bool band = y >= kBannerHeight / 2 - 3 && y < kBannerHeight / 2 + 3;
            image.Set(x, y, frame || band ? look.band : look.field);
        }
    const std::u16string stem = std::u16string(kRoomBanner).substr(0, std::u16string(kRoomBanner).size() - 1);
    const std::u16string file = stem.substr(stem.rfind(u'\\') + 1) + u"png";
    const std::u16string name = look.folder ? u"scene\\room\\banners\\" + std::u16string(look.folder) + u"\\" + file
                                            : u"scene\\room\\" + file;
    return image.Png(name.c_str());
}

// The banner on the wall whose inward normal is (nx, 0, nz), centred on the wall.
void AddWallBanner(MeshBuilder& mesh, float nx, float nz, float distance, float bottom)
{
    // Along the wall, left to right as seen from the room.
    const float ax = -nz, az = nx;
    const float cx = -nx * (distance - kBannerGap), cz = -nz * (distance - kBannerGap);
    const float h = kBannerLength / 2, top = bottom + kBannerHeightM;
    const uint16_t a = mesh.Add({{cx - ax * h, top, cz - az * h}, {nx, 0, nz}, {0, 0}});
    const uint16_t b = mesh.Add({{cx + ax * h, top, cz + az * h}, {nx, 0, nz}, {1, 0}});
    const uint16_t c = mesh.Add({{cx + ax * h, bottom, cz + az * h}, {nx, 0, nz}, {1, 1}});
    const uint16_t d = mesh.Add({{cx - ax * h, bottom, cz - az * h}, {nx, 0, nz}, {0, 1}});
    // Both windings: the banner shows whichever way the pipeline culls.
    mesh.Quad(a, b, c, d);
    mesh.Quad(a, d, c, b);
}

} // namespace

void AddRoomBanners(zo::Node& root, float halfX, float halfZ, float floorY)
{
    MeshBuilder mesh;
    AddWallBanner(mesh, 0, 1, halfZ, floorY + kBannerBottom);
    AddWallBanner(mesh, 0, -1, halfZ, floorY + kBannerBottom);
    AddWallBanner(mesh, 1, 0, halfX, floorY + kBannerBottom);
    AddWallBanner(mesh, -1, 0, halfX, floorY + kBannerBottom);
    x::H<zo::Material> material = EffectMaterial(kRoomEffects[0]);
    AddTexture(*material, u"g_texSurface", kRoomBanner);
    root.AddChild(MeshOnlyNode(u"Room\\Banners", mesh.Build(), material.GetPtr()).GetPtr());
}

std::vector<GeneratedFile> MakeRoomBanners()
{
    std::vector<GeneratedFile> files;
    for (const BannerLook& look : kBannerLooks)
        files.push_back(Banner(look));
    return files;
}

} // namespace datagen
