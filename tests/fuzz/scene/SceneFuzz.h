#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The bytes as a whole scene file and as a node file, through the loaders the program
// uses. A scene that loads is run for a frame (update, visibility from a camera inside
// it, the render pass) and, without props, written again: what was written must load.
void LoadScene(const uint8_t* data, size_t size);

} // namespace fuzz
