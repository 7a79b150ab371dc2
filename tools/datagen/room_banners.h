#pragma once
// The room's banner pictures: the one the room's scene names and each club's own version
// in its folder below "scene\room\banners".
#include "tools/datagen/generated_file.h"

#include <vector>

namespace zo {
class Node;
}

namespace datagen {

// The banner's file as the room names it: "banner" in the name and any image type.
inline constexpr char16_t kRoomBanner[] = u"scene\\room\\banner_end.*";
// The clubs that show their own banners, by the folder's name (the gameserver's club first).
inline constexpr const char16_t* kBannerClubs[] = {u"bar", u"riverside"};

std::vector<GeneratedFile> MakeRoomBanners();
// One banner high on each of the four walls, whose inner faces stand halfX and halfZ
// from the table's centre, above a floor at floorY.
void AddRoomBanners(zo::Node& root, float halfX, float halfZ, float floorY);

} // namespace datagen
