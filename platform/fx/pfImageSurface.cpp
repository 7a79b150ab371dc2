/*
 * Moves texels between Direct3D surfaces or textures and float planes: out to an image file in
 * memory or on disk, and in from a callback that computes them. Saving to disk runs the in-memory
 * save first, then writes the bytes under a temporary name and renames the result. The surface
 * stays locked while it is encoded. Callers get result codes only; the text of an encoding error
 * is dropped.
 */
#include "platform/fx/pfImage.h"
#include "platform/fx/pfImageFile.h"
#include "platform/fx/pfImagePlane.h"
#include "platform/os/pfFiles.h"

#include <cstdio>

// Surfaces written to image files, blank textures, and textures filled texel by texel.
namespace pf {

namespace {

using namespace pf::image;

// Holds a surface lock for a scope, so the saver unlocks on whichever path it returns. Bits() and
// Pitch() mean something only after Result() has succeeded, and the pointer only while the object
// lives.
class SurfaceLock {
public:
    SurfaceLock(IDirect3DSurface9* surface, const RECT* rect, uint32_t flags) : surface_(surface)
    {
        result_ = surface_->LockRect(&locked_, rect, flags);
    }
    ~SurfaceLock()
    {
        // A failed lock leaves nothing to unlock.
        if (SUCCEEDED(result_))
            surface_->UnlockRect();
    }
    HResult Result() const { return result_; }
    const uint8_t* Bits() const { return static_cast<const uint8_t*>(locked_.pBits); }
    size_t Pitch() const { return size_t(locked_.Pitch); }

private:
    IDirect3DSurface9* surface_;
    D3DLOCKED_RECT locked_{};
    HResult result_;
};

} // namespace

HResult SaveSurfaceToFileInMemory(std::vector<uint8_t>* file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                  const void* /*palette*/, const RECT* rect)
{
    if (!file || !surface || format > D3DXIFF_PFM)
        return D3DERR_INVALIDCALL;
    // Emptied before the surface is examined, so a failure past this point can't leave bytes of an
    // earlier save in the buffer.
    file->clear();
    D3DSURFACE_DESC desc{};
    if (HResult hr = surface->GetDesc(&desc); FAILED(hr))
        return hr;
    if (!IsKnownFormat(desc.Format))
        return D3DERR_INVALIDCALL;
    RECT area{0, 0, int32_t(desc.Width), int32_t(desc.Height)};
    if (rect) {
        // Empty and inverted rectangles are refused too, so the unsigned width and height below
        // can't wrap.
        if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
        // Blocks are whole: a rectangle of a DXT surface starts on a block.
        if (IsBlockFormat(desc.Format) && ((area.left | area.top) & 3))
            return D3DERR_INVALIDCALL;
    }
    const uint32_t width = uint32_t(area.right - area.left), height = uint32_t(area.bottom - area.top);
    SurfaceLock lock(surface, rect ? &area : nullptr, D3DLOCK_READONLY);
    if (FAILED(lock.Result()))
        return lock.Result();
    // DDS is handed the locked bits with their own format; the other file types are written from
    // an unpacked plane.
    if (format == D3DXIFF_DDS)
        return WriteDds(desc.Format, width, height, lock.Bits(), lock.Pitch(), *file) ? D3D_OK : D3DERR_INVALIDCALL;
    Plane plane(width, height);
    UnpackPlane(lock.Bits(), lock.Pitch(), desc.Format, plane);
    std::string error;
    return WriteImage(plane, format, FormatHasAlpha(desc.Format), *file, error) ? D3D_OK : D3DERR_INVALIDCALL;
}

HResult SaveSurfaceToFile(const std::string& path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                          const void* palette, const RECT* rect)
{
    if (path.empty())
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> file;
    if (HResult hr = SaveSurfaceToFileInMemory(&file, format, surface, palette, rect); FAILED(hr))
        return hr;
    // Written beside the target and renamed at the end, so a failed write doesn't cut short a file
    // already at the path.
    const std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return D3DERR_INVALIDCALL;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Buffered bytes may only be written out at the close, so its result counts as much as that of
    // fwrite.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || RenameFile(temporary, path) != 0) {
        DeleteFile(temporary);
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HResult CreateTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                      D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (texture)
        *texture = nullptr;
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    constexpr uint32_t kDefaultSide = 256;
    auto side = [](uint32_t asked) {
        return asked == 0 || asked == D3DX_DEFAULT || asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE
                   ? kDefaultSide
                   : asked;
    };
    width = side(width);
    height = side(height);
    const uint32_t chain = FullChain(width, height);
    // Zero, the default and counts beyond the chain all give the full chain: 20 asked where the
    // chain is 9 gives 9.
    const uint32_t levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels > chain ? chain : mipLevels;
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

// The callback computes each level at its own size; no level is filtered from the one above. A
// failure at a later level leaves the earlier ones filled.
HResult FillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, void* data)
{
    if (!texture || !function)
        return D3DERR_INVALIDCALL;
    for (uint32_t l = 0; l < texture->GetLevelCount(); ++l) {
        D3DSURFACE_DESC desc{};
        if (HResult hr = texture->GetLevelDesc(l, &desc); FAILED(hr))
            return hr;
        if (!IsKnownFormat(desc.Format))
            return D3DERR_INVALIDCALL;
        Plane plane(desc.Width, desc.Height);
        const D3DXVECTOR2 size{1.0f / float(desc.Width), 1.0f / float(desc.Height)};
        for (uint32_t y = 0; y < desc.Height; ++y)
            for (uint32_t x = 0; x < desc.Width; ++x) {
                // Sampled at texel centres: on a level 4 wide, size.x is 0.25 and the columns lie
                // at 0.125, 0.375, 0.625 and 0.875.
                const D3DXVECTOR2 centre{(float(x) + 0.5f) * size.x, (float(y) + 0.5f) * size.y};
                D3DXVECTOR4 colour{0, 0, 0, 0};
                function(&colour, &centre, &size, data);
                float* t = plane.At(x, y);
                t[0] = colour.x;
                t[1] = colour.y;
                t[2] = colour.z;
                t[3] = colour.w;
            }
        D3DLOCKED_RECT locked{};
        if (HResult hr = texture->LockRect(l, &locked, nullptr, 0); FAILED(hr))
            return hr;
        PackPlane(plane, desc.Format, static_cast<uint8_t*>(locked.pBits), size_t(locked.Pitch));
        texture->UnlockRect(l);
    }
    return D3D_OK;
}

} // namespace pf
