/*
 * Keeps the process's Direct3D 9 object and builds the tree of adapters, device types and
 * full-screen modes from which the device is later chosen. The constructors only obtain the
 * interface; Enumerate has to run before anything asks for the current adapter, because the list
 * is empty until then. SetCurrentAdapter picks a branch of that tree, and CheckFormat reads the
 * adapter, device type and display format from it. Failures that leave nothing to work with, such
 * as no Direct3D object or no compatible device, end in exceptions.
 */
#include "engine/devices/zoGfx.h"

#include "base/xException.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoGfxCall.h"
#include "engine/frame/zoProgram.h"

#include <algorithm>

namespace zo {

namespace {

using namespace pf;

x::H<Gfx> gGfx;

struct DeviceTypeName {
    D3DDEVTYPE type;
    const char16_t* name;
};
const DeviceTypeName kDeviceTypes[] = {
    {D3DDEVTYPE_HAL, u"HardwareAcceleration"},
    {D3DDEVTYPE_SW, u"SoftwareRendering"},
    {D3DDEVTYPE_REF, u"ReferenceRasterizer"},   // only with "/debuginfo"
};

const D3DFORMAT kAdapterFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10,
                                     D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};

// Drops the text when there is no program. The opening messages have no line break, so the Ok
// logged on success finishes the same line.
void Log(const char16_t* text)
{
    if (Program* program = GetProgram())
        program->Log(text, false);
}

} // namespace

Gfx* GetGfx()
{
    return gGfx.GetPtr();
}

void SetGfx(Gfx* gfx)
{
    gGfx = gfx;
}

Gfx::Gfx()
{
    Log(u"Creating Direct3D9...");
    Open(Direct3DCreate9(D3D_SDK_VERSION));
}

Gfx::Gfx(IDirect3D9* object)
{
    Log(u"Creating Direct3D9...");
    Open(object);
}

// Both constructors end here. Direct3DCreate9 returns null on failure, and that becomes an
// exception, so a constructed object starts with an interface.
void Gfx::Open(IDirect3D9* object)
{
    if (!object)
        throw DXException(u"Failed to create Direct3D9", GetLastDXResult());
    Adopt(object);
    Log(u"^2Ok\n");
}

Gfx::~Gfx()
{
    ReleaseInterface();
    adapters_.clear();
}

// Rebuilds the list from nothing: the holders of an earlier run are dropped and the current
// adapter returns to 0. A device type with no usable mode is left out, and so is an adapter with
// no device type left.
void Gfx::Enumerate()
{
    Log(u"Enumerating adapters/devices/modes...");
    Program* program = GetProgram();
    const bool withReference = program && program->debugInfo;
    IDirect3D9* d3d = GetInterface();
    adapters_.clear();
    const uint32_t adapterCount = d3d->GetAdapterCount();
    for (uint32_t i = 0; i < adapterCount; ++i) {
        x::H<AdapterInfo> adapter = new AdapterInfo;
        SetLastDXResult(d3d->GetAdapterIdentifier(i, 0, &adapter->identifier));
        SetLastDXResult(d3d->GetAdapterDisplayMode(i, &adapter->desktopMode));
        adapter->ordinal = int32_t(i);

        std::vector<D3DFORMAT> formats = {adapter->desktopMode.Format};
        std::vector<DisplayMode> modes;
        for (D3DFORMAT format : kAdapterFormats) {
            const uint32_t count = d3d->GetAdapterModeCount(i, format);
            for (uint32_t p = 0; p < count; ++p) {
                D3DDISPLAYMODE m{};
                if (FAILED(d3d->EnumAdapterModes(i, format, p, &m)))
                    continue;
                auto same = std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& mode) {
                    return mode.width == int32_t(m.Width) && mode.height == int32_t(m.Height) && mode.format == m.Format;
                });
                // Direct3D lists a size once per refresh rate; these are folded into one entry
                // that keeps the highest. 1024 by 768 at 60, 75 and 85 Hz becomes one mode with
                // refreshRate 85 and refreshRates 60, 75, 85.
                if (same != modes.end()) {
                    same->refreshRates.push_back(int32_t(m.RefreshRate));
                    same->refreshRate = std::max(same->refreshRate, int32_t(m.RefreshRate));
                    continue;
                }
                DisplayMode mode;
                mode.width = int32_t(m.Width);
                mode.height = int32_t(m.Height);
                mode.refreshRate = int32_t(m.RefreshRate);
                mode.format = m.Format;
                mode.refreshRates = {int32_t(m.RefreshRate)};
                modes.push_back(mode);
                if (std::find(formats.begin(), formats.end(), m.Format) == formats.end())
                    formats.push_back(m.Format);
            }
        }
        // Orders by the numeric format value, then width, then height. The search for the default
        // mode below walks this order, so X8R8G8B8 (22) is met before R5G6B5 (23).
        std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
            if (a.format != b.format)
                return a.format < b.format;
            if (a.width != b.width)
                return a.width < b.width;
            return a.height < b.height;
        });

        for (const DeviceTypeName& kind : kDeviceTypes) {
            if (kind.type == D3DDEVTYPE_REF && !withReference)
                continue;
            x::H<DeviceInfo> device = new DeviceInfo;
            device->type = kind.type;
            SetLastDXResult(d3d->GetDeviceCaps(i, kind.type, &device->caps));
            device->name = kind.name;
            // Copied into each mode of this device type; GfxDevice::InitDevice takes it from the
            // current mode as the creation behaviour.
            const int32_t vertexProcessing = (device->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                                 ? int32_t(D3DCREATE_MIXED_VERTEXPROCESSING)
                                                 : int32_t(D3DCREATE_SOFTWARE_VERTEXPROCESSING);
            std::vector<D3DFORMAT> usable;
            // The same format is asked for as display and back buffer; the final 0 means full
            // screen.
            for (D3DFORMAT format : formats)
                if (SUCCEEDED(d3d->CheckDeviceType(i, kind.type, format, format, 0)))
                    usable.push_back(format);
            for (const DisplayMode& mode : modes)
                for (D3DFORMAT format : usable)
                    if (format == mode.format) {
                        DisplayMode copy = mode;
                        copy.vertexProcessing = vertexProcessing;
                        device->modes.push_back(copy);
                    }
            // The 800 by 600 mode is the default; a 32-bit one wins over any other.
            for (size_t m = 0; m < device->modes.size(); ++m) {
                const DisplayMode& mode = device->modes[m];
                if (mode.width != 800 || mode.height != 600)
                    continue;
                // A 16-bit match is only provisional, as the loop goes on and a later match
                // replaces it. With 800 by 600 in R5G6B5 and A2R10G10B10 the second wins; with
                // none at that size currentMode is left untouched.
                device->currentMode = int32_t(m);
                if (mode.format == D3DFMT_A8R8G8B8 || mode.format == D3DFMT_X8R8G8B8 ||
                    mode.format == D3DFMT_A2R10G10B10)
                    break;
            }
            if (!device->modes.empty())
                adapter->devices.push_back(device);
        }
        if (!adapter->devices.empty())
            adapters_.push_back(adapter);
    }
    if (adapters_.empty())
        throw x::Exception(u"Failed to find compatible devices. \t\t\t\t\t\t Try to install lastest drivers for your "
                           u"videocard.");
    currentAdapter_ = 0;
    Log(u"^2Ok\n");
}

