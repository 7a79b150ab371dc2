#pragma once
#include <string>

namespace fuzz {

// Scenes with cells, portals and spline nodes, and node files, written by the scene writer.
void WriteSceneSeeds(const std::string& folder);

} // namespace fuzz
