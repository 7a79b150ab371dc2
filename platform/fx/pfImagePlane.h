#pragma once
#include "platform/gfx/pfGfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One two-dimensional image in floating point, four channels a texel (red, green, blue,
// alpha, 0 to 1 for every format but the float ones), rows from the top: what the image
// layer resizes, converts and packs into the graphics layer's formats.
namespace pf::image {

struct Plane {
    uint32_t width = 0, height = 0;
    std::vector<float> texels;

    Plane() = default;
    Plane(uint32_t w, uint32_t h) : width(w), height(h), texels(size_t(w) * h * 4, 0.0f) {}
    float* At(uint32_t x, uint32_t y) { return texels.data() + (size_t(y) * width + x) * 4; }
    const float* At(uint32_t x, uint32_t y) const { return texels.data() + (size_t(y) * width + x) * 4; }
};

// Whether the layer can pack and unpack the format.
bool IsKnownFormat(D3DFORMAT format);
bool IsBlockFormat(D3DFORMAT format);   // DXT1-5: 4 by 4 texels a block
uint32_t FormatBits(D3DFORMAT format);  // bits a texel (4 or 8 for the block formats)
bool FormatHasAlpha(D3DFORMAT format);
const char* FormatName(D3DFORMAT format);

// The masks of a format described by masks (RGB, luminance or alpha only), and the
// format of such a description; D3DFMT_UNKNOWN when no format matches.
struct FormatMasks {
    uint32_t bits = 0, r = 0, g = 0, b = 0, a = 0;
    bool luminance = false;
};
bool GetFormatMasks(D3DFORMAT format, FormatMasks& masks);
D3DFORMAT FindFormatByMasks(const FormatMasks& masks);

// Bytes of one row of texels (of blocks for DXT) and the number of such rows.
size_t RowBytes(D3DFORMAT format, uint32_t width);
uint32_t RowCount(D3DFORMAT format, uint32_t height);
inline size_t LevelBytes(D3DFORMAT format, uint32_t width, uint32_t height)
{
    return RowBytes(format, width) * RowCount(format, height);
}

// Writes the plane into locked memory of the format (rows `pitch` bytes apart), and
// reads it back. The colour keeps what the format keeps: DXT2 and DXT4 store it
// premultiplied by alpha and give it back divided.
void PackPlane(const Plane& plane, D3DFORMAT format, uint8_t* bits, size_t pitch);
void UnpackPlane(const uint8_t* bits, size_t pitch, D3DFORMAT format, Plane& plane);

// The plane at another size. The box filter averages the source area under each target
// texel (for any ratio, up or down); point takes the texel under its centre.
Plane Resize(const Plane& source, uint32_t width, uint32_t height, bool point);

// Slices of a volume at another size: each slice as Resize, then across the slices.
std::vector<Plane> ResizeVolume(const std::vector<Plane>& slices, uint32_t width, uint32_t height, uint32_t depth,
                                bool point);

// The next level of a mip chain: half the size, at least 1.
inline uint32_t NextLevel(uint32_t size)
{
    return size > 1 ? size / 2 : 1;
}
uint32_t FullChain(uint32_t width, uint32_t height, uint32_t depth = 1);   // levels down to 1 by 1 (by 1)

} // namespace pf::image
