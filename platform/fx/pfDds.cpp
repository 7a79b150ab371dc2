/*
 * Reads and writes the DDS texture container over raw bytes. Reading checks the header field by
 * field, turns the pixel format record into a D3DFORMAT, then walks the texel data face by face
 * and level by level, recording a pointer and a size per level without copying texels. The
 * caller's buffer therefore has to outlive the DdsFile filled from it. Writing goes the other way
 * for a single 2D image, and describes its format with masks where the format has them and with a
 * FourCC otherwise.
 */
#include "platform/fx/pfDds.h"

#include "platform/fx/pfImagePlane.h"

#include <algorithm>
#include <cstdio>

namespace pf::image {

namespace {

constexpr uint32_t kMagic = MakeFourCC('D', 'D', 'S', ' ');
constexpr uint32_t kHeaderSize = 124, kPixelFormatSize = 32;
constexpr size_t kHeaderEnd = 4 + kHeaderSize;

// Header flags, pixel-format flags and capabilities.
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_PIXELFORMAT = 0x1000,
                   DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                   DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

// Formats a FourCC field may name by number, as Direct3D's own writers do.
const D3DFORMAT kNumberedFormats[] = {
    D3DFMT_A16B16G16R16, D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F,
    D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F,
};
const D3DFORMAT kBlockFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};

// Assembles a little-endian value byte by byte, so neither alignment nor the host's byte order
// matters: 7C 00 00 00 gives 124. There is no bounds check; the caller must know that offset + 3
// lies inside the data.
uint32_t Word(const uint8_t* data, size_t offset)
{
    return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
           uint32_t(data[offset + 3]) << 24;
}

void PutWord(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(value >> (8 * i));
}

bool Fail(std::string& error, const char* text)
{
    error = text;
    return false;
}

std::string FourCCText(uint32_t code)
{
    char text[32];
    bool printable = true;
    for (int i = 0; i < 4; ++i)
        printable = printable && ((code >> (8 * i)) & 0xFF) >= 0x20 && ((code >> (8 * i)) & 0xFF) < 0x7F;
    if (printable)
        std::snprintf(text, sizeof text, "'%c%c%c%c'", char(code), char(code >> 8), char(code >> 16), char(code >> 24));
    else
        std::snprintf(text, sizeof text, "%u", code);
    return text;
}

// Needs the full 128-byte header to be present, which ReadDds checks first. Returns D3DFMT_UNKNOWN
// with the reason in error when nothing matches.
D3DFORMAT FormatOf(const uint8_t* data, std::string& error)
{
    // The pixel format record starts 76 bytes into the header.
    const size_t pf = 4 + 72;
    const uint32_t flags = Word(data, pf + 4), fourCC = Word(data, pf + 8);
    if (flags & DDPF_FOURCC) {
        for (D3DFORMAT f : kBlockFormats)
            if (fourCC == f)
                return f;
        for (D3DFORMAT f : kNumberedFormats)
            if (fourCC == f)
                return f;
        error = fourCC == MakeFourCC('D', 'X', '1', '0') ? "DDS: the extended (DX10) header is not supported"
                                                          : "DDS: unsupported FourCC " + FourCCText(fourCC);
        return D3DFMT_UNKNOWN;
    }
    FormatMasks masks;
    masks.bits = Word(data, pf + 12);
    masks.r = Word(data, pf + 16);
    masks.g = Word(data, pf + 20);
    masks.b = Word(data, pf + 24);
    // The alpha mask counts only when a flag announces it; a stray value left in the field could
    // otherwise keep the masks from matching a known format.
    masks.a = (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? Word(data, pf + 28) : 0;
    masks.luminance = flags & DDPF_LUMINANCE;
    if (flags & DDPF_ALPHA) {
        masks.r = masks.g = masks.b = 0;
    } else if (!(flags & (DDPF_RGB | DDPF_LUMINANCE))) {
        error = "DDS: the pixel format is neither FourCC, RGB, luminance nor alpha";
        return D3DFMT_UNKNOWN;
    }
    // Luminance is looked up by the red mask alone, so files that repeat it in green and blue end
    // up with the same masks.
    if (masks.luminance)
        masks.g = masks.b = 0;
    const D3DFORMAT format = FindFormatByMasks(masks);
    if (format == D3DFMT_UNKNOWN) {
        char text[160];
        std::snprintf(text, sizeof text, "DDS: no format has %u bits with the masks %08X %08X %08X %08X", masks.bits,
                      masks.r, masks.g, masks.b, masks.a);
        error = text;
    }
    return format;
}

} // namespace

bool IsDds(const uint8_t* data, size_t size)
{
    return size >= 4 && Word(data, 0) == kMagic;
}

bool ReadDds(const uint8_t* data, size_t size, DdsFile& file, std::string& error)
{
    file = DdsFile{};
    if (!IsDds(data, size))
        return Fail(error, "DDS: not a DDS file");
    // Has to precede the reads below, which reach up to byte 115 of the file and check no bounds
    // themselves.
    if (size < kHeaderEnd)
        return Fail(error, "DDS: the file ends inside its header");
    if (Word(data, 4) != kHeaderSize || Word(data, 4 + 72) != kPixelFormatSize)
        return Fail(error, "DDS: the header has a wrong size");
    const uint32_t height = Word(data, 4 + 8), width = Word(data, 4 + 12);
    const uint32_t caps2 = Word(data, 4 + 108);
    const bool volume = caps2 & DDSCAPS2_VOLUME, cube = caps2 & DDSCAPS2_CUBEMAP;
    // The depth field is read for volumes only; for other files its content is ignored and the
    // depth is 1.
    const uint32_t depth = volume ? Word(data, 4 + 20) : 1;
    if (width == 0 || height == 0 || depth == 0)
        return Fail(error, "DDS: the image has no texels");
    if (width > kMaxImageSide || height > kMaxImageSide || depth > kMaxImageSide)
        return Fail(error, "DDS: a side is larger than 16384");
    if (volume && cube)
        return Fail(error, "DDS: a file cannot be both a cube map and a volume");
    if (cube && (caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES)
        return Fail(error, "DDS: a cube map without all six faces is not supported");
    if (cube && width != height)
        return Fail(error, "DDS: the faces of a cube map are not square");

    // Length of a full chain down to a single texel: for 256x64 the side 256 is halved eight
    // times, which gives 9 levels.
    uint32_t chain = 1;
    for (uint32_t s = std::max({width, height, depth}); s > 1; s /= 2)
        ++chain;
    // A count of zero stands for a single level.
    const uint32_t mips = std::max(1u, Word(data, 4 + 24));
    if (mips > chain)
        return Fail(error, "DDS: more mip levels than the image has");

    const D3DFORMAT format = FormatOf(data, error);
    if (format == D3DFMT_UNKNOWN)
        return false;

    const uint32_t faces = cube ? 6 : 1;
    size_t offset = kHeaderEnd;
    file.faces.resize(faces);
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t l = 0; l < mips; ++l) {
            DdsLevel level;
            // Sides shrink independently and stop at 1: level 7 of a 256x64 image is 2x1.
            level.width = std::max(1u, width >> l);
            level.height = std::max(1u, height >> l);
            level.depth = std::max(1u, depth >> l);
            level.sliceBytes = LevelBytes(format, level.width, level.height);
            const size_t bytes = level.sliceBytes * level.depth;   // at most 16 * 16384^3: no overflow
            // Written as a subtraction because offset never exceeds size: it starts at the checked
            // header end and grows only by amounts that passed this test.
            if (bytes > size - offset) {
                // Levels recorded so far are dropped, so a failed read leaves no partial faces.
                file.faces.clear();
                return Fail(error, "DDS: the file ends before its texel data");
            }
            level.bits = data + offset;
            offset += bytes;
            file.faces[f].push_back(level);
        }
    }
    file.info.Width = width;
    file.info.Height = height;
    file.info.Depth = depth;
    file.info.MipLevels = mips;
    file.info.Format = format;
    file.info.ResourceType = cube ? D3DRTYPE_CUBETEXTURE : (volume ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE);
    file.info.ImageFileFormat = D3DXIFF_DDS;
    return true;
}

