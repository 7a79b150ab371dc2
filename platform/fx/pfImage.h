#pragma once
#include "platform/fx/pfVectors.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>
#include <string>
#include <vector>

// The D3DX-shaped image layer: image files read into textures of the graphics layer,
// surfaces written to image files, and textures filled texel by texel. Every call that
// reads a file answers a failure result for a file it cannot read and, when asked, the
// reason in words (a corrupt file names what is wrong with it).
namespace pf {

// Sizes and mip counts: the file's own, rounded up to powers of two (D3DX_DEFAULT), the
// file's own without rounding (D3DX_DEFAULT_NONPOW2).
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr uint32_t D3DX_FROM_FILE = 0xFFFFFFFDu;
constexpr D3DFORMAT D3DFMT_FROM_FILE = D3DFORMAT(0xFFFFFFFDu);

// Filters of the resize and of the mip chain. Every filter that averages is a box filter
// here; POINT and NONE take the nearest texel.
constexpr uint32_t D3DX_FILTER_NONE = 1, D3DX_FILTER_POINT = 2, D3DX_FILTER_LINEAR = 3, D3DX_FILTER_TRIANGLE = 4,
                   D3DX_FILTER_BOX = 5;
constexpr uint32_t D3DX_FILTER_MIRROR_U = 1u << 16, D3DX_FILTER_MIRROR_V = 2u << 16, D3DX_FILTER_MIRROR_W = 4u << 16,
                   D3DX_FILTER_MIRROR = 7u << 16, D3DX_FILTER_DITHER = 1u << 19, D3DX_FILTER_DITHER_DIFFUSION = 2u << 19,
                   D3DX_FILTER_SRGB_IN = 1u << 21, D3DX_FILTER_SRGB_OUT = 2u << 21, D3DX_FILTER_SRGB = 3u << 21;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
    D3DXIFF_BMP = 0, D3DXIFF_JPG = 1, D3DXIFF_TGA = 2, D3DXIFF_PNG = 3, D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5, D3DXIFF_DIB = 6, D3DXIFF_HDR = 7, D3DXIFF_PFM = 8,
};

// What an image file holds, as stored: its size, its mip levels (1 unless the file has a
// chain), the pixel format that keeps its data without loss, and its resource type
// (D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE or D3DRTYPE_VOLUMETEXTURE).
struct ImageInfo {
    uint32_t Width = 0, Height = 0, Depth = 0;
    uint32_t MipLevels = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_BMP;
};

// The largest side a file may claim.
constexpr uint32_t kMaxImageSide = 16384;

HResult GetImageInfoFromFileInMemory(const void* data, uint32_t size, ImageInfo* info, std::string* error = nullptr);

// A texture from an image file in memory. width and height: a size (rounded up to powers
// of two), D3DX_DEFAULT (the file's, rounded up), D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE
// (the file's as it is); mipLevels: a count, 0 or D3DX_DEFAULT (the full chain) or
// D3DX_FROM_FILE; format: a format of the graphics layer, D3DFMT_UNKNOWN or
// D3DFMT_FROM_FILE (the file's). The image is box-filtered to the size and to every
// level, converted to the format (DXT1-5 encoded; DXT2 and DXT4 hold premultiplied
// colour), and a colour key other than 0 turns its colour into transparent black. A DDS
// file whose size and format are kept gives its own levels. info, when given, receives
// the file's information; palette is not used.
HResult CreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t width,
                                        uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                        D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                        ImageInfo* info, void* palette, IDirect3DTexture9** texture,
                                        std::string* error = nullptr);

// The same for cube textures: a cube DDS gives its six faces, any other image is put on
// every face.
HResult CreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t edge,
                                            uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey, ImageInfo* info,
                                            void* palette, IDirect3DCubeTexture9** texture,
                                            std::string* error = nullptr);

// The same for volume textures: a volume DDS gives its slices, any other image is one
// slice (repeated for a larger depth).
HResult CreateVolumeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size,
                                              uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                                              uint32_t usage, D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                              uint32_t mipFilter, D3DCOLOR colorKey, ImageInfo* info, void* palette,
                                              IDirect3DVolumeTexture9** texture, std::string* error = nullptr);

// The image at its own size in D3DFMT_R8G8B8 (three bytes a texel: blue, green, red),
// one level in the scratch pool: for reading pixels on the processor.
HResult CreateScratchTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, uint32_t size,
                                             ImageInfo* info, IDirect3DTexture9** texture,
                                             std::string* error = nullptr);

// Writes the surface's rectangle (the whole surface for null) in the file format. A file
// is written beside its place and renamed into it, so an old file is replaced whole or
// not at all. path is a path of the system (UTF-8, '/').
HResult SaveSurfaceToFile(const std::string& path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                          const void* palette, const RECT* rect);
HResult SaveSurfaceToFileInMemory(std::vector<uint8_t>* file, D3DXIMAGE_FILEFORMAT format,
                                  IDirect3DSurface9* surface, const void* palette, const RECT* rect);

// A blank texture; width, height and mipLevels as for CreateTextureFromFileInMemoryEx
// (D3DX_DEFAULT for a size means 256).
HResult CreateTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                      D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// Called for every texel of every level with the texel centre (0 to 1) and the size of
// one texel of that level; writes the colour (x red, y green, z blue, w alpha, 0 to 1).
using LPD3DXFILL2D = void (*)(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize,
                              void* data);
HResult FillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, void* data);

} // namespace pf
