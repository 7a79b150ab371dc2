/*
 * Declares the writer of node seeds, physics and light included.
 */
#pragma once
#include <string>

namespace fuzz {

void WriteNodeSeeds(const std::string& folder);

} // namespace fuzz
