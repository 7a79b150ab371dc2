/*
 * Answers the console's questions about adapters, device types and modes by looking them up in the
 * Direct3D object at each call, and passes its choices back there. Without that object, reads give
 * 0 or empty values and selections do nothing. A selection only changes which entry is current; no
 * device is made or reset here.
 */
#include "engine/devices/zoGfxConsoleGraphics.h"

#include "engine/devices/zoFormatInfo.h"
#include "engine/devices/zoGfx.h"
#include "platform/os/pfUtf8.h"

namespace zo {

namespace {

DisplayModeInfo Info(const DisplayMode& mode)
{
    return {mode.width, mode.height, FormatInfo(mode.format).colourBits, mode.refreshRate};
}

// Null only without a Direct3D object or a current device; with an empty adapter list
// GetCurrentAdapter throws instead.
DeviceInfo* CurrentDevice()
{
    AdapterInfo* adapter = GetGfx() ? GetGfx()->GetCurrentAdapter() : nullptr;
    return adapter ? adapter->GetCurrentDevice() : nullptr;
}

} // namespace

GfxConsoleGraphics& GetGfxConsoleGraphics()
{
    static GfxConsoleGraphics graphics;
    return graphics;
}

int32_t GfxConsoleGraphics::GetAdapterCount() const { return GetGfx() ? int32_t(GetGfx()->GetAdapters().size()) : 0; }

std::u16string GfxConsoleGraphics::GetAdapterDescription(int32_t adapter) const
{
    // GetAdapter gives null for an index outside the list, which becomes an empty description.
    const AdapterInfo* info = GetGfx() ? GetGfx()->GetAdapter(adapter) : nullptr;
    return info ? pf::Utf8ToUtf16(info->identifier.Description) : std::u16string();
}

int32_t GfxConsoleGraphics::GetCurrentAdapter() const { return GetGfx() ? GetGfx()->GetCurrentAdapterIndex() : 0; }

void GfxConsoleGraphics::SelectAdapter(int32_t adapter)
{
    if (GetGfx())
        GetGfx()->SetCurrentAdapter(adapter);
}

std::vector<int32_t> GfxConsoleGraphics::GetDeviceTypes() const
{
    // Gives D3DDEVTYPE numbers in the order Enumerate added them: with all three types present
    // that is 1 (HAL), 3 (SW), 2 (REF).
    std::vector<int32_t> types;
    if (const AdapterInfo* adapter = GetGfx() ? GetGfx()->GetCurrentAdapter() : nullptr)
        for (const x::H<DeviceInfo>& device : adapter->devices)
            types.push_back(int32_t(device->type));
    return types;
}

int32_t GfxConsoleGraphics::GetCurrentDevice() const
{
    const AdapterInfo* adapter = GetGfx() ? GetGfx()->GetCurrentAdapter() : nullptr;
    return adapter ? adapter->currentDevice : 0;
}

void GfxConsoleGraphics::SelectDevice(int32_t device)
{
    if (AdapterInfo* adapter = GetGfx() ? GetGfx()->GetCurrentAdapter() : nullptr)
        adapter->SetCurrentDevice(device);
}

bool GfxConsoleGraphics::SelectMode(const std::u16string& text)
{
    DeviceInfo* device = CurrentDevice();
    return device && device->SelectMode(text);
}

DisplayModeInfo GfxConsoleGraphics::GetCurrentMode() const
{
    const DeviceInfo* device = CurrentDevice();
    return device ? Info(device->GetCurrentMode()) : DisplayModeInfo{};
}

std::vector<DisplayModeInfo> GfxConsoleGraphics::GetModes() const
{
    std::vector<DisplayModeInfo> modes;
    if (const DeviceInfo* device = CurrentDevice())
        for (const DisplayMode& mode : device->modes)
            modes.push_back(Info(mode));
    return modes;
}

bool GfxConsoleGraphics::CanCreateTexture(uint32_t fourcc) const
{
    // The cast works because compressed formats such as DXT1 have their four-character code as
    // D3DFORMAT value. Usage 0 asks about a plain texture.
    return GetGfx() && GetGfx()->CheckFormat(pf::D3DRTYPE_TEXTURE, pf::D3DFORMAT(fourcc), 0);
}

} // namespace zo
