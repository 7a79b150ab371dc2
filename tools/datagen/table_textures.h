#pragma once
// The table's textures, drawn in code and written as PNG files into the table's folder,
// beside the effects that name them.
#include "tools/datagen/generated_file.h"

#include <vector>

namespace datagen {

// Each ball's colour texture by the ball's Type (0 cue ball, 1 red, 2 yellow ... 7 black),
// named from the data root.
extern const char16_t* const kBallTextures[8];

// cloth, light map, wood, cushion, the ball colours and the shadow blob.
std::vector<GeneratedFile> MakeTableTextures();

} // namespace datagen
