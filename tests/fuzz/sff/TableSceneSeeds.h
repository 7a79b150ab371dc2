#pragma once
#include <string>

namespace fuzz {
// The generated default scenes as seeds of the scene-file harness.
void WriteTableSceneSeeds(const std::string& folder);
} // namespace fuzz
