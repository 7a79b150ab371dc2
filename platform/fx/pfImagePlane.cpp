/*
 * Converts texels between packed Direct3D memory layouts and planes of four floats a texel, and
 * resizes those planes. One constant table describes the formats: the packing functions look the
 * format up there, and its kind sends them to per-texel code or to the 4 by 4 block coder.
 * Resizing works on planes alone, as weighted sums along one axis at a time, so packed data has to
 * be unpacked first and packed again afterwards. No state is kept between calls. The packed memory
 * belongs to the caller and must hold RowCount rows of RowBytes each, at the given pitch.
 */
#include "platform/fx/pfImagePlane.h"


#include <stb_dxt.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace pf::image {

namespace {

// Decides how the mask columns of FormatSpec are read and which branch converts a texel. Unorm16x4
// stands apart because its 64 bits do not fit the 32-bit masks, and Block because it is coded in
// groups of 16 texels.
enum class Kind { Mask, Luminance, Unorm16x4, Half, Float, Block };

struct FormatSpec {
    D3DFORMAT format;
    const char* name;
    Kind kind;
    // Bits a texel. Dividing by 8 gives a byte count for every kind but Block, where DXT1 with its
    // 4 bits would come out as 0.
    uint32_t bits;
    // For Block, a is only a flag that FormatHasAlpha tests against 0.
    uint32_t r, g, b, a;   // masks of Mask and Luminance (the luminance in r); channels of Half and Float in r
};

// Masks apply to the texel read as a little-endian word, so blue of A8R8G8B8 (0xFF) is the first
// byte in memory. Each mask must be one unbroken run of bits, since PutChannel and GetChannel take
// both the shift and the largest value from it.
const FormatSpec kFormats[] = {
//    format                 name              kind              bits  red         green       blue        alpha
    { D3DFMT_R8G8B8,        "R8G8B8",         Kind::Mask,       24,   0xFF0000,   0xFF00,     0xFF,       0 },
    { D3DFMT_A8R8G8B8,      "A8R8G8B8",       Kind::Mask,       32,   0xFF0000,   0xFF00,     0xFF,       0xFF000000 },
    { D3DFMT_X8R8G8B8,      "X8R8G8B8",       Kind::Mask,       32,   0xFF0000,   0xFF00,     0xFF,       0 },
    { D3DFMT_R5G6B5,        "R5G6B5",         Kind::Mask,       16,   0xF800,     0x7E0,      0x1F,       0 },
    { D3DFMT_X1R5G5B5,      "X1R5G5B5",       Kind::Mask,       16,   0x7C00,     0x3E0,      0x1F,       0 },
    { D3DFMT_A1R5G5B5,      "A1R5G5B5",       Kind::Mask,       16,   0x7C00,     0x3E0,      0x1F,       0x8000 },
    { D3DFMT_A4R4G4B4,      "A4R4G4B4",       Kind::Mask,       16,   0xF00,      0xF0,       0xF,        0xF000 },
    { D3DFMT_R3G3B2,        "R3G3B2",         Kind::Mask,       8,    0xE0,       0x1C,       0x3,        0 },
    { D3DFMT_A8,            "A8",             Kind::Mask,       8,    0,          0,          0,          0xFF },
    { D3DFMT_A8R3G3B2,      "A8R3G3B2",       Kind::Mask,       16,   0xE0,       0x1C,       0x3,        0xFF00 },
    { D3DFMT_X4R4G4B4,      "X4R4G4B4",       Kind::Mask,       16,   0xF00,      0xF0,       0xF,        0 },
    { D3DFMT_A2B10G10R10,   "A2B10G10R10",    Kind::Mask,       32,   0x3FF,      0xFFC00,    0x3FF00000, 0xC0000000 },
    { D3DFMT_A8B8G8R8,      "A8B8G8R8",       Kind::Mask,       32,   0xFF,       0xFF00,     0xFF0000,   0xFF000000 },
    { D3DFMT_X8B8G8R8,      "X8B8G8R8",       Kind::Mask,       32,   0xFF,       0xFF00,     0xFF0000,   0 },
    { D3DFMT_G16R16,        "G16R16",         Kind::Mask,       32,   0xFFFF,     0xFFFF0000, 0,          0 },
    { D3DFMT_A2R10G10B10,   "A2R10G10B10",    Kind::Mask,       32,   0x3FF00000, 0xFFC00,    0x3FF,      0xC0000000 },
    { D3DFMT_A16B16G16R16,  "A16B16G16R16",   Kind::Unorm16x4,  64,   0,          0,          0,          0 },
    { D3DFMT_L8,            "L8",             Kind::Luminance,  8,    0xFF,       0,          0,          0 },
    { D3DFMT_A8L8,          "A8L8",           Kind::Luminance,  16,   0xFF,       0,          0,          0xFF00 },
    { D3DFMT_A4L4,          "A4L4",           Kind::Luminance,  8,    0xF,        0,          0,          0xF0 },
    { D3DFMT_L16,           "L16",            Kind::Luminance,  16,   0xFFFF,     0,          0,          0 },
    { D3DFMT_R16F,          "R16F",           Kind::Half,       16,   1,          0,          0,          0 },
    { D3DFMT_G16R16F,       "G16R16F",        Kind::Half,       32,   2,          0,          0,          0 },
    { D3DFMT_A16B16G16R16F, "A16B16G16R16F",  Kind::Half,       64,   4,          0,          0,          0 },
    { D3DFMT_R32F,          "R32F",           Kind::Float,      32,   1,          0,          0,          0 },
    { D3DFMT_G32R32F,       "G32R32F",        Kind::Float,      64,   2,          0,          0,          0 },
    { D3DFMT_A32B32G32R32F, "A32B32G32R32F",  Kind::Float,      128,  4,          0,          0,          0 },
    { D3DFMT_DXT1,          "DXT1",           Kind::Block,      4,    0,          0,          0,          1 },
    { D3DFMT_DXT2,          "DXT2",           Kind::Block,      8,    0,          0,          0,          1 },
    { D3DFMT_DXT3,          "DXT3",           Kind::Block,      8,    0,          0,          0,          1 },
    { D3DFMT_DXT4,          "DXT4",           Kind::Block,      8,    0,          0,          0,          1 },
    { D3DFMT_DXT5,          "DXT5",           Kind::Block,      8,    0,          0,          0,          1 },
};

// Luminance from colour, with the weights of the video standard the formats come from.
constexpr float kLumaRed = 0.2125f, kLumaGreen = 0.7154f, kLumaBlue = 0.0721f;

// Gives null for a format without a row; the public functions turn that into false, 0, a fallback
// name or an early return.
const FormatSpec* Find(D3DFORMAT format)
{
    for (const FormatSpec& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);   // NaN passes through: Quantise takes it as 0
}

// Maps 0 to 1 onto 0 to max, rounding to nearest: 0.5 with max 255 gives 127.5 + 0.5, cut to 128.
// Values above 1 end at max.
uint32_t Quantise(float v, uint32_t max)
{
    // Negated because comparisons with NaN are false; a NaN reaching the cast to an integer would
    // be undefined behaviour.
    if (!(v >= 0.0f))   // also NaN
        return 0;
    return uint32_t(Clamp01(v) * float(max) + 0.5f);
}

uint32_t PutChannel(float v, uint32_t mask)
{
    // countr_zero(0) is 32, and shifting a 32-bit value that far is undefined, so an absent
    // channel leaves here.
    if (mask == 0)
        return 0;
    // The mask moved down to bit 0 is the channel's largest value: 0x7E0 has shift 5 and max 63,
    // so 1.0 becomes 63 << 5, which is 0x7E0 again.
    const int shift = std::countr_zero(mask);
    return Quantise(v, mask >> shift) << shift;
}

// The mask must not be 0; UnpackTexel tests those that a row may leave empty. With mask 0x7E0, the
// value 0x3E0 reads as 31 / 63.
float GetChannel(uint32_t value, uint32_t mask)
{
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return float((value & mask) >> shift) / float(max);
}

// Moves the exponent from bias 127 to bias 15 and cuts the mantissa from 23 bits to 10, rounding
// by the highest bit dropped, so ties go away from zero. 1.0 has exponent field 127, which becomes
// 15 and gives 0x3C00.
uint16_t ToHalf(float value)
{
    uint32_t f;
    std::memcpy(&f, &value, 4);
    const uint32_t sign = (f >> 16) & 0x8000;
    // Signed, because small floats fall below 0 here and the range tests that follow depend on it.
    const int32_t exponent = int32_t((f >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = f & 0x7FFFFF;
    // Has to come before the overflow test, which would turn a NaN into infinity. A NaN keeps its
    // sign but not its payload.
    if (((f >> 23) & 0xFF) == 0xFF)   // infinity and NaN
        return uint16_t(sign | 0x7C00 | (mantissa ? 0x200 : 0));
    // Exponent 31 is reserved for infinity and NaN, so 65536 (16 + 15 = 31) already becomes
    // infinity.
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00);
    if (exponent <= 0) {
        // At -10 the shift below is 24 and the leading one is itself the rounding bit, so the
        // value still rounds up to the smallest half. Anything smaller becomes zero with its sign
        // kept.
        if (exponent < -10)
            return uint16_t(sign);
        // A subnormal half has no implied leading one, so it must be written out before the shift.
        // For 2^-15 the exponent is 0 and the shift 14: 0x800000 >> 14 is 0x200, or 512 units of
        // 2^-24.
        mantissa |= 0x800000;
        const uint32_t shift = uint32_t(14 - exponent);
        uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1)
            ++half;
        return uint16_t(sign | half);
    }
    // Of the 13 bits cut off, bit 12 (0x1000) decides the rounding. 65520 gives 0x7BFF with that
    // bit set, and so rounds to 0x7C00, infinity.
    uint32_t half = sign | uint32_t(exponent) << 10 | mantissa >> 13;
    if (mantissa & 0x1000)
        ++half;   // rounds up; a carry into the exponent is still the right value
    return uint16_t(half);
}

// Loses nothing for finite values, since each half has an exact float.
float FromHalf(uint16_t h)
{
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t exponent = (h >> 10) & 0x1F;
    uint32_t mantissa = h & 0x3FF;
    uint32_t f;
    if (exponent == 0) {
        if (mantissa == 0) {
            f = sign;
        } else {
            // A subnormal half is normal as a float, so the mantissa moves up until its leading
            // one reaches bit 10, and the exponent drops by one a step. Mantissa 1 takes ten
            // steps: 113 - 10 = 103, which is 2^-24. The loop ends because the mantissa is not 0
            // here.
            exponent = 127 - 15 + 1;
            while (!(mantissa & 0x400)) {
                mantissa <<= 1;
                --exponent;
            }
            f = sign | exponent << 23 | (mantissa & 0x3FF) << 13;
        }
    } else if (exponent == 31) {
        // A zero mantissa stays infinity, any other stays NaN.
        f = sign | 0x7F800000 | mantissa << 13;
    } else {
        f = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float value;
    std::memcpy(&value, &f, 4);
    return value;
}

// Builds the word lowest byte first, so neither the alignment of p nor the host's byte order
// matters. It takes up to 8 bytes; each is widened before its shift, as an int cannot be shifted
// by 32 or more.
uint64_t ReadWord(const uint8_t* p, uint32_t bytes)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        value |= uint64_t(p[i]) << (8 * i);
    return value;
}

void WriteWord(uint8_t* p, uint64_t value, uint32_t bytes)
{
    for (uint32_t i = 0; i < bytes; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// Writes bits / 8 bytes from four floats. Bits that no mask covers, such as the X8 of X8R8G8B8,
// are written as 0.
void PackTexel(const FormatSpec& f, const float* t, uint8_t* out)
{
    const uint32_t bytes = f.bits / 8;
    switch (f.kind) {
    case Kind::Mask:
        WriteWord(out, PutChannel(t[0], f.r) | PutChannel(t[1], f.g) | PutChannel(t[2], f.b) | PutChannel(t[3], f.a),
                  bytes);
        break;
    case Kind::Luminance: {
        // The weights add up to 1, so white gives full luminance, and a grey unpacked from such a
        // format packs back to the same value.
        const float l = t[0] * kLumaRed + t[1] * kLumaGreen + t[2] * kLumaBlue;
        WriteWord(out, PutChannel(l, f.r) | PutChannel(t[3], f.a), bytes);
        break;
    }
    case Kind::Unorm16x4:
        for (int c = 0; c < 4; ++c)
            WriteWord(out + 2 * c, Quantise(t[c], 0xFFFF), 2);
        break;
    case Kind::Half:
        for (uint32_t c = 0; c < f.r; ++c)
            WriteWord(out + 2 * c, ToHalf(t[c]), 2);
        break;
    // The bits are copied unchanged, so values outside 0 to 1 survive, unlike in the mask kinds,
    // where Quantise clamps them.
    case Kind::Float:
        for (uint32_t c = 0; c < f.r; ++c)
            std::memcpy(out + 4 * c, &t[c], 4);
        break;
    // PackPlane sends block formats to EncodeBlocks before it gets to single texels.
    case Kind::Block:
        break;
    }
}

void UnpackTexel(const FormatSpec& f, const uint8_t* in, float* t)
{
    const uint32_t bytes = f.bits / 8;
    // A channel the format lacks reads as 1, as the device samples it; A8 has no colour.
    const float missing = f.format == D3DFMT_A8 ? 0.0f : 1.0f;
    switch (f.kind) {
    case Kind::Mask: {
        // In X8R8G8B8 the word 0x00FF8000 reads as red 1, green 128 / 255, blue 0 and alpha 1.
        const uint32_t v = uint32_t(ReadWord(in, bytes));
        t[0] = f.r ? GetChannel(v, f.r) : missing;
        t[1] = f.g ? GetChannel(v, f.g) : missing;
        t[2] = f.b ? GetChannel(v, f.b) : missing;
        t[3] = f.a ? GetChannel(v, f.a) : 1.0f;
        break;
    }
    case Kind::Luminance: {
        const uint32_t v = uint32_t(ReadWord(in, bytes));
        t[0] = t[1] = t[2] = GetChannel(v, f.r);
        t[3] = f.a ? GetChannel(v, f.a) : 1.0f;
        break;
    }
    case Kind::Unorm16x4:
        for (int c = 0; c < 4; ++c)
            t[c] = float(ReadWord(in + 2 * c, 2)) / 65535.0f;
        break;
    case Kind::Half:
        for (uint32_t c = 0; c < 4; ++c)
            t[c] = c < f.r ? FromHalf(uint16_t(ReadWord(in + 2 * c, 2))) : (c == 3 ? 1.0f : missing);
        break;
    case Kind::Float:
        for (uint32_t c = 0; c < 4; ++c) {
            if (c < f.r)
                std::memcpy(&t[c], in + 4 * c, 4);
            else
                t[c] = c == 3 ? 1.0f : missing;
        }
        break;
    case Kind::Block:
        break;
    }
}

bool Premultiplied(D3DFORMAT format)
{
    return format == D3DFMT_DXT2 || format == D3DFMT_DXT4;
}

// DXT1 stores just the 8 colour bytes; the other formats put 8 bytes of alpha in front of them.
size_t BlockBytes(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 ? 8 : 16;
}

// The pitch is the distance between rows of blocks, each covering four rows of texels. Block
// counts round up, so a width of 5 takes two blocks. The plane must not be empty: width - 1 would
// wrap around, which PackPlane prevents.
void EncodeBlocks(const Plane& plane, D3DFORMAT format, uint8_t* bits, size_t pitch)
{
    const bool premultiply = Premultiplied(format);
    const uint32_t blocksX = (plane.width + 3) / 4, blocksY = (plane.height + 3) / 4;
    for (uint32_t by = 0; by < blocksY; ++by) {
        uint8_t* out = bits + by * pitch;
        for (uint32_t bx = 0; bx < blocksX; ++bx, out += BlockBytes(format)) {
            // A block that reaches past the edge repeats the last row and column.
            uint8_t rgba[16 * 4];
            uint8_t alpha[16];
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t x = std::min(bx * 4 + i % 4, plane.width - 1);
                const uint32_t y = std::min(by * 4 + i / 4, plane.height - 1);
                const float* t = plane.At(x, y);
                // The comparison turns a NaN alpha into 0; Clamp01 would let it through, and it
                // would then spoil the premultiplied colour too.
                const float a = Clamp01(t[3] >= 0.0f ? t[3] : 0.0f);
                for (int c = 0; c < 3; ++c)
                    rgba[i * 4 + c] = uint8_t(Quantise(premultiply ? t[c] * a : t[c], 255));
                rgba[i * 4 + 3] = alpha[i] = uint8_t(Quantise(a, 255));
            }
            switch (format) {
            case D3DFMT_DXT1:
                stb_compress_dxt_block(out, rgba, 0, STB_DXT_NORMAL);
                break;
            case D3DFMT_DXT2:
            case D3DFMT_DXT3: {
                uint64_t explicitAlpha = 0;
                // Rounds alpha from 8 bits to 4 and puts texel 0 in the lowest four: 128 gives
                // (1920 + 127) / 255 = 8.
                for (uint32_t i = 0; i < 16; ++i)
                    explicitAlpha |= uint64_t((alpha[i] * 15 + 127) / 255) << (4 * i);
                WriteWord(out, explicitAlpha, 8);
                stb_compress_dxt_block(out + 8, rgba, 0, STB_DXT_NORMAL);
                break;
            }
            default:
                // DXT4 and DXT5: with 1 as its third argument stb writes 8 bytes of interpolated
                // alpha and then the colour, 16 bytes in all.
                stb_compress_dxt_block(out, rgba, 1, STB_DXT_NORMAL);
                break;
            }
        }
    }
}

// Builds the palette of a colour block from its two 5:6:5 end colours; the 2-bit indices of the
// block then choose from it.
void DecodeColours(const uint8_t* block, bool threeColourMode, float colours[4][4])
{
    const uint32_t c0 = ReadWord(block, 2), c1 = ReadWord(block + 2, 2);
    auto expand = [](uint32_t c, float* out) {
        out[0] = float((c >> 11) & 31) / 31.0f;
        out[1] = float((c >> 5) & 63) / 63.0f;
        out[2] = float(c & 31) / 31.0f;
        out[3] = 1.0f;
    };
    expand(c0, colours[0]);
    expand(c1, colours[1]);
    // In DXT1 the order of the end colours selects the mode: c0 above c1 means four opaque
    // colours, otherwise three and a transparent one. The formats with their own alpha ignore the
    // order. Red ends of 1 and 0 give 2/3 and 1/3 between them.
    if (c0 > c1 || !threeColourMode) {
        for (int c = 0; c < 4; ++c) {
            colours[2][c] = (2 * colours[0][c] + colours[1][c]) / 3;
            colours[3][c] = (colours[0][c] + 2 * colours[1][c]) / 3;
        }
    } else {
        for (int c = 0; c < 4; ++c) {
            colours[2][c] = (colours[0][c] + colours[1][c]) / 2;
            colours[3][c] = 0.0f;   // transparent black
        }
    }
}

void DecodeBlocks(const uint8_t* bits, size_t pitch, D3DFORMAT format, Plane& plane)
{
    const uint32_t blocksX = (plane.width + 3) / 4, blocksY = (plane.height + 3) / 4;
    for (uint32_t by = 0; by < blocksY; ++by) {
        const uint8_t* in = bits + by * pitch;
        for (uint32_t bx = 0; bx < blocksX; ++bx, in += BlockBytes(format)) {
            float texels[16][4];
            const uint8_t* colourBlock = format == D3DFMT_DXT1 ? in : in + 8;
            float colours[4][4];
            DecodeColours(colourBlock, format == D3DFMT_DXT1, colours);
            // Two bits a texel, row by row from the lowest bits up, so texel 5 has bits 10 and 11.
            const uint32_t indices = uint32_t(ReadWord(colourBlock + 4, 4));
            for (int i = 0; i < 16; ++i)
                std::memcpy(texels[i], colours[(indices >> (2 * i)) & 3], sizeof texels[i]);
            if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
                const uint64_t a = ReadWord(in, 8);
                for (int i = 0; i < 16; ++i)
                    texels[i][3] = float((a >> (4 * i)) & 15) / 15.0f;
            } else if (format != D3DFMT_DXT1) {
                float levels[8];
                levels[0] = in[0] / 255.0f;
                levels[1] = in[1] / 255.0f;
                // The order of the two alpha ends selects the ramp: first above second gives six
                // values between them, otherwise four, with fixed 0 and 1 as the last two. Ends of
                // 255 and 0 make code 2 equal to 6/7.
                if (in[0] > in[1]) {
                    for (int k = 1; k < 7; ++k)
                        levels[k + 1] = ((7 - k) * levels[0] + k * levels[1]) / 7;
                } else {
                    for (int k = 1; k < 5; ++k)
                        levels[k + 1] = ((5 - k) * levels[0] + k * levels[1]) / 5;
                    levels[6] = 0.0f;
                    levels[7] = 1.0f;
                }
                // The 3-bit codes cross byte borders, so all 48 bits are read as one word; texel 5
                // has bits 15 to 17.
                const uint64_t a = ReadWord(in + 2, 6);
                for (int i = 0; i < 16; ++i)
                    texels[i][3] = levels[(a >> (3 * i)) & 7];
            }
            const bool premultiplied = Premultiplied(format);
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Texels of an edge block that lie outside the plane are dropped; writing them
                // would hit the next row or run past the end.
                if (x >= plane.width || y >= plane.height)
                    continue;
                float* t = plane.At(x, y);
                std::memcpy(t, texels[i], sizeof texels[i]);
                // At alpha 0 there is no colour to recover, and dividing would give infinity or
                // NaN. The limit of 1 is needed because colour and alpha are rounded separately,
                // so the stored colour can exceed its alpha.
                if (premultiplied && t[3] > 0.0f)
                    for (int c = 0; c < 3; ++c)
                        t[c] = std::min(1.0f, t[c] / t[3]);
            }
        }
    }
}

