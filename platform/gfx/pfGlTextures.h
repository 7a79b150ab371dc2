#pragma once
#include "platform/gfx/pfGfx.h"
#include "platform/gfx/pfGfxObject.h"
#include "platform/gfx/pfGlFormats.h"

#include <GL/glcorearb.h>

#include <cstdint>
#include <vector>

// The images of the OpenGL backend: surfaces and the plain, cube and volume textures.
namespace pf::gl {

// A colour or depth image: a level (and cube face) of a GL texture, or bytes in memory
// for plain surfaces of the system-memory pool.
class GlSurface : public Contained<IDirect3DSurface9> {
public:
    GlSurface(IUnknown* container, GLuint texture, GLint level, GLint face, const D3DSURFACE_DESC& desc);
    ~GlSurface() override;
    // A surface with a texture of its own: render targets, depth buffers, the back buffer.
    static GlSurface* MakeStandalone(const D3DSURFACE_DESC& desc);
    static GlSurface* MakeMemory(const D3DSURFACE_DESC& desc);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HResult GetDesc(D3DSURFACE_DESC* desc) override;
    HResult LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HResult UnlockRect() override;

    bool IsMemory() const { return texture_ == 0; }
    GLuint Texture() const { return texture_; }
    GLint Level() const { return level_; }
    GLint Face() const { return face_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    std::vector<uint8_t>& Memory() { return memory_; }

    // Attaches this image to a framebuffer.
    void Attach(GLuint framebuffer, GLenum attachment) const;
    GLenum DepthAttachment() const;

private:
    void Upload();

    GLuint texture_;
    GLint level_;
    GLint face_;
    D3DSURFACE_DESC desc_;
    bool ownsTexture_ = false;
    bool locked_ = false;
    bool readOnly_ = false;
    std::vector<uint8_t> memory_;
};

// A texture of the scratch pool lives in memory only: it is never drawn, so its format
// need not be one OpenGL samples (R8G8B8 for the processor's reads).
class GlTexture : public Counted<IDirect3DTexture9> {
public:
    GlTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, const GlFormat* f,
              D3DPOOL pool);
    ~GlTexture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    uint32_t GetLevelCount() override { return uint32_t(levels_.size()); }
    HResult GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HResult GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override;
    HResult LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    HResult UnlockRect(uint32_t level) override;
    GLuint Name() const { return texture_; }

private:
    GLuint texture_ = 0;
    std::vector<GlSurface*> levels_;
};

class GlCubeTexture : public Counted<IDirect3DCubeTexture9> {
public:
    GlCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, const GlFormat& f, D3DPOOL pool);
    ~GlCubeTexture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    uint32_t GetLevelCount() override { return levels_; }
    HResult GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HResult GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface) override;
    GLuint Name() const { return texture_; }

private:
    GLuint texture_ = 0;
    uint32_t levels_ = 1;
    std::vector<GlSurface*> surfaces_;
};

// A volume keeps each level in memory while it is locked and sends it whole on unlock.
class GlVolumeTexture : public Counted<IDirect3DVolumeTexture9> {
public:
    GlVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, const GlFormat& f,
                    D3DPOOL pool);
    ~GlVolumeTexture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    uint32_t GetLevelCount() override { return uint32_t(levels_.size()); }
    HResult GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) override;
    HResult LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) override;
    HResult UnlockBox(uint32_t level) override;
    GLuint Name() const { return texture_; }

private:
    struct Level {
        D3DVOLUME_DESC desc;
        std::vector<uint8_t> memory;
        bool locked = false;
        bool readOnly = false;
    };
    GlFormat format_;
    GLuint texture_ = 0;
    std::vector<Level> levels_;
};

// The GL name and target of one of this backend's textures; 0 for any other object.
GLuint TextureName(IDirect3DBaseTexture9* texture, GLenum& target);

} // namespace pf::gl
