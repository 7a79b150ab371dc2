/*
 * Turns an image file held in memory into a 2D, cube or volume texture. Each creator parses the
 * file, settles size, level count and format in that order, creates the texture, then locks its
 * levels one by one from the largest down and lets a maker object fill them. The makers remember
 * the level they wrote last, so the calls must come in level order. The caller's texture pointer
 * is cleared at the start and set only once all levels are written; on a failure in between, the
 * half-made texture is released.
 */
#include "platform/fx/pfImage.h"
#include "platform/fx/pfImageFile.h"
#include "platform/fx/pfImagePlane.h"

#include <algorithm>
#include <cstring>

// Textures made from image files: the size, chain and format asked for, each level
// filtered from the file (or copied as stored when a DDS level already is what is asked).
namespace pf {

namespace {

using namespace pf::image;

// Lets a caller report and return in one statement; error may be null, and then only the code is
// passed on.
HResult Refuse(std::string* error, HResult hr, const std::string& reason)
{
    if (error)
        *error = reason;
    return hr;
}

// Rounds up by doubling: 300 gives 512, 256 stays 256, and 0 gives 1.
uint32_t PowerOfTwoAtLeast(uint32_t value)
{
    uint32_t p = 1;
    // The cap at 2^31 ends the loop for larger values; one more doubling would wrap p to 0 and
    // never finish.
    while (p < value && p < (1u << 31))
        p *= 2;
    return p;
}

// Zero and the plain default round the file's side up to a power of two, so a file 300 wide makes
// a texture 512 wide. The two other special values keep 300, and an explicit size is taken as it
// is.
uint32_t ChooseSide(uint32_t asked, uint32_t file)
{
    if (asked == 0 || asked == D3DX_DEFAULT)
        return PowerOfTwoAtLeast(file);
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE)
        return file;
    return asked;
}

// The result never exceeds the full chain of the final size, so width and height must already be
// clamped. A file that states 0 levels counts as having 1; one that states 12 where the chain is 9
// gives 9.
uint32_t ChooseLevels(uint32_t asked, uint32_t file, uint32_t width, uint32_t height)
{
    const uint32_t chain = FullChain(width, height);
    if (asked == 0 || asked == D3DX_DEFAULT)
        return chain;
    if (asked == D3DX_FROM_FILE)
        return std::min(std::max(1u, file), chain);
    return std::min(asked, chain);
}

bool IsPointFilter(uint32_t filter)
{
    // The filter kind sits in the low byte; the flags above it are ignored here. No filter is
    // treated like point sampling, and the default as a smooth filter.
    const uint32_t kind = filter & 0xFF;
    return filter != D3DX_DEFAULT && (kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT);
}

// Texels of the key colour (compared in 8 bits a channel) become transparent black.
void ApplyColourKey(Plane& plane, D3DCOLOR key)
{
    // A key of 0 means no keying, so transparent black itself can't be chosen as a key.
    if (key == 0)
        return;
    for (size_t i = 0; i < plane.texels.size(); i += 4) {
        float* t = &plane.texels[i];
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        // The plane holds red, green, blue, alpha, while the key has alpha on top. Alpha takes
        // part in the comparison: a key of 0xFFFF00FF matches opaque magenta only, not a half
        // transparent one.
        const D3DCOLOR colour = byte(t[3]) << 24 | byte(t[0]) << 16 | byte(t[1]) << 8 | byte(t[2]);
        if (colour == key)
            t[0] = t[1] = t[2] = t[3] = 0.0f;
    }
}

// The levels of one face: each either copied from a stored DDS level of the same size
// and format, or filtered from the level above (the first from the file's closest
// larger level).
class LevelMaker {
public:
    // Keeps a reference to the image, which must outlive the maker.
    LevelMaker(const SourceImage& image, uint32_t face, D3DFORMAT format, uint32_t filter, uint32_t mipFilter,
               D3DCOLOR key)
        : image_(image), face_(face), format_(format), filter_(filter), mipFilter_(mipFilter), key_(key)
    {
    }