// One axis of the box filter: for each target texel the source texels under it and how
// much of each.
struct Tap {
    uint32_t source;
    // The weights of one target texel add up to 1, apart from rounding, so a flat image keeps its
    // value.
    float weight;
};

// The source size must be at least 1, which both callers check. Shrinking 5 to 2 has scale 2.5:
// target 0 covers 0 to 2.5 and takes texels 0, 1 and 2 at 0.4, 0.4 and 0.2.
std::vector<std::vector<Tap>> AxisTaps(uint32_t from, uint32_t to, bool point)
{
    std::vector<std::vector<Tap>> taps(to);
    const double scale = double(from) / double(to);
    for (uint32_t i = 0; i < to; ++i) {
        if (point) {
            // Adding 0.5 finds the centre of the target texel: 4 to 2 takes texels 1 and 3. The
            // limit keeps the index inside the source.
            taps[i].push_back({std::min(from - 1, uint32_t((i + 0.5) * scale)), 1.0f});
            continue;
        }
        // Enlarging uses the same sums: for 2 to 3, target 1 covers 0.667 to 1.333 and takes half
        // of each source texel.
        const double start = i * scale, end = (i + 1) * scale;
        for (uint32_t j = uint32_t(start); j < from && j < end; ++j) {
            const double overlap = std::min(end, double(j + 1)) - std::max(start, double(j));
            if (overlap > 0)
                taps[i].push_back({j, float(overlap / (end - start))});
        }
    }
    return taps;
}

} // namespace

