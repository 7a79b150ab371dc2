#pragma once
#include <string>

namespace fuzz {

// Lights: the record chunk, the colour controller shared by two lights, both chunk
// orders, a record cut short and one without its close id.
void WriteLightSeeds(const std::string& folder);

} // namespace fuzz
