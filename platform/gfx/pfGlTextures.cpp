/*
 * Gives Direct3D's surfaces and textures an OpenGL texture underneath, with lockable bytes kept in
 * ordinary memory. A lock hands out a pointer into that memory, and the unlock sends the whole
 * level to OpenGL unless the lock was read-only. Flat and cube textures own the OpenGL texture and
 * one GlSurface per level and face, which only borrow its name; a standalone surface owns its own,
 * and a volume texture keeps its levels' memory itself. Creation, upload and destruction need a
 * current context with the functions loaded.
 */
#include "platform/gfx/pfGlTextures.h"

#include "platform/gfx/pfGlFunctions.h"

#include <algorithm>

namespace pf::gl {

namespace {

// A levels of 0 asks for the full chain, and the count is written back through the reference
// because callers loop over it afterwards.
GLuint MakeTexture(GLenum target, uint32_t width, uint32_t height, uint32_t& levels, const GlFormat& f)
{
    // Halves the longer side down to 1: 256 by 64 passes 256, 128 and so on to 1, which makes 9
    // levels.
    if (levels == 0) {
        levels = 1;
        for (uint32_t size = std::max(width, height); size > 1; size /= 2)
            ++levels;
    }
    GLuint texture = 0;
    CreateTextures(target, 1, &texture);
    // This storage is immutable: size, format and level count are fixed from here on, and only the
    // contents can change.
    TextureStorage2D(texture, GLsizei(levels), f.internal, GLsizei(width), GLsizei(height));
    TextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // Since 0 means keep, and GL_ZERO is also 0, a format row cannot ask for a channel of constant
    // zero this way; GL_ONE does work.
    for (int c = 0; c < 4; ++c)
        if (f.swizzle[c])
            swizzle[c] = f.swizzle[c];
    TextureParameteriv(texture, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    return texture;
}

} // namespace

GlSurface::GlSurface(IUnknown* container, GLuint texture, GLint level, GLint face, const D3DSURFACE_DESC& desc)
    : Contained(container), texture_(texture), level_(level), face_(face), desc_(desc)
{
}

// Surfaces of a texture share its OpenGL name, so only one made by MakeStandalone may delete it;
// otherwise the name would be freed once per level.
GlSurface::~GlSurface()
{
    if (ownsTexture_ && texture_)
        DeleteTextures(1, &texture_);
}

// Makes a one-level texture that belongs to the surface, with face -1 for "not part of a cube".
// The format's swizzle is not applied here. Zero sizes are turned away because OpenGL accepts no
// storage without extent.
GlSurface* GlSurface::MakeStandalone(const D3DSURFACE_DESC& desc)
{
    const GlFormat* f = FindFormat(desc.Format);
    if (!f || desc.Width == 0 || desc.Height == 0)
        return nullptr;
    GLuint texture = 0;
    CreateTextures(GL_TEXTURE_2D, 1, &texture);
    TextureStorage2D(texture, 1, f->internal, GLsizei(desc.Width), GLsizei(desc.Height));
    auto* surface = new GlSurface(nullptr, texture, 0, -1, desc);
    surface->ownsTexture_ = true;
    return surface;
}

// Has no OpenGL texture and does not consult FindFormat, so formats the backend cannot draw are
// allowed too. The memory is allocated at once, and the size is widened to size_t before
// multiplying so that it does not wrap at 32 bits.
GlSurface* GlSurface::MakeMemory(const D3DSURFACE_DESC& desc)
{
    auto* surface = new GlSurface(nullptr, 0, 0, -1, desc);
    surface->memory_.resize(size_t(SurfacePitch(desc.Format, desc.Width)) * SurfaceRows(desc.Format, desc.Height));
    return surface;
}

HResult GlSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    *desc = desc_;
    return D3D_OK;
}

// Only one lock can be open at a time. Every check that can refuse comes before locked_ is set, so
// a failed lock leaves the surface unlocked.
HResult GlSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    if (locked_)
        return D3DERR_INVALIDCALL;
    const GlFormat* f = FindFormat(desc_.Format);
    // Past this point f may still be null, but only for a memory surface; the uses below are
    // guarded by IsMemory for that reason.
    if (!IsMemory() && (!f || (desc_.Usage & D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    const uint32_t pitch = SurfacePitch(desc_.Format, desc_.Width);
    // Allocated at the first lock and kept, so a later lock still shows what earlier ones wrote.
    // Apart from render targets, nothing is fetched back from OpenGL.
    if (memory_.empty())
        memory_.resize(size_t(pitch) * SurfaceRows(desc_.Format, desc_.Height));
    if (!IsMemory() && (desc_.Usage & D3DUSAGE_RENDERTARGET)) {
        if (f->compressed)
            return D3DERR_INVALIDCALL;
        // What was drawn is read back, rows from the top as everywhere in this backend.
        PixelStorei(GL_PACK_ALIGNMENT, 1);
        // A cube face is addressed as a layer through the z offset. OpenGL writes rows without
        // padding here, so the pitch must be the tight row size; the default alignment of 4 would
        // stretch a 6-byte row to 8.
        GetTextureSubImage(texture_, level_, 0, 0, face_ >= 0 ? face_ : 0, GLsizei(desc_.Width),
                           GLsizei(desc_.Height), 1, f->pixels, f->type, GLsizei(memory_.size()), memory_.data());
    }
    locked_ = true;
    // Remembered here because UnlockRect gets no flags.
    readOnly_ = flags & D3DLOCK_READONLY;
    locked->Pitch = int32_t(pitch);
    size_t offset = 0;
    if (rect) {
        const bool blocks = IsCompressed(desc_.Format);
        // Compressed rows are rows of blocks, so top 8 is row 2. For a 4-byte format 100 pixels
        // wide, with a pitch of 400, left 10 and top 3 give 3 * 400 + 40 = 1240. Only the
        // rectangle's left and top are used.
        const uint32_t row = blocks ? uint32_t(rect->top) / 4 : uint32_t(rect->top);
        offset = size_t(row) * pitch + SurfacePitch(desc_.Format, uint32_t(rect->left));
    }
    locked->pBits = memory_.data() + offset;
    return D3D_OK;
}

HResult GlSurface::UnlockRect()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    // Uploads the whole surface even if only a rectangle was locked, which works because the
    // memory always spans the full level.
    if (!IsMemory() && !readOnly_)
        Upload();
    return D3D_OK;
}

// Attaching a cube map without a layer would bind all six faces as a layered target, so a face is
// attached as layer 0 to 5.
void GlSurface::Attach(GLuint framebuffer, GLenum attachment) const
{
    if (face_ >= 0)
        NamedFramebufferTextureLayer(framebuffer, attachment, texture_, level_, face_);
    else
        NamedFramebufferTexture(framebuffer, attachment, texture_, level_);
}

// A format without stencil must go to the depth point alone, or the framebuffer would be
// incomplete.
GLenum GlSurface::DepthAttachment() const
{
    const GlFormat* f = FindFormat(desc_.Format);
    return f && f->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Relies on LockRect having refused textures whose format has no row, as f is not tested here.
// Compressed data is described by its internal format and byte count, other data by pixel layout
// and type. Cube faces take the 3D calls, with the face as z offset and a depth of 1.
void GlSurface::Upload()
{
    const GlFormat* f = FindFormat(desc_.Format);
    PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (f->compressed && face_ >= 0) {
        CompressedTextureSubImage3D(texture_, level_, 0, 0, face_, GLsizei(desc_.Width), GLsizei(desc_.Height), 1,
                                    f->internal, GLsizei(memory_.size()), memory_.data());
    } else if (f->compressed) {
        CompressedTextureSubImage2D(texture_, level_, 0, 0, GLsizei(desc_.Width), GLsizei(desc_.Height), f->internal,
                                    GLsizei(memory_.size()), memory_.data());
    } else if (face_ >= 0) {
        TextureSubImage3D(texture_, level_, 0, 0, face_, GLsizei(desc_.Width), GLsizei(desc_.Height), 1, f->pixels,
                          f->type, memory_.data());
    } else {
        TextureSubImage2D(texture_, level_, 0, 0, GLsizei(desc_.Width), GLsizei(desc_.Height), f->pixels, f->type,
                          memory_.data());
    }
}

// A scratch texture gets no OpenGL texture, so f may be null for that pool only; its levels are
// given texture name 0.
GlTexture::GlTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                     const GlFormat* f, D3DPOOL pool)
{
    if (pool != D3DPOOL_SCRATCH) {
        texture_ = MakeTexture(GL_TEXTURE_2D, width, height, levels, *f);
    } else if (levels == 0) {
        // Must count as MakeTexture does, since the loop below needs the number for either kind: 8
        // by 2 gives 4 levels.
        levels = 1;
        for (uint32_t size = std::max(width, height); size > 1; size /= 2)
            ++levels;
    }
    for (uint32_t l = 0; l < levels; ++l) {
        // The shorter side reaches 0 before the longer one and is held at 1: level 3 of 16 by 4 is
        // 2 by 1.
        D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0,
                             std::max(1u, width >> l), std::max(1u, height >> l)};
        levels_.push_back(new GlSurface(this, texture_, GLint(l), -1, desc));
    }
}

GlTexture::~GlTexture()
{
    // The levels are deleted directly because they live and die with the texture; they leave the
    // shared name to the line below.
    for (GlSurface* level : levels_)
        delete level;
    if (texture_)
        DeleteTextures(1, &texture_);
}

HResult GlTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
    return level < levels_.size() ? levels_[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HResult GlTexture::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    *surface = Referenced<IDirect3DSurface9>(levels_[level]);
    return D3D_OK;
}

// Each level keeps its own lock state, so several levels can be locked at the same time.
HResult GlTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    return level < levels_.size() ? levels_[level]->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HResult GlTexture::UnlockRect(uint32_t level)
{
    return level < levels_.size() ? levels_[level]->UnlockRect() : D3DERR_INVALIDCALL;
}

GlCubeTexture::GlCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, const GlFormat& f, D3DPOOL pool)
{
    texture_ = MakeTexture(GL_TEXTURE_CUBE_MAP, edge, edge, levels, f);
    // Has to follow MakeTexture, which replaces a 0 by the real count; the index arithmetic below
    // depends on it.
    levels_ = levels;
    // Stored face by face, each with all its levels, so a surface is at face * levels + level:
    // with 3 levels, face 2 level 1 is entry 7.
    for (GLint face = 0; face < 6; ++face)
        for (uint32_t l = 0; l < levels; ++l) {
            D3DSURFACE_DESC desc{f.format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0,
                                 std::max(1u, edge >> l), std::max(1u, edge >> l)};
            surfaces_.push_back(new GlSurface(this, texture_, GLint(l), face, desc));
        }
}

