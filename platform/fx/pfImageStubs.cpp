/*
 * Gives the image and texture functions bodies that do no work: each returns E_NOTIMPL at once,
 * and those that take an error string set its text through NotYet. No other argument is read and
 * no other output is written, so callers must go by the result code alone.
 */
#include "platform/fx/pfImage.h"

namespace pf {

namespace {
// Keeps the message and the code together for the functions with an error string. The string is
// optional: with null only the code is returned.
HResult NotYet(std::string* error)
{
    if (error)
        *error = "image files are not read yet";
    return E_NOTIMPL;
}
} // namespace

HResult GetImageInfoFromFileInMemory(const void*, uint32_t, ImageInfo*, std::string* error) { return NotYet(error); }
HResult CreateTextureFromFileInMemoryEx(IDirect3DDevice9*, const void*, uint32_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t, D3DFORMAT, D3DPOOL, uint32_t, uint32_t, D3DCOLOR, ImageInfo*,
                                        void*, IDirect3DTexture9**, std::string* error)
{
    return NotYet(error);
}
HResult CreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9*, const void*, uint32_t, uint32_t, uint32_t, uint32_t,
                                            D3DFORMAT, D3DPOOL, uint32_t, uint32_t, D3DCOLOR, ImageInfo*, void*,
                                            IDirect3DCubeTexture9**, std::string* error)
{
    return NotYet(error);
}
HResult CreateScratchTextureFromFileInMemory(IDirect3DDevice9*, const void*, uint32_t, ImageInfo*,
                                             IDirect3DTexture9**, std::string* error)
{
    return NotYet(error);
}
// Takes no error string, so the code is returned directly.
HResult SaveSurfaceToFile(const std::string&, D3DXIMAGE_FILEFORMAT, IDirect3DSurface9*, const void*, const RECT*)
{
    return E_NOTIMPL;
}
HResult SaveSurfaceToFileInMemory(std::vector<uint8_t>*, D3DXIMAGE_FILEFORMAT, IDirect3DSurface9*, const void*,
                                  const RECT*)
{
    return E_NOTIMPL;
}
HResult CreateTexture(IDirect3DDevice9*, uint32_t, uint32_t, uint32_t, uint32_t, D3DFORMAT, D3DPOOL,
                      IDirect3DTexture9**)
{
    return E_NOTIMPL;
}
HResult FillTexture(IDirect3DTexture9*, LPD3DXFILL2D, void*) { return E_NOTIMPL; }

} // namespace pf
