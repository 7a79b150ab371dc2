#pragma once
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>
#include <string>

namespace zo {

// The bit layout and the name of a Direct3D format, as texture loading, the display-mode
// texts and the depth-buffer clears read them. A code the table does not know gives
// "UNKNOWN" and zeros.
struct FormatInfo {
    FormatInfo() = default;
    explicit FormatInfo(uint32_t code);

    int32_t format = 0;
    int32_t bitsPerPixel = 0;
    int32_t colourBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    bool compressedOrYuv = false;
    uint64_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    int32_t redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    std::u16string name = u"UNKNOWN";
};

// The format of a Direct3D name without "D3DFMT_" (exact case); 0 for any other text.
pf::D3DFORMAT ParseFormat(const std::u16string& name);

} // namespace zo
