/*
 * Translates Direct3D pixel formats into what OpenGL needs to store and upload them. One constant
 * table holds a row per supported format, and both lookups go through FindFormat, so a format
 * without a row is unsupported everywhere. The Direct3D object uses the same rows to answer its
 * format checks, which means that adding a row also advertises the format to the program.
 */
#include "platform/gfx/pfGlFormats.h"

namespace pf::gl {

namespace {

// Used in the internal column of the compressed rows; kDxt3 and kDxt5 each serve two Direct3D
// formats.
constexpr GLenum kDxt1 = 0x83F1, kDxt3 = 0x83F2, kDxt5 = 0x83F3;

// Values are positional and must follow the field order of GlFormat. Direct3D names channels from
// the highest bit down, while OpenGL's byte layouts go by memory order: A8R8G8B8 holding
// 0xFF102030 lies in little-endian memory as 30 20 10 FF, which is blue first, hence GL_BGRA. The
// packed _REV types likewise put the first channel in the lowest bits, whereas 5_6_5 puts red in
// the highest and so pairs with GL_RGB. Compressed rows leave pixels and type at 0, since block
// data is uploaded by its internal format alone. DXT2 and DXT4 have the block layouts of DXT3 and
// DXT5 and differ only in premultiplied alpha.
const GlFormat kFormats[] = {
//    format                   internal               pixels      type                              swizzle                      depth  stencil compressed
    { D3DFMT_A8R8G8B8,        GL_RGBA8,              GL_BGRA,    GL_UNSIGNED_BYTE,                 {0, 0, 0, 0},                false, false, false },
    { D3DFMT_X8R8G8B8,        GL_RGBA8,              GL_BGRA,    GL_UNSIGNED_BYTE,                 {0, 0, 0, GL_ONE},           false, false, false },
    { D3DFMT_A8B8G8R8,        GL_RGBA8,              GL_RGBA,    GL_UNSIGNED_BYTE,                 {0, 0, 0, 0},                false, false, false },
    { D3DFMT_X8B8G8R8,        GL_RGBA8,              GL_RGBA,    GL_UNSIGNED_BYTE,                 {0, 0, 0, GL_ONE},           false, false, false },
    { D3DFMT_R5G6B5,          GL_RGB565,             GL_RGB,     GL_UNSIGNED_SHORT_5_6_5,          {0, 0, 0, 0},                false, false, false },
    { D3DFMT_X1R5G5B5,        GL_RGB5_A1,            GL_BGRA,    GL_UNSIGNED_SHORT_1_5_5_5_REV,    {0, 0, 0, GL_ONE},           false, false, false },
    { D3DFMT_A1R5G5B5,        GL_RGB5_A1,            GL_BGRA,    GL_UNSIGNED_SHORT_1_5_5_5_REV,    {0, 0, 0, 0},                false, false, false },
    { D3DFMT_A4R4G4B4,        GL_RGBA4,              GL_BGRA,    GL_UNSIGNED_SHORT_4_4_4_4_REV,    {0, 0, 0, 0},                false, false, false },
    { D3DFMT_A2R10G10B10,     GL_RGB10_A2,           GL_BGRA,    GL_UNSIGNED_INT_2_10_10_10_REV,   {0, 0, 0, 0},                false, false, false },
    { D3DFMT_A2B10G10R10,     GL_RGB10_A2,           GL_RGBA,    GL_UNSIGNED_INT_2_10_10_10_REV,   {0, 0, 0, 0},                false, false, false },
    { D3DFMT_A8,              GL_R8,                 GL_RED,     GL_UNSIGNED_BYTE,                 {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, false, false, false },
    { D3DFMT_L8,              GL_R8,                 GL_RED,     GL_UNSIGNED_BYTE,                 {GL_RED, GL_RED, GL_RED, GL_ONE},    false, false, false },
    { D3DFMT_A8L8,            GL_RG8,                GL_RG,      GL_UNSIGNED_BYTE,                 {GL_RED, GL_RED, GL_RED, GL_GREEN},  false, false, false },
    { D3DFMT_L16,             GL_R16,                GL_RED,     GL_UNSIGNED_SHORT,                {GL_RED, GL_RED, GL_RED, GL_ONE},    false, false, false },
    { D3DFMT_G16R16,          GL_RG16,               GL_RG,      GL_UNSIGNED_SHORT,                {0, 0, GL_ONE, GL_ONE},      false, false, false },
    { D3DFMT_A16B16G16R16,    GL_RGBA16,             GL_RGBA,    GL_UNSIGNED_SHORT,                {0, 0, 0, 0},                false, false, false },
    { D3DFMT_R16F,            GL_R16F,               GL_RED,     GL_HALF_FLOAT,                    {0, GL_ONE, GL_ONE, GL_ONE}, false, false, false },
    { D3DFMT_G16R16F,         GL_RG16F,              GL_RG,      GL_HALF_FLOAT,                    {0, 0, GL_ONE, GL_ONE},      false, false, false },
    { D3DFMT_A16B16G16R16F,   GL_RGBA16F,            GL_RGBA,    GL_HALF_FLOAT,                    {0, 0, 0, 0},                false, false, false },
    { D3DFMT_R32F,            GL_R32F,               GL_RED,     GL_FLOAT,                         {0, GL_ONE, GL_ONE, GL_ONE}, false, false, false },
    { D3DFMT_G32R32F,         GL_RG32F,              GL_RG,      GL_FLOAT,                         {0, 0, GL_ONE, GL_ONE},      false, false, false },
    { D3DFMT_A32B32G32R32F,   GL_RGBA32F,            GL_RGBA,    GL_FLOAT,                         {0, 0, 0, 0},                false, false, false },
    { D3DFMT_DXT1,            kDxt1,                 0,          0,                                {0, 0, 0, 0},                false, false, true  },
    { D3DFMT_DXT2,            kDxt3,                 0,          0,                                {0, 0, 0, 0},                false, false, true  },
    { D3DFMT_DXT3,            kDxt3,                 0,          0,                                {0, 0, 0, 0},                false, false, true  },
    { D3DFMT_DXT4,            kDxt5,                 0,          0,                                {0, 0, 0, 0},                false, false, true  },
    { D3DFMT_DXT5,            kDxt5,                 0,          0,                                {0, 0, 0, 0},                false, false, true  },
    { D3DFMT_D16,             GL_DEPTH_COMPONENT16,  GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,        {0, 0, 0, 0},                true,  false, false },
    { D3DFMT_D16_LOCKABLE,    GL_DEPTH_COMPONENT16,  GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,        {0, 0, 0, 0},                true,  false, false },
    { D3DFMT_D24X8,           GL_DEPTH_COMPONENT24,  GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,          {0, 0, 0, 0},                true,  false, false },
    { D3DFMT_D32,             GL_DEPTH_COMPONENT32,  GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,          {0, 0, 0, 0},                true,  false, false },
    { D3DFMT_D32F_LOCKABLE,   GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT,                 {0, 0, 0, 0},                true,  false, false },
    { D3DFMT_D24S8,           GL_DEPTH24_STENCIL8,   GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,       {0, 0, 0, 0},                true,  true,  false },
    { D3DFMT_D24FS8,          GL_DEPTH24_STENCIL8,   GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,       {0, 0, 0, 0},                true,  true,  false },
};

} // namespace

// Returns a pointer into the constant table, so it stays valid for the whole run and must not be
// freed. Callers have to test for null before reading the row, as CheckDeviceFormat does.
const GlFormat* FindFormat(D3DFORMAT format)
{
    // A plain scan that stops at the first match, so a second row for the same format would never
    // be reached.
    for (const GlFormat& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

// Answers false both for an uncompressed format and for one without a row, so false does not prove
// that the format is supported. Use FindFormat where that difference matters.
bool IsCompressed(D3DFORMAT format)
{
    const GlFormat* f = FindFormat(format);
    // The null test comes first because an unlisted format has no row to read.
    return f && f->compressed;
}

} // namespace pf::gl
