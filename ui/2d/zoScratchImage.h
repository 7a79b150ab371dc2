#pragma once
#include "platform/gfx/pfGfx.h"

#include <cstdint>
#include <vector>

namespace zo {

// An image file as a scratch texture in R8G8B8 at its own size, for reading its pixels on
// the processor. Kept apart from the effects' headers, which name the same vector types.
pf::HResult CreateScratchImage(const std::vector<uint8_t>& file, pf::IDirect3DTexture9** texture);

} // namespace zo
