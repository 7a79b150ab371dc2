#pragma once
// The room's banner pictures: the one the room's scene names and each club's own version
// in its folder below "scene\room\banners".
#include "tools/datagen/generated_file.h"

#include <vector>

namespace datagen {

// The banner's file as the room names it: "banner" in the name and any image type.
inline constexpr char16_t kRoomBanner[] = u"scene\\room\\banner_end.*";
// The clubs that show their own banners, by the folder's name (the gameserver's club first).
inline constexpr const char16_t* kBannerClubs[] = {u"bar", u"riverside"};

std::vector<GeneratedFile> MakeRoomBanners();

} // namespace datagen