    // Writes level `level` of size width by height into locked memory.
    void Write(uint32_t level, uint32_t width, uint32_t height, uint8_t* bits, size_t pitch)
    {
        // A copied level needs no filtering. Stored rows follow one another without gaps, while
        // locked rows are pitch bytes apart, so the copy goes row by row; for block formats a row
        // is a row of blocks.
        if (const DdsLevel* stored = StoredLevel(width, height)) {
            const size_t rowBytes = RowBytes(format_, width);
            for (uint32_t r = 0; r < RowCount(format_, height); ++r)
                std::memcpy(bits + r * pitch, stored->bits + r * rowBytes, rowBytes);
            // Nothing was unpacked for this level, so the next one can't be filtered from it. With
            // 256 and 128 stored in the asked format, levels 0 and 1 are copied, level 2 (64) is
            // made from the stored 128 with filter_, and level 3 from level 2 with mipFilter_.
            previousValid_ = false;
            return;
        }
        if (level == 0 || !previousValid_) {
            // The file's own plane is used in place when nothing changes it.
            if (!image_.IsDds() && key_ == 0 && image_.plane.width == width && image_.plane.height == height) {
                current_ = &image_.plane;
            } else {
                // Works on a local plane, so keying leaves the shared image as it was for the
                // other faces.
                Plane source = image_.Level(face_, SourceLevel(width, height));
                // Keyed before resizing, because filtering blends neighbours and the blended
                // colours would no longer equal the key.
                ApplyColourKey(source, key_);
                previous_ = Resize(source, width, height, IsPointFilter(filter_));
                current_ = &previous_;
            }
        } else {
            // current_ may point at previous_ itself; the resize reads it before the result is
            // assigned over it.
            previous_ = Resize(*current_, width, height, IsPointFilter(mipFilter_));
            current_ = &previous_;
        }
        previousValid_ = true;
        PackPlane(*current_, format_, bits, pitch);
    }

private:
    const DdsLevel* StoredLevel(uint32_t width, uint32_t height) const
    {
        // A colour key rules out copying, since matching texels have to change, and so does any
        // difference in format.
        if (!image_.IsDds() || image_.info.Format != format_ || key_ != 0)
            return nullptr;
        for (const DdsLevel& l : image_.dds.faces[face_])
            if (l.width == width && l.height == height)
                return &l;
        return nullptr;
    }
    // Picks the last stored level that is at least as large on both sides. With 256, 128 and 64
    // stored, a wanted 100 by 100 gives the 128 level, so little detail is thrown away at once. If
    // none is large enough the result is 0, and that level is enlarged.
    uint32_t SourceLevel(uint32_t width, uint32_t height) const
    {
        uint32_t best = 0;
        if (image_.IsDds())
            for (uint32_t l = 0; l < image_.dds.faces[face_].size(); ++l) {
                const DdsLevel& stored = image_.dds.faces[face_][l];
                if (stored.width >= width && stored.height >= height)
                    best = l;
            }
        return best;
    }

    const SourceImage& image_;
    uint32_t face_;
    D3DFORMAT format_;
    uint32_t filter_, mipFilter_;
    D3DCOLOR key_;
    Plane previous_;
    const Plane* current_ = nullptr;   // the level written last: previous_ or the file's plane
    // False before the first level and after each copied one; Write then goes back to the file.
    bool previousValid_ = false;
};

// The levels of a volume, as LevelMaker makes those of a face.
class VolumeMaker {
public:
    VolumeMaker(const SourceImage& image, D3DFORMAT format, uint32_t filter, uint32_t mipFilter, D3DCOLOR key)
        : image_(image), format_(format), filter_(filter), mipFilter_(mipFilter), key_(key)
    {
    }

