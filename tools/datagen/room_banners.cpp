// The banners drawn in code: a field of the club's colour with a light frame and a band
// across the middle, so that each club's set is told apart at a glance.
#include "tools/datagen/room_banners.h"

#include "tools/datagen/image.h"

#include <string>

namespace datagen {

namespace {

constexpr int kBannerWidth = 128, kBannerHeight = 32;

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

} // namespace

std::vector<GeneratedFile> MakeRoomBanners()
{
    std::vector<GeneratedFile> files;
    for (const BannerLook& look : kBannerLooks)
        files.push_back(Banner(look));
    return files;
}

} // namespace datagen