bool IsKnownFormat(D3DFORMAT format)
{
    return Find(format) != nullptr;
}

bool IsBlockFormat(D3DFORMAT format)
{
    const FormatSpec* f = Find(format);
    return f && f->kind == Kind::Block;
}

uint32_t FormatBits(D3DFORMAT format)
{
    const FormatSpec* f = Find(format);
    return f ? f->bits : 0;
}

bool FormatHasAlpha(D3DFORMAT format)
{
    // Which column tells of alpha depends on the kind: in Half and Float, r counts channels, so
    // alpha exists only when it is 4.
    const FormatSpec* f = Find(format);
    return f && (f->kind == Kind::Unorm16x4 || ((f->kind == Kind::Half || f->kind == Kind::Float) && f->r == 4) ||
                 ((f->kind == Kind::Mask || f->kind == Kind::Luminance || f->kind == Kind::Block) && f->a != 0));
}

const char* FormatName(D3DFORMAT format)
{
    const FormatSpec* f = Find(format);
    return f ? f->name : "UNKNOWN";
}

bool GetFormatMasks(D3DFORMAT format, FormatMasks& masks)
{
    const FormatSpec* f = Find(format);
    // The columns of the other kinds are not masks. On false, masks is left as it was.
    if (!f || (f->kind != Kind::Mask && f->kind != Kind::Luminance))
        return false;
    masks = {f->bits, f->r, f->g, f->b, f->a, f->kind == Kind::Luminance};
    return true;
}

