// Random bytes as an image file: the information, a texture with its chain (and a cube
// texture for a cube map) on a recording device, which reaches our DDS and PFM readers
// and stb's TGA and BMP readers behind our bounds. Every level 0 that loads is written
// in the formats of our own writers and must read back at its size.
#include "platform/fx/pfImage.h"
#include "platform/gfx/pfGfxRecording.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace pf;

// Larger images are still read for their information, but not made into textures: the
// fuzzer is after the readers, not the filters.
constexpr uint64_t kMaxTexelsMade = 1 << 16;

// Made once and kept to the end of the run.
IDirect3D9* g_d3d = nullptr;

IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* device = [] {
        IDirect3D9* d3d = g_d3d = MakeRecordingDirect3D(MakeDefaultRecordingScript());
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 16;
        p.BackBufferHeight = 16;
        p.Windowed = 1;
        IDirect3DDevice9* made = nullptr;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &made);
        return made;
    }();
    return device;
}

void CheckWrittenFilesReadBack(IDirect3DTexture9* texture)
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &surface)))
        std::abort();
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    for (D3DXIMAGE_FILEFORMAT format : {D3DXIFF_DDS, D3DXIFF_PFM, D3DXIFF_TGA, D3DXIFF_BMP}) {
        std::vector<uint8_t> file;
        if (FAILED(SaveSurfaceToFileInMemory(&file, format, surface, nullptr, nullptr)))
            std::abort();
        ImageInfo info;
        std::string error;
        if (FAILED(GetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info, &error)) ||
            info.Width != desc.Width || info.Height != desc.Height) {
            std::fprintf(stderr, "a written file of format %u does not read back: %s\n", unsigned(format),
                         error.c_str());
            std::abort();
        }
    }
    surface->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    ImageInfo info;
    std::string error;
    if (FAILED(GetImageInfoFromFileInMemory(data, uint32_t(size), &info, &error))) {
        if (error.empty())
            std::abort();   // a refusal always says why
        return 0;
    }
    if (info.Width > kMaxImageSide || info.Height > kMaxImageSide || info.Depth > kMaxImageSide)
        std::abort();
    if (uint64_t(info.Width) * info.Height > kMaxTexelsMade)
        return 0;
    IDirect3DDevice9* device = Device();
    // The last byte chooses the texture's format: the file's, plain or compressed.
    const D3DFORMAT formats[] = {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, D3DFMT_DXT5, D3DFMT_R5G6B5};
    const D3DFORMAT format = formats[size ? data[size - 1] % 4 : 0];
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(CreateTextureFromFileInMemoryEx(device, data, uint32_t(size), D3DX_DEFAULT_NONPOW2,
                                                  D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture))) {
        CheckWrittenFilesReadBack(texture);
        texture->Release();
    }
    if (info.ResourceType == D3DRTYPE_CUBETEXTURE) {
        IDirect3DCubeTexture9* cube = nullptr;
        if (SUCCEEDED(CreateCubeTextureFromFileInMemoryEx(device, data, uint32_t(size), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                          format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                          nullptr, nullptr, &cube)))
            cube->Release();
    }
    return 0;
}
