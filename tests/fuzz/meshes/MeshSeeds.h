/*
 * Declares the function that writes the mesh seeds into a folder.
 */
#pragma once
#include <string>

namespace fuzz {

void WriteMeshSeeds(const std::string& folder);

} // namespace fuzz
