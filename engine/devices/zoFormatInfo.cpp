/*
 * Looks up Direct3D formats in one constant table, by code for FormatInfo and by name for
 * ParseFormat. The table holds the sizes of the channels but no masks; the FormatInfo constructor
 * works the masks out from those sizes and the row's layout letter. Both lookups scan from the top
 * and stop at the first match, and nothing here is changed after start-up.
 */
#include "engine/devices/zoFormatInfo.h"

namespace zo {

namespace {

using namespace pf;

// The masks follow the layout: 'L' lays the colour channels out from the low bit as B,
// G, R, 'B' as R, G, B; alpha always takes the top bits of the pixel; 'N' leaves every
// mask 0 (the sixteen-bit-channel formats keep red above green above blue, so they are 'L').
struct FormatRow {
    // The code and the name are the two search keys, so each has to be unique in the table: a
    // second row with the same one would never be reached by that lookup.
    uint32_t code;
    const char16_t* name;
    // The total colour bits are an entry of their own, not a sum made from the channels: G16R16
    // has sixteen bits each of red and green, and 0 here.
    int32_t bits, colour, depth, stencil;
    int32_t r, g, b, a;
    // Decides only the masks. The channel sizes are copied whatever the letter is, so a DXT5
    // format reports 8 alpha bits together with an alpha mask of 0.
    char layout;
    bool compressedOrYuv;
};

// A new row serves both lookups at once. In an 'L' or 'B' row the alpha size must not exceed bpp,
// because alpha is shifted up by the difference. A32B32G32R32F is 'N' because its 128-bit pixel
// does not fit the 64-bit masks.
const FormatRow kFormatRows[] = {
//    code                    name              bpp  colour depth stencil  R   G   B   A  layout  compressed
    { D3DFMT_R8G8B8,          u"R8G8B8",        32,  24,    0,    0,       8,  8,  8,  0, 'L',    false },
    { D3DFMT_A8R8G8B8,        u"A8R8G8B8",      32,  24,    0,    0,       8,  8,  8,  8, 'L',    false },
    { D3DFMT_X8R8G8B8,        u"X8R8G8B8",      32,  24,    0,    0,       8,  8,  8,  0, 'L',    false },
    { D3DFMT_R5G6B5,          u"R5G6B5",        16,  16,    0,    0,       5,  6,  5,  0, 'L',    false },
    { D3DFMT_X1R5G5B5,        u"X1R5G5B5",      16,  15,    0,    0,       5,  5,  5,  0, 'L',    false },
    { D3DFMT_A1R5G5B5,        u"A1R5G5B5",      16,  15,    0,    0,       5,  5,  5,  1, 'L',    false },
    { D3DFMT_A4R4G4B4,        u"A4R4G4B4",      16,  12,    0,    0,       4,  4,  4,  4, 'L',    false },
    { D3DFMT_R3G3B2,          u"R3G3B2",        8,   8,     0,    0,       3,  3,  2,  0, 'L',    false },
    { D3DFMT_A8,              u"A8",            8,   0,     0,    0,       0,  0,  0,  8, 'L',    false },
    { D3DFMT_A8R3G3B2,        u"A8R3G3B2",      16,  16,    0,    0,       3,  3,  2,  8, 'L',    false },
    { D3DFMT_X4R4G4B4,        u"X4R4G4B4",      16,  12,    0,    0,       4,  4,  4,  4, 'L',    false },
    { D3DFMT_A2B10G10R10,     u"A2B10G10R10",   32,  30,    0,    0,      10, 10, 10,  2, 'B',    false },
    { D3DFMT_A8B8G8R8,        u"A8B8G8R8",      32,  24,    0,    0,       8,  8,  8,  8, 'B',    false },
    { D3DFMT_X8B8G8R8,        u"X8B8G8R8",      32,  24,    0,    0,       8,  8,  8,  0, 'B',    false },
    { D3DFMT_G16R16,          u"G16R16",        32,  0,     0,    0,      16, 16,  0,  0, 'B',    false },
    { D3DFMT_A2R10G10B10,     u"A2R10G10B10",   32,  30,    0,    0,      10, 10, 10,  2, 'L',    false },
    { D3DFMT_A16B16G16R16,    u"A16B16G16R16",  64,  48,    0,    0,      16, 16, 16, 16, 'L',    false },
    { D3DFMT_A8P8,            u"A8P8",          16,  0,     0,    0,       0,  0,  0,  8, 'L',    false },
    { D3DFMT_P8,              u"P8",            8,   0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_L8,              u"L8",            8,   0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_A8L8,            u"A8L8",          16,  0,     0,    0,       0,  0,  0,  8, 'L',    false },
    { D3DFMT_A4L4,            u"A4L4",          8,   0,     0,    0,       0,  0,  0,  4, 'L',    false },
    { D3DFMT_V8U8,            u"V8U8",          16,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_L6V5U5,          u"L6V5U5",        16,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_X8L8V8U8,        u"X8L8V8U8",      32,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_Q8W8V8U8,        u"Q8W8V8U8",      32,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_V16U16,          u"V16U16",        32,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_A2W10V10U10,     u"A2W10V10U10",   32,  0,     0,    0,       0,  0,  0,  2, 'L',    false },
    { D3DFMT_D16_LOCKABLE,    u"D16_LOCKABLE",  16,  0,    16,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D32,             u"D32",           32,  0,    32,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D15S1,           u"D15S1",         16,  0,    15,    1,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D24S8,           u"D24S8",         32,  0,    24,    8,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D24X8,           u"D24X8",         32,  0,    24,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D24X4S4,         u"D24X4S4",       32,  0,    24,    4,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D16,             u"D16",           16,  0,    16,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_L16,             u"L16",           16,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D32F_LOCKABLE,   u"D32F_LOCKABLE", 32,  0,    32,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_D24FS8,          u"D24FS8",        32,  0,    24,    8,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_VERTEXDATA,      u"VERTEXDATA",    0,   0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_INDEX16,         u"INDEX16",       16,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_INDEX32,         u"INDEX32",       32,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_R16F,            u"R16F",          16,  0,     0,    0,      16,  0,  0,  0, 'B',    false },
    { D3DFMT_G16R16F,         u"G16R16F",       32,  0,     0,    0,      16, 16,  0,  0, 'B',    false },
    { D3DFMT_A16B16G16R16F,   u"A16B16G16R16F", 64,  0,     0,    0,      16, 16, 16, 16, 'L',    false },
    { D3DFMT_R32F,            u"R32F",          32,  0,     0,    0,      32,  0,  0,  0, 'B',    false },
    { D3DFMT_G32R32F,         u"G32R32F",       64,  0,     0,    0,      32, 32,  0,  0, 'B',    false },
    { D3DFMT_A32B32G32R32F,   u"A32B32G32R32F", 128, 0,     0,    0,      32, 32, 32, 32, 'N',    false },
    { D3DFMT_MULTI2_ARGB8,    u"MULTI2_ARGB8",  0,   0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_DXT1,            u"DXT1",          16,  15,    0,    0,       0,  0,  0,  1, 'N',    true  },
    { D3DFMT_DXT2,            u"DXT2",          16,  16,    0,    0,       0,  0,  0,  0, 'N',    true  },
    { D3DFMT_DXT3,            u"DXT3",          16,  12,    0,    0,       0,  0,  0,  4, 'N',    true  },
    { D3DFMT_DXT4,            u"DXT4",          32,  24,    0,    0,       0,  0,  0,  0, 'N',    true  },
    { D3DFMT_DXT5,            u"DXT5",          32,  24,    0,    0,       0,  0,  0,  8, 'N',    true  },
    { D3DFMT_YUY2,            u"YUY2",          0,   0,     0,    0,       0,  0,  0,  0, 'N',    true  },
    { D3DFMT_UYVY,            u"UYVY",          0,   0,     0,    0,       0,  0,  0,  0, 'N',    true  },
    { D3DFMT_G8R8_G8B8,       u"G8R8_G8B8",     16,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
    { D3DFMT_R8G8_B8G8,       u"R8G8_B8G8",     16,  0,     0,    0,       0,  0,  0,  0, 'N',    false },
};

// Names the parser accepts beyond the table's.
struct ExtraName {
    // These names have no row in the table, so the way back is not open: ParseFormat turns
    // "CxV8U8" into its code, but a FormatInfo made from that code is still named "UNKNOWN".
    const char16_t* name;
    D3DFORMAT format;
};
const ExtraName kExtraNames[] = {{u"Q16W16V16U16", D3DFMT_Q16W16V16U16}, {u"CxV8U8", D3DFMT_CxV8U8}};

// A mask of count ones from the lowest bit: 5 gives 0x1F, and 0 gives 0, so a channel a format
// lacks ends up with an empty mask.
uint64_t Bits(int32_t count)
{
    // Shifting a 64-bit value by 64 is undefined in C++, so a full-width count is answered without
    // the shift.
    return count >= 64 ? ~0ull : (1ull << count) - 1;
}

} // namespace

FormatInfo::FormatInfo(uint32_t code)
{
    // When no row matches, the loop runs out and the members keep the defaults from their
    // declarations.
    for (const FormatRow& row : kFormatRows) {
        if (row.code != code)
            continue;
        format = int32_t(code);
        bitsPerPixel = row.bits;
        colourBits = row.colour;
        depthBits = row.depth;
        stencilBits = row.stencil;
        compressedOrYuv = row.compressedOrYuv;
        redBits = row.r;
        greenBits = row.g;
        blueBits = row.b;
        alphaBits = row.a;
        name = row.name;
        // Each channel is shifted by the sizes of those below it. R5G6B5 gives blue 0x1F, green
        // 0x3F << 5 = 0x7E0 and red 0x1F << 11 = 0xF800.
        if (row.layout == 'L') {   // from the low bit: B, G, R, then A on top
            blueMask = Bits(row.b);
            greenMask = Bits(row.g) << row.b;
            redMask = Bits(row.r) << (row.b + row.g);
        } else if (row.layout == 'B') {   // from the low bit: R, G, B, then A
            // The same sum with red lowest: A2B10G10R10 gives red 0x3FF, green 0x3FF << 10 =
            // 0xFFC00 and blue 0x3FF << 20 = 0x3FF00000.
            redMask = Bits(row.r);
            greenMask = Bits(row.g) << row.r;
            blueMask = Bits(row.b) << (row.r + row.g);
        }
        // Alpha is placed from the top of the pixel, not above the colours, so it also comes out
        // right where the colour sizes are 0: A8L8 gives 0xFF << (16 - 8) = 0xFF00. For A1R5G5B5
        // it is 1 << 15 = 0x8000.
        if (row.layout != 'N' && row.a > 0)
            alphaMask = Bits(row.a) << (row.bits - row.a);
        return;
    }
}

D3DFORMAT ParseFormat(const std::u16string& name)
{
    // The whole text has to match, case included; "r5g6b5" finds nothing here or among the extra
    // names.
    for (const FormatRow& row : kFormatRows)
        if (name == row.name)
            return D3DFORMAT(row.code);
    for (const ExtraName& extra : kExtraNames)
        if (name == extra.name)
            return extra.format;
    return D3DFMT_UNKNOWN;
}

} // namespace zo