AdapterInfo* Gfx::GetCurrentAdapter() const
{
    if (currentAdapter_ < 0 || size_t(currentAdapter_) >= adapters_.size())
        throw x::Exception(u"Gfx::GetCurrentAdapter() - invalid adapter");
    return adapters_[size_t(currentAdapter_)].GetPtr();
}

AdapterInfo* Gfx::GetAdapter(int32_t index) const
{
    return index >= 0 && size_t(index) < adapters_.size() ? adapters_[size_t(index)].GetPtr() : nullptr;
}

void Gfx::SetCurrentAdapter(int32_t index)
{
    // An index outside the list selects adapter 0 instead of failing.
    currentAdapter_ = index >= 0 && size_t(index) < adapters_.size() ? index : 0;
}

// Two questions must both succeed: whether the format can be a depth surface at all under this
// display format, and whether it can be paired with a render target of that same format.
bool Gfx::CheckDepthFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT depthFormat)
{
    IDirect3D9* d3d = GetInterface();
    if (FAILED(StoreDX(d3d->CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                                          D3DRTYPE_SURFACE, depthFormat))))
        return false;
    return SUCCEEDED(StoreDX(d3d->CheckDepthStencilMatch(adapter, type, adapterFormat, adapterFormat,
                                                                     depthFormat)));
}

bool Gfx::CheckFormat(D3DRESOURCETYPE resourceType, D3DFORMAT format, uint32_t usage)
{
    AdapterInfo* adapter = GetCurrentAdapter();
    DeviceInfo* device = adapter->GetCurrentDevice();
    GfxDevice* gfxDevice = GetGfxDevice();
    // In a window the desktop's format counts, in full screen the chosen mode's. Before a device
    // exists the window case is assumed.
    const bool windowed = gfxDevice ? gfxDevice->presentParameters.Windowed != 0 : true;
    const D3DFORMAT adapterFormat = windowed ? adapter->desktopMode.Format : device->GetCurrentMode().format;
    // Compares with S_OK because CheckDeviceFormat has other success codes, such as
    // D3DOK_NOAUTOGEN, which here count as a no.
    return StoreDX(GetInterface()->CheckDeviceFormat(uint32_t(currentAdapter_), device->type, adapterFormat,
                                                                 usage, resourceType, format)) == S_OK;
}

} // namespace zo
