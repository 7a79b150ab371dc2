/*
 * Makes a scratch texture from the bytes of an image file on the current device; with no device
 * interface it returns D3DERR_INVALIDCALL and leaves the output pointer untouched.
 */
#include "ui/2d/zoScratchImage.h"

#include "engine/devices/zoGfxDevice.h"
#include "platform/fx/pfImage.h"

namespace zo {

pf::HResult CreateScratchImage(const std::vector<uint8_t>& file, pf::IDirect3DTexture9** texture)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return pf::D3DERR_INVALIDCALL;
    return pf::CreateScratchTextureFromFileInMemory(device->GetInterface(), file.data(), uint32_t(file.size()), nullptr,
                                                    texture);
}

} // namespace zo