// The source must hold RowCount rows, pitch bytes apart, each with at least RowBytes readable
// bytes. The output vector is replaced as a whole, and left untouched when the arguments are
// refused.
bool WriteDds(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* bits, size_t pitch,
              std::vector<uint8_t>& file)
{
    if (!IsKnownFormat(format) || width == 0 || height == 0)
        return false;
    const size_t rowBytes = RowBytes(format, width);
    const uint32_t rows = RowCount(format, height);
    // Fields not written below stay zero, among them the second capability word, which is how
    // ReadDds recognises a plain 2D texture.
    file.assign(kHeaderEnd + rowBytes * rows, 0);
    PutWord(file, 0, kMagic);
    const size_t h = 4, pf = 4 + 72;
    const bool blocks = IsBlockFormat(format);
    PutWord(file, h + 0, kHeaderSize);
    PutWord(file, h + 4, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | (blocks ? DDSD_LINEARSIZE : DDSD_PITCH));
    PutWord(file, h + 8, height);
    PutWord(file, h + 12, width);
    PutWord(file, h + 16, uint32_t(blocks ? rowBytes * rows : rowBytes));
    PutWord(file, h + 24, 1);
    PutWord(file, pf, kPixelFormatSize);
    FormatMasks masks;
    if (GetFormatMasks(format, masks)) {
        uint32_t flags = masks.luminance ? DDPF_LUMINANCE : DDPF_RGB;
        // With neither luminance nor a colour mask only alpha is left, so the flag is replaced
        // rather than added to.
        if (!masks.luminance && !masks.r && !masks.g && !masks.b)
            flags = DDPF_ALPHA;
        else if (masks.a)
            flags |= DDPF_ALPHAPIXELS;
        PutWord(file, pf + 4, flags);
        PutWord(file, pf + 12, masks.bits);
        PutWord(file, pf + 16, masks.r);
        PutWord(file, pf + 20, masks.g);
        PutWord(file, pf + 24, masks.b);
        PutWord(file, pf + 28, masks.a);
    } else {
        PutWord(file, pf + 4, DDPF_FOURCC);
        // The format's own number serves as the FourCC; FormatOf compares the field with the same
        // enum values.
        PutWord(file, pf + 8, uint32_t(format));
    }
    PutWord(file, h + 104, DDSCAPS_TEXTURE);
    uint8_t* out = file.data() + kHeaderEnd;
    // Copies row by row because the source pitch may exceed rowBytes, while rows in the file are
    // packed.
    for (uint32_t r = 0; r < rows; ++r)
        std::copy(bits + r * pitch, bits + r * pitch + rowBytes, out + r * rowBytes);
    return true;
}

} // namespace pf::image
