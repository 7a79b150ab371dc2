#pragma once
#include "base/xPackSettings.h"
#include "engine/devices/zoBaseTexture.h"
#include "engine/devices/zoTextureAnim.h"
#include "engine/frame/zoResource.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>
#include <string>

namespace zo {

// The texture resource: an image file found through the packs, reduced and converted by
// the user's quality settings and shared by its name, or a frame animation of other
// textures (".xml", ".anim"), or a Direct3D texture made elsewhere. Textures live in the
// managed pool: a device reset leaves them alone, and only ReloadAll reads them again.
class Texture : public BaseTexture, public FAnimItem, public Resource {
public:
    enum Kind : int32_t { kNotLoaded = 0, kPlain = 1, kCube = 2, kVolume = 3, kAnimated = 4 };

    // The process-wide quality switches; each texture copies them when it is made.
    struct Quality {
        bool skipSizeReduction = false;
        bool skipColourDepth = false;
        bool skipCompression = false;
        bool mipMapsAllowed = true;
    };
    static Quality& QualitySwitches();
    static void DisableQualitySettings();
    static void EnableQualitySettings();

    Texture();
    explicit Texture(pf::IDirect3DBaseTexture9* texture);   // adds a reference
    // A blank texture with a full mip chain; with check, also its first level is read.
    Texture(uint32_t width, uint32_t height, pf::D3DFORMAT format, pf::D3DPOOL pool, bool check);
    ~Texture() override;

    // Binds the active animation's current frame when there is one, else this texture.
    void Apply(uint32_t stage) override;

    // Reads the file with the texture search folders and extensions in force.
    void Load(const char16_t* name) override;
    void LoadAnimation(const std::u16string& name);

    bool IsDeviceResource() override { return false; }
    void ReleaseDeviceObjects() override { ReleaseInterface(); }

    // The index of this texture's name in the surface-properties map; -1 without a map.
    int32_t GetSurfacePropertiesIndex() const;

    FAnimControl<Texture>& GetAnimControl() { return animControl_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetDepth() const { return depth_; }
    int32_t GetKind() const { return kind_; }
    const Quality& GetQuality() const { return quality_; }

private:
    void LoadFile(const std::u16string& name);
    void LoadImage(const std::u16string& path, const std::u16string& extension);

    FAnimControl<Texture> animControl_;
    int32_t width_ = -1, height_ = -1, depth_ = -1;
    int32_t kind_ = kNotLoaded;
    Quality quality_;
};

// Keeps interface images at full size, in their file's colour depth, uncompressed and
// with one level: the switches are off for the scope's life and come back after it.
class NoTextureQualityScope {
public:
    NoTextureQualityScope();
    ~NoTextureQualityScope();
    NoTextureQualityScope(const NoTextureQualityScope&) = delete;
    NoTextureQualityScope& operator=(const NoTextureQualityScope&) = delete;

private:
    Texture::Quality saved_;
};

// The texture of a file name, shared with every earlier request of the same file.
void LoadTexture(x::H<Texture>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks);

// The folders and extensions a texture name is looked for under; made at the first
// texture load, with the language's folder of that moment.
const x::H<x::ResourceTypeSettings>& GetTextureSearchSettings();

} // namespace zo