    // Levels must be written in ascending order, as with a face. Width, height and depth are all
    // resized together, so a texel of a smaller level can draw on several slices.
    void Write(uint32_t level, const D3DVOLUME_DESC& desc, const D3DLOCKED_BOX& locked)
    {
        auto* bits = static_cast<uint8_t*>(locked.pBits);
        const size_t rowBytes = RowBytes(format_, desc.Width);
        const uint32_t rows = RowCount(format_, desc.Height);
        if (const DdsLevel* stored = StoredLevel(desc)) {
            // Slices and rows have separate strides in the locked box and in the file, so each
            // row's address is built from both.
            for (uint32_t z = 0; z < desc.Depth; ++z)
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(bits + z * size_t(locked.SlicePitch) + r * size_t(locked.RowPitch),
                                stored->bits + z * stored->sliceBytes + r * rowBytes, rowBytes);
            previousValid_ = false;
            return;
        }
        if (level == 0 || !previousValid_) {
            std::vector<Plane> source = image_.Slices(SourceLevel(desc));
            // Each slice is keyed before the volume is resized, for the same reason as on a face:
            // blended texels would miss the key.
            for (Plane& slice : source)
                ApplyColourKey(slice, key_);
            previous_ = ResizeVolume(source, desc.Width, desc.Height, desc.Depth, IsPointFilter(filter_));
        } else {
            previous_ = ResizeVolume(previous_, desc.Width, desc.Height, desc.Depth, IsPointFilter(mipFilter_));
        }
        previousValid_ = true;
        for (uint32_t z = 0; z < desc.Depth; ++z)
            PackPlane(previous_[z], format_, bits + z * size_t(locked.SlicePitch), size_t(locked.RowPitch));
    }

private:
    // Depth has to match as well: a stored 64 by 64 by 32 level is not copied into one of 64 by 64
    // by 16.
    const DdsLevel* StoredLevel(const D3DVOLUME_DESC& desc) const
    {
        if (!image_.IsDds() || image_.info.Format != format_ || key_ != 0)
            return nullptr;
        for (const DdsLevel& l : image_.dds.faces[0])
            if (l.width == desc.Width && l.height == desc.Height && l.depth == desc.Depth)
                return &l;
        return nullptr;
    }
    // The last stored level no smaller in any of the three directions, or 0 when there is none.
    uint32_t SourceLevel(const D3DVOLUME_DESC& desc) const
    {
        uint32_t best = 0;
        if (image_.IsDds())
            for (uint32_t l = 0; l < image_.dds.faces[0].size(); ++l) {
                const DdsLevel& stored = image_.dds.faces[0][l];
                if (stored.width >= desc.Width && stored.height >= desc.Height && stored.depth >= desc.Depth)
                    best = l;
            }
        return best;
    }

    const SourceImage& image_;
    D3DFORMAT format_;
    uint32_t filter_, mipFilter_;
    D3DCOLOR key_;
    std::vector<Plane> previous_;
    bool previousValid_ = false;
};

HResult ReadSource(const void* data, uint32_t size, SourceImage& image, std::string* error)
{
    std::string reason;
    // Whatever the reader finds wrong becomes D3DXERR_INVALIDDATA with its reason, which callers
    // can tell apart from D3DERR_INVALIDCALL for bad arguments.
    if (!ReadImage(static_cast<const uint8_t*>(data), size, image, reason))
        return Refuse(error, D3DXERR_INVALIDDATA, reason);
    return D3D_OK;
}

D3DFORMAT ChooseFormat(D3DFORMAT asked, const ImageInfo& info)
{
    return asked == D3DFMT_UNKNOWN || asked == D3DFMT_FROM_FILE ? info.Format : asked;
}

// Each side is cut on its own, so proportions may change: 8192 by 1024 under a limit of 4096
// becomes 4096 by 1024. A limit of 0 counts as none, and if the caps can't be read the size stays
// as asked.
void ClampToDevice(IDirect3DDevice9* device, uint32_t& width, uint32_t& height)
{
    D3DCAPS9 caps{};
    if (FAILED(device->GetDeviceCaps(&caps)))
        return;
    if (caps.MaxTextureWidth && width > caps.MaxTextureWidth)
        width = caps.MaxTextureWidth;
    if (caps.MaxTextureHeight && height > caps.MaxTextureHeight)
        height = caps.MaxTextureHeight;
}

} // namespace

HResult GetImageInfoFromFileInMemory(const void* data, uint32_t size, ImageInfo* info, std::string* error)
{
    if (!data || size == 0 || !info)
        return Refuse(error, D3DERR_INVALIDCALL, "no file");
    std::string reason;
    if (!ReadInfo(static_cast<const uint8_t*>(data), size, *info, reason))
        return Refuse(error, D3DXERR_INVALIDDATA, reason);
    return D3D_OK;
}

