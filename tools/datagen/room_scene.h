#pragma once
// The room around the table: its scene with the stands' seats, its textures and their
// surfaces.
#include "tools/datagen/generated_file.h"

#include <vector>

namespace datagen {

// The stands' seats: on both long sides of the table, five rows rising away from it,
// four seats a row on each side.
inline constexpr int kRoomRows = 5;
inline constexpr int kRoomSeatsPerRow = 8;   // both sides together
inline constexpr int kRoomSeatCount = kRoomRows * kRoomSeatsPerRow;

// "scene\room\scene.sff": floor, walls, the stands with their chairs, the lamps' shades
// and lights, and a node for each seat whose props make it a spectator of its row.
GeneratedFile MakeRoomScene();
// The textures the room's materials name and "scene\room\BindSurfaces.xml".
std::vector<GeneratedFile> MakeRoomTextures();

// The effects the room's materials name, hand-written beside the scene.
extern const char16_t* const kRoomEffects[2];
extern const char16_t* const kRoomTextures[4];

} // namespace datagen
