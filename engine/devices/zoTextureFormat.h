#pragma once
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>

namespace zo {

class GfxDevice;

// What a texture load asks of the device's format table.
struct FormatRequest {
    pf::D3DRESOURCETYPE resourceType = pf::D3DRTYPE_TEXTURE;
    int32_t bitsPerPixel = 0;
    int32_t alphaBits = 0;
    bool wantsAlpha = false;
    bool wantsCompressed = false;
    bool found = false;
    pf::D3DFORMAT format = pf::D3DFMT_UNKNOWN;
};

// Scores every format of the device's table for the request, sorts the scores (equal
// ones keep the table's order) and takes the best one the device accepts, trying the
// later of two equal ones first. The scores stay in the device's score table.
bool FindTextureFormat(GfxDevice& device, FormatRequest& request);

} // namespace zo