HResult CreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t width,
                                        uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                        D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                        ImageInfo* info, void* /*palette*/, IDirect3DTexture9** texture,
                                        std::string* error)
{
    if (texture)
        *texture = nullptr;
    if (!device || !data || size == 0 || !texture)
        return Refuse(error, D3DERR_INVALIDCALL, "no device, file or texture");
    SourceImage image;
    if (HResult hr = ReadSource(data, size, image, error); FAILED(hr))
        return hr;
    width = ChooseSide(width, image.info.Width);
    height = ChooseSide(height, image.info.Height);
    // Scratch textures are never bound to the device, so its size limits don't apply to them.
    if (pool != D3DPOOL_SCRATCH)
        ClampToDevice(device, width, height);
    // Counted after clamping, because a smaller texture has a shorter chain.
    const uint32_t levels = ChooseLevels(mipLevels, image.info.MipLevels, width, height);
    format = ChooseFormat(format, image.info);
    // Checked before the texture is created, so this refusal has nothing to release.
    if (!IsKnownFormat(format))
        return Refuse(error, D3DERR_INVALIDCALL, std::string("the format ") + FormatName(format) + " is not supported");

    IDirect3DTexture9* made = nullptr;
    if (HResult hr = device->CreateTexture(width, height, levels, usage, format, pool, &made, nullptr); FAILED(hr))
        return Refuse(error, hr, "the device could not create the texture");
    // Face 0 is the only one read here, so a cube map file gives a 2D texture of its first face.
    LevelMaker maker(image, 0, format, filter, mipFilter, colorKey);
    // Follows the count the texture reports, not the count asked for.
    for (uint32_t l = 0; l < made->GetLevelCount(); ++l) {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        HResult hr = made->GetLevelDesc(l, &desc);
        if (SUCCEEDED(hr))
            hr = made->LockRect(l, &locked, nullptr, 0);
        if (FAILED(hr)) {
            made->Release();
            return Refuse(error, hr, "a level of the texture could not be locked");
        }
        maker.Write(l, desc.Width, desc.Height, static_cast<uint8_t*>(locked.pBits), size_t(locked.Pitch));
        made->UnlockRect(l);
    }
    // Describes the file, not the texture: after rounding, clamping or a format change the two
    // differ. Left untouched on failure.
    if (info)
        *info = image.info;
    *texture = made;
    return D3D_OK;
}

HResult CreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t edge,
                                            uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey, ImageInfo* info,
                                            void* /*palette*/, IDirect3DCubeTexture9** texture, std::string* error)
{
    if (texture)
        *texture = nullptr;
    if (!device || !data || size == 0 || !texture)
        return Refuse(error, D3DERR_INVALIDCALL, "no device, file or texture");
    SourceImage image;
    if (HResult hr = ReadSource(data, size, image, error); FAILED(hr))
        return hr;
    // Only the file's width sets the edge; a file that isn't square is resized to a square on each
    // face.
    edge = ChooseSide(edge, image.info.Width);
    uint32_t other = edge;
    ClampToDevice(device, edge, other);
    // Faces are square, so the edge has to meet both limits: 4096 under limits of 4096 by 2048
    // becomes 2048.
    edge = std::min(edge, other);
    const uint32_t levels = ChooseLevels(mipLevels, image.info.MipLevels, edge, edge);
    format = ChooseFormat(format, image.info);
    if (!IsKnownFormat(format))
        return Refuse(error, D3DERR_INVALIDCALL, std::string("the format ") + FormatName(format) + " is not supported");

    IDirect3DCubeTexture9* made = nullptr;
    if (HResult hr = device->CreateCubeTexture(edge, levels, usage, format, pool, &made, nullptr); FAILED(hr))
        return Refuse(error, hr, "the device could not create the cube texture");
    // A fresh maker for each face keeps one face's last level from feeding the next.
    for (uint32_t face = 0; face < 6; ++face) {
        // A file that is no cube map is put on every face.
        LevelMaker maker(image, std::min(face, image.FaceCount() - 1), format, filter, mipFilter, colorKey);
        for (uint32_t l = 0; l < made->GetLevelCount(); ++l) {
            IDirect3DSurface9* surface = nullptr;
            D3DSURFACE_DESC desc{};
            D3DLOCKED_RECT locked{};
            HResult hr = made->GetCubeMapSurface(D3DCUBEMAP_FACES(face), l, &surface);
            if (SUCCEEDED(hr))
                hr = surface->GetDesc(&desc);
            if (SUCCEEDED(hr))
                hr = surface->LockRect(&locked, nullptr, 0);
            if (FAILED(hr)) {
                // The surface is null when fetching it was what failed; otherwise its reference
                // must go before the texture's.
                if (surface)
                    surface->Release();
                made->Release();
                return Refuse(error, hr, "a face of the cube texture could not be locked");
            }
            maker.Write(l, desc.Width, desc.Height, static_cast<uint8_t*>(locked.pBits), size_t(locked.Pitch));
            surface->UnlockRect();
            // GetCubeMapSurface adds a reference each time, so without this release the texture
            // would never be freed.
            surface->Release();
        }
    }
    if (info)
        *info = image.info;
    *texture = made;
    return D3D_OK;
}