// Every field has to match, the bit count included: the same colour masks without alpha mean
// R8G8B8 at 24 bits and X8R8G8B8 at 32.
D3DFORMAT FindFormatByMasks(const FormatMasks& masks)
{
    for (const FormatSpec& f : kFormats)
        if ((f.kind == Kind::Mask || f.kind == Kind::Luminance) && (f.kind == Kind::Luminance) == masks.luminance &&
            f.bits == masks.bits && f.r == masks.r && f.g == masks.g && f.b == masks.b && f.a == masks.a)
            return f.format;
    return D3DFMT_UNKNOWN;
}

// Rows are packed without padding: R8G8B8 at width 3 takes 9 bytes, and DXT1 at width 5 takes two
// blocks, 16 bytes. An unknown format gives 0, and so makes LevelBytes 0 as well.
size_t RowBytes(D3DFORMAT format, uint32_t width)
{
    const FormatSpec* f = Find(format);
    if (!f)
        return 0;
    if (f->kind == Kind::Block)
        return size_t(std::max(1u, (width + 3) / 4)) * BlockBytes(format);
    return size_t(width) * (f->bits / 8);
}

uint32_t RowCount(D3DFORMAT format, uint32_t height)
{
    return IsBlockFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

void PackPlane(const Plane& plane, D3DFORMAT format, uint8_t* bits, size_t pitch)
{
    const FormatSpec* f = Find(format);
    // Leaves bits untouched for an unknown format or an empty plane.
    if (!f || plane.width == 0 || plane.height == 0)
        return;
    if (f->kind == Kind::Block) {
        EncodeBlocks(plane, format, bits, pitch);
        return;
    }
    const uint32_t bytes = f->bits / 8;
    for (uint32_t y = 0; y < plane.height; ++y) {
        uint8_t* out = bits + y * pitch;
        const float* t = plane.At(0, y);
        // Writes blue, green, red, alpha, the same bytes PackTexel would produce; a change to one
        // path has to be made in the other.
        if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
            // The common case, without the masks.
            const bool alpha = format == D3DFMT_A8R8G8B8;
            for (uint32_t x = 0; x < plane.width; ++x, t += 4, out += 4) {
                out[0] = uint8_t(Quantise(t[2], 255));
                out[1] = uint8_t(Quantise(t[1], 255));
                out[2] = uint8_t(Quantise(t[0], 255));
                out[3] = alpha ? uint8_t(Quantise(t[3], 255)) : 0;
            }
            continue;
        }
        for (uint32_t x = 0; x < plane.width; ++x, t += 4, out += bytes)
            PackTexel(*f, t, out);
    }
}