GlCubeTexture::~GlCubeTexture()
{
    for (GlSurface* surface : surfaces_)
        delete surface;
    DeleteTextures(1, &texture_);
}

HResult GlCubeTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
    // The faces are all alike in size and format, so face 0, whose levels come first, answers for
    // every one.
    return level < levels_ ? surfaces_[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HResult GlCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface)
{
    if (face > 5 || level >= levels_)
        return D3DERR_INVALIDCALL;
    *surface = Referenced<IDirect3DSurface9>(surfaces_[face * levels_ + level]);
    return D3D_OK;
}

GlVolumeTexture::GlVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                 const GlFormat& f, D3DPOOL pool)
    : format_(f)
{
    // Depth counts as well here: 16 by 8 by 32 goes from 32 down to 1 and gives 6 levels.
    if (levels == 0)
        for (uint32_t s = std::max({width, height, depth}); ; s /= 2) {
            ++levels;
            if (s <= 1)
                break;
        }
    CreateTextures(GL_TEXTURE_3D, 1, &texture_);
    TextureStorage3D(texture_, GLsizei(levels), f.internal, GLsizei(width), GLsizei(height), GLsizei(depth));
    TextureParameteri(texture_, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    // Depth halves with each level along with width and height. The memory starts empty and is
    // allocated at the first lock.
    for (uint32_t l = 0; l < levels; ++l)
        levels_.push_back({{f.format, D3DRTYPE_VOLUME, usage, pool, std::max(1u, width >> l),
                            std::max(1u, height >> l), std::max(1u, depth >> l)},
                           {},
                           false});
}

GlVolumeTexture::~GlVolumeTexture()
{
    DeleteTextures(1, &texture_);
}

HResult GlVolumeTexture::GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    *desc = levels_[level].desc;
    return D3D_OK;
}

