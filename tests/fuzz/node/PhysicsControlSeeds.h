#pragma once
#include <string>

namespace fuzz {

// The physics controller's chunk inside a node: geometries by class name, a name that is
// no geometry, truncated matrices.
void WritePhysicsControlSeeds(const std::string& folder);

} // namespace fuzz