HResult CreateVolumeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size,
                                              uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                                              uint32_t usage, D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                              uint32_t mipFilter, D3DCOLOR colorKey, ImageInfo* info, void* /*palette*/,
                                              IDirect3DVolumeTexture9** texture, std::string* error)
{
    if (texture)
        *texture = nullptr;
    if (!device || !data || size == 0 || !texture)
        return Refuse(error, D3DERR_INVALIDCALL, "no device, file or texture");
    SourceImage image;
    if (HResult hr = ReadSource(data, size, image, error); FAILED(hr))
        return hr;
    width = ChooseSide(width, image.info.Width);
    height = ChooseSide(height, image.info.Height);
    depth = ChooseSide(depth, image.info.Depth);
    D3DCAPS9 caps{};
    // Volumes have a single limit for all three directions. If the caps can't be read or state 0,
    // the sizes stay as they are.
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxVolumeExtent) {
        width = std::min(width, caps.MaxVolumeExtent);
        height = std::min(height, caps.MaxVolumeExtent);
        depth = std::min(depth, caps.MaxVolumeExtent);
    }
    const uint32_t chain = FullChain(width, height, depth);
    // Same rules as ChooseLevels, but against a chain that counts depth too; the clamp to that
    // chain follows.
    uint32_t levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT ? chain
                      : mipLevels == D3DX_FROM_FILE            ? std::max(1u, image.info.MipLevels)
                                                                : mipLevels;
    levels = std::min(levels, chain);
    format = ChooseFormat(format, image.info);
    if (!IsKnownFormat(format))
        return Refuse(error, D3DERR_INVALIDCALL, std::string("the format ") + FormatName(format) + " is not supported");

    IDirect3DVolumeTexture9* made = nullptr;
    if (HResult hr = device->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, &made, nullptr);
        FAILED(hr))
        return Refuse(error, hr, "the device could not create the volume texture");
    VolumeMaker maker(image, format, filter, mipFilter, colorKey);
    for (uint32_t l = 0; l < made->GetLevelCount(); ++l) {
        D3DVOLUME_DESC desc{};
        D3DLOCKED_BOX locked{};
        HResult hr = made->GetLevelDesc(l, &desc);
        if (SUCCEEDED(hr))
            hr = made->LockBox(l, &locked, nullptr, 0);
        if (FAILED(hr)) {
            made->Release();
            return Refuse(error, hr, "a level of the volume texture could not be locked");
        }
        maker.Write(l, desc, locked);
        made->UnlockBox(l);
    }
    if (info)
        *info = image.info;
    *texture = made;
    return D3D_OK;
}

// Gives the file's first face as plain red, green and blue at its own size, with one level and no
// keying. Alpha is lost, and the scratch pool keeps the device limits from shrinking it.
HResult CreateScratchTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, uint32_t size,
                                             ImageInfo* info, IDirect3DTexture9** texture, std::string* error)
{
    return CreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                           D3DFMT_R8G8B8, D3DPOOL_SCRATCH, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, info,
                                           nullptr, texture, error);
}

} // namespace pf
