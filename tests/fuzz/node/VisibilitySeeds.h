#pragma once
#include <string>

namespace fuzz {

// The KD-tree node (204) and the visible-set node with its data (205, 206) inside a
// node: written by their own writers, and damaged words, indices and counts by hand.
void WriteVisibilitySeeds(const std::string& folder);

} // namespace fuzz
