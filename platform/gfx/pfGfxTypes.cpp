/*
 * Maps shader semantics to numeric locations and works out the byte sizes of vertices and surface
 * rows. Both semantic lookups go through one search that splits a trailing index off the name and
 * matches the rest against a table; vertex inputs and varyings have separate tables, so one name
 * can have two locations. Vertex size is added up from the bits of the format code, and surface
 * sizes are counted in pixels or in 4 by 4 blocks. The functions keep no state between calls.
 */
#include "platform/gfx/pfGfxObject.h"
#include "platform/gfx/pfGfxTypes.h"
#include "platform/os/pfAsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pf {

namespace {

struct SemanticLocation {
    const char* name;
    int first;   // location of index 0
    int count;   // indices that exist
};

// Names must stay in upper case, because Find raises only the caller's letters. An entry with
// several indices needs consecutive locations: COLOR1 is kAttributeDiffuse + 1, which has to equal
// kAttributeSpecular.
const SemanticLocation kAttributes[] = {
//    semantic          first location           indices
    { "POSITION",       kAttributePosition,      1 },
    { "NORMAL",         kAttributeNormal,        1 },
    { "COLOR",          kAttributeDiffuse,       2 },
    { "TEXCOORD",       kAttributeTexture0,      8 },
    { "BLENDWEIGHT",    kAttributeBlendWeight,   1 },
    { "BLENDINDICES",   kAttributeBlendIndices,  1 },
    { "TANGENT",        kAttributeTangent,       1 },
    { "BINORMAL",       kAttributeBinormal,      1 },
};

const SemanticLocation kVaryings[] = {
    { "TEXCOORD",       0,                       8 },
    { "COLOR",          8,                       2 },
    { "NORMAL",         10,                      1 },
    { "TANGENT",        11,                      1 },
    { "BINORMAL",       12,                      1 },
    { "FOG",            13,                      1 },
    { "POSITION",       14,                      1 },
};

// Gives the location, or -1 for null, an unknown name or an index outside the entry's count.
// "TEXCOORD3" splits into 8 letters and index 3, so the vertex table answers 4 + 3 = 7; "COLOR2"
// fails, as COLOR has indices 0 and 1.
template <size_t N>
int Find(const SemanticLocation (&table)[N], const char* semantic)
{
    if (!semantic)
        return -1;
    size_t length = std::strlen(semantic);
    size_t digits = length;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
        --digits;
    // More than two digits cannot be a valid index, and the limit keeps atoi within its range.
    if (length - digits > 2)
        return -1;
    const int index = digits < length ? std::atoi(semantic + digits) : 0;
    for (const SemanticLocation& entry : table) {
        if (std::strlen(entry.name) != digits)
            continue;
        bool same = true;
        for (size_t i = 0; i < digits && same; ++i)
            same = AsciiUpper(semantic[i]) == entry.name[i];
        if (same)
            return index < entry.count ? entry.first + index : -1;
    }
    return -1;
}

} // namespace

int VertexAttributeLocation(const char* semantic)
{
    return Find(kAttributes, semantic);
}

int VaryingLocation(const char* semantic)
{
    return Find(kVaryings, semantic);
}

uint32_t FvfVertexSize(uint32_t fvf)
{
    // XYZ, NORMAL, DIFFUSE and one two-float texture set (0x152) add up to 12 + 12 + 4 + 8 = 36.
    // The device's ApplyFvf lays attributes out in this same order, so the two must change
    // together.
    uint32_t size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: return 0;
    }
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_PSIZE)
        size += 4;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_SPECULAR)
        size += 4;
    const uint32_t textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (textures > 8)
        return 0;   // there are eight sets at most
    for (uint32_t t = 0; t < textures; ++t) {
        // Two bits a set; 0 means two floats.
        static const uint32_t kFloats[4] = {2, 3, 4, 1};
        size += 4 * kFloats[(fvf >> (16 + 2 * t)) & 3];
    }
    return size;
}

uint32_t BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
    case D3DFMT_R3G3B2:
    case D3DFMT_A4L4:
        return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_R16F:
    case D3DFMT_V8U8:
        return 2;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 4;
    }
}

namespace {

bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

} // namespace

uint32_t SurfacePitch(D3DFORMAT format, uint32_t width)
{
    // A pitch covers one row of blocks here, partial blocks counting whole: a width of 10 is 3
    // blocks, 24 bytes in DXT1 and 48 in the others. The minimum of one block serves the smallest
    // mip levels.
    if (IsBlockFormat(format))
        return std::max(1u, (width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
    return width * BytesPerPixel(format);
}

uint32_t SurfaceRows(D3DFORMAT format, uint32_t height)
{
    return IsBlockFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

} // namespace pf