// The plane must already have its size, as its width and height decide how many texels are read.
// An unknown format leaves it unchanged.
void UnpackPlane(const uint8_t* bits, size_t pitch, D3DFORMAT format, Plane& plane)
{
    const FormatSpec* f = Find(format);
    if (!f)
        return;
    if (f->kind == Kind::Block) {
        DecodeBlocks(bits, pitch, format, plane);
        return;
    }
    const uint32_t bytes = f->bits / 8;
    for (uint32_t y = 0; y < plane.height; ++y) {
        const uint8_t* in = bits + y * pitch;
        float* t = plane.At(0, y);
        for (uint32_t x = 0; x < plane.width; ++x, t += 4, in += bytes)
            UnpackTexel(*f, in, t);
    }
}

// Filtering one axis after the other makes the work per texel the sum of the two tap counts
// instead of their product: shrinking by 4 both ways reads 4 + 4 texels rather than 16.
Plane Resize(const Plane& source, uint32_t width, uint32_t height, bool point)
{
    if (source.width == width && source.height == height)
        return source;
    if (source.width == 0 || source.height == 0)
        return Plane(width, height);
    // Across first, then down.
    const std::vector<std::vector<Tap>> across = AxisTaps(source.width, width, point);
    // Planes start out filled with zeros, which the sums rely on.
    Plane wide(width, source.height);
    for (uint32_t y = 0; y < source.height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            float* out = wide.At(x, y);
            for (const Tap& tap : across[x]) {
                const float* in = source.At(tap.source, y);
                for (int c = 0; c < 4; ++c)
                    out[c] += in[c] * tap.weight;
            }
        }
    const std::vector<std::vector<Tap>> down = AxisTaps(source.height, height, point);
    Plane result(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (const Tap& tap : down[y]) {
            // A row's taps are the same for all its columns, so whole rows are added as one run of
            // floats.
            const float* in = wide.At(0, tap.source);
            float* out = result.At(0, y);
            for (size_t i = 0; i < size_t(width) * 4; ++i)
                out[i] += in[i] * tap.weight;
        }
    return result;
}

std::vector<Plane> ResizeVolume(const std::vector<Plane>& slices, uint32_t width, uint32_t height, uint32_t depth,
                                bool point)
{
    std::vector<Plane> flat;
    // Brings all slices to one size first, so the loop across them can match texels by index
    // alone.
    for (const Plane& slice : slices)
        flat.push_back(Resize(slice, width, height, point));
    if (flat.empty())
        return std::vector<Plane>(depth, Plane(width, height));
    if (flat.size() == depth)
        return flat;
    std::vector<Plane> out;
    // Depth is treated as a third axis: halving 4 slices averages them in pairs, or with point
    // takes slices 1 and 3.
    for (const std::vector<Tap>& taps : AxisTaps(uint32_t(flat.size()), depth, point)) {
        Plane slice(width, height);
        for (const Tap& tap : taps)
            for (size_t i = 0; i < slice.texels.size(); ++i)
                slice.texels[i] += flat[tap.source].texels[i] * tap.weight;
        out.push_back(std::move(slice));
    }
    return out;
}

// The largest dimension sets the count, halving rounded down as in NextLevel: 256 by 64 gives 9
// levels, and 5 goes 5, 2, 1 for 3. A size of 0 still counts as one level.
uint32_t FullChain(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t levels = 1;
    for (uint32_t size = std::max({width, height, depth}); size > 1; size /= 2)
        ++levels;
    return levels;
}

} // namespace pf::image