// Works on the level's own memory, and nothing is read back from OpenGL. The resize has effect
// only at the first lock, so later locks find the bytes written before.
HResult GlVolumeTexture::LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags)
{
    if (level >= levels_.size() || box || levels_[level].locked)
        return D3DERR_INVALIDCALL;   // whole levels only
    Level& l = levels_[level];
    const size_t rowPitch = SurfacePitch(l.desc.Format, l.desc.Width);
    // Counts rows as they are stored, which for compressed formats means rows of blocks. A 4-byte
    // level of 16 by 8 by 4 has a row pitch of 64 and a slice pitch of 512, 2048 bytes in all.
    const size_t slicePitch = rowPitch * SurfaceRows(l.desc.Format, l.desc.Height);
    l.memory.resize(slicePitch * l.desc.Depth);
    l.locked = true;
    l.readOnly = flags & D3DLOCK_READONLY;
    locked->RowPitch = int32_t(rowPitch);
    locked->SlicePitch = int32_t(slicePitch);
    locked->pBits = l.memory.data();
    return D3D_OK;
}

HResult GlVolumeTexture::UnlockBox(uint32_t level)
{
    if (level >= levels_.size() || !levels_[level].locked)
        return D3DERR_INVALIDCALL;
    Level& l = levels_[level];
    l.locked = false;
    // Comes after the lock is cleared, so a read-only lock ends properly but costs no upload.
    if (l.readOnly)
        return D3D_OK;
    // Pixel store settings belong to the context, not the texture, so they are set before each
    // upload rather than once.
    PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei w = GLsizei(l.desc.Width), h = GLsizei(l.desc.Height), d = GLsizei(l.desc.Depth);
    if (format_.compressed)
        CompressedTextureSubImage3D(texture_, GLint(level), 0, 0, 0, w, h, d, format_.internal,
                                    GLsizei(l.memory.size()), l.memory.data());
    else
        TextureSubImage3D(texture_, GLint(level), 0, 0, 0, w, h, d, format_.pixels, format_.type, l.memory.data());
    return D3D_OK;
}

// Finds the real class by dynamic_cast, which yields null for a null pointer, so no texture gives
// 0. In that case target is left untouched and the caller must not rely on it.
GLuint TextureName(IDirect3DBaseTexture9* texture, GLenum& target)
{
    if (auto* v = dynamic_cast<GlVolumeTexture*>(texture)) {
        target = GL_TEXTURE_3D;
        return v->Name();
    }
    if (auto* t = dynamic_cast<GlTexture*>(texture)) {
        target = GL_TEXTURE_2D;
        return t->Name();
    }
    if (auto* c = dynamic_cast<GlCubeTexture*>(texture)) {
        target = GL_TEXTURE_CUBE_MAP;
        return c->Name();
    }
    return 0;
}

} // namespace pf::gl
