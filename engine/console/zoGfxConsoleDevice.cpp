/*
 * Reads the graphics device's capability bits into plain flags for the console, passes sampler and
 * render states on to it, and takes screenshots. Each of these calls looks the device up afresh
 * through Device() and keeps no pointer between calls, so one made before the device exists simply
 * has no effect. The object holds no state of its own, and one shared instance serves the whole
 * process.
 */
#include "engine/console/zoGfxConsoleDevice.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoScreenshotMaker.h"
#include "engine/frame/zoDXException.h"

namespace zo {

namespace {

// Direct3D 9's capability bits.
constexpr uint32_t kMinPoint = 0x00000100, kMinLinear = 0x00000200, kMinAnisotropic = 0x00000400;
constexpr uint32_t kMipPoint = 0x00010000, kMipLinear = 0x00020000;
constexpr uint32_t kMagPoint = 0x01000000, kMagLinear = 0x02000000, kMagAnisotropic = 0x04000000;
constexpr uint32_t kTextureMipMap = 0x00004000;
constexpr uint32_t kRasterDither = 0x00000001, kRasterWBuffer = 0x00040000;

// Null both when there is no device object and when it has no interface yet, so callers test one
// pointer before they use the interface.
GfxDevice* Device()
{
    GfxDevice* device = GetGfxDevice();
    return device && device->GetInterface() ? device : nullptr;
}

} // namespace

GraphicsCaps GfxConsoleDevice::GetCaps() const
{
    // Without a device the caller gets this default-built value unchanged.
    GraphicsCaps caps;
    const GfxDevice* device = Device();
    if (!device)
        return caps;
    const pf::D3DCAPS9& d = device->caps;
    const uint32_t filters = d.TextureFilterCaps;
    caps.maxAnisotropy = static_cast<int32_t>(d.MaxAnisotropy);
    caps.mipMaps = (d.TextureCaps & kTextureMipMap) != 0;
    caps.mipPoint = (filters & kMipPoint) != 0;
    caps.mipLinear = (filters & kMipLinear) != 0;
    caps.magPoint = (filters & kMagPoint) != 0;
    caps.magLinear = (filters & kMagLinear) != 0;
    caps.magAnisotropic = (filters & kMagAnisotropic) != 0;
    caps.minPoint = (filters & kMinPoint) != 0;
    caps.minLinear = (filters & kMinLinear) != 0;
    caps.minAnisotropic = (filters & kMinAnisotropic) != 0;
    caps.wBuffer = (d.RasterCaps & kRasterWBuffer) != 0;
    caps.dither = (d.RasterCaps & kRasterDither) != 0;
    caps.maxSimultaneousTextures = static_cast<int32_t>(d.MaxSimultaneousTextures);
    // A Direct3D 9 shader version keeps its major number in bits 8 to 15 and its minor in bits 0
    // to 7; 0xFFFE0300 gives 3 and 0. The mask drops the marker in the high word.
    caps.vertexShaderMajor = static_cast<int32_t>((d.VertexShaderVersion >> 8) & 0xFF);
    caps.vertexShaderMinor = static_cast<int32_t>(d.VertexShaderVersion & 0xFF);
    caps.pixelShaderMajor = static_cast<int32_t>((d.PixelShaderVersion >> 8) & 0xFF);
    caps.pixelShaderMinor = static_cast<int32_t>(d.PixelShaderVersion & 0xFF);
    return caps;
}

void GfxConsoleDevice::SetSamplerState(uint32_t stage, uint32_t state, uint32_t value)
{
    if (GfxDevice* device = Device())
        SetLastDXResult(device->GetInterface()->SetSamplerState(stage, pf::D3DSAMPLERSTATETYPE(state), value));
}

void GfxConsoleDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (GfxDevice* device = Device())
        SetLastDXResult(device->GetInterface()->SetRenderState(pf::D3DRENDERSTATETYPE(state), value));
}

bool GfxConsoleDevice::MakeScreenshot(const std::u16string& folder, std::u16string& fileName)
{
    GfxDevice* device = Device();
    // fileName is written only after the shot has succeeded; on failure the caller's string stays
    // as it was.
    if (!device || !device->MakeScreenshot(folder))
        return false;
    fileName = device->GetScreenshotMaker().GetLastFileName();
    return true;
}

GfxConsoleDevice& GetGfxConsoleDevice()
{
    static GfxConsoleDevice device;
    return device;
}

} // namespace zo
