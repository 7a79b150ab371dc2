#pragma once
#include "platform/gfx/pfGfx.h"

#include <GL/glcorearb.h>

namespace pf::gl {

// How the OpenGL backend stores a Direct3D format: the texture's internal format, the
// pixel layout of locked bytes, the swizzle that makes OpenGL sample it as Direct3D
// would, and what kind of image it is.
struct GlFormat {
    D3DFORMAT format;
    GLenum internal, pixels, type;
    GLint swizzle[4];   // 0 keeps the channel
    bool depth, stencil, compressed;
};

// The row of a format; null for a format the backend does not draw.
const GlFormat* FindFormat(D3DFORMAT format);

// DXT1-5, kept as blocks of 4 by 4 pixels.
bool IsCompressed(D3DFORMAT format);

} // namespace pf::gl
