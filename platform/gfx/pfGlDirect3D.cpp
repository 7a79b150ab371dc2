/*
 * Answers a Direct3D 9 program's start-up questions from SDL's display data and the table behind
 * FindFormat, then turns an SDL window into a rendering device. Direct3DCreate9 picks the backend
 * and starts SDL video, and the object it returns reports adapters, modes, formats and caps before
 * CreateDevice builds an OpenGL context. The queries test the adapter number against the current
 * display count, and a device is only offered for D3DDEVTYPE_HAL. SDL counts the starts of its
 * video subsystem, so each object holds one count and gives it back when destroyed.
 */
#include "platform/gfx/pfGfx.h"
#include "platform/gfx/pfGfxObject.h"
#include "platform/gfx/pfGfxRecording.h"
#include "platform/gfx/pfGlContext.h"
#include "platform/gfx/pfGlDevice.h"
#include "platform/gfx/pfGlFormats.h"
#include "platform/gfx/pfGlFunctions.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The Direct3D object: the OpenGL backend's adapters are SDL's displays, and
// Direct3DCreate9 hands out the recording backend instead when asked to.
namespace pf {

namespace gl {
namespace {

D3DFORMAT FromSdl(uint32_t format)
{
    switch (format) {
    case SDL_PIXELFORMAT_ARGB8888: return D3DFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555: return D3DFMT_A1R5G5B5;
    case SDL_PIXELFORMAT_ARGB2101010: return D3DFMT_A2R10G10B10;
    // Any SDL format without a case counts as X8R8G8B8, so a 24-bit desktop mode such as
    // SDL_PIXELFORMAT_RGB888 is reported, and later listed by ModesOf, under that format.
    default: return D3DFMT_X8R8G8B8;
    }
}

class GlDirect3D : public ModeListDirect3D {
public:
    GlDirect3D() = default;
    // Pairs with the SDL_InitSubSystem call in Direct3DCreate9; creating the object any other way
    // would give back a count it never took.
    ~GlDirect3D() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // SDL returns a negative number on failure. Clamping to 0 before the cast matters: -1 would
    // become 4294967295 and let every adapter number through the checks below.
    uint32_t GetAdapterCount() override { return uint32_t(std::max(0, SDL_GetNumVideoDisplays())); }
    HResult GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        // The probe runs on the first request and its answer is kept in renderer_. A failed probe
        // stores "OpenGL", which is kept too, so it is not tried again.
        if (renderer_.empty() && !ProbeContext(&renderer_))
            renderer_ = "OpenGL";
        *identifier = D3DADAPTER_IDENTIFIER9{};
        std::snprintf(identifier->Driver, sizeof identifier->Driver, "OpenGL 4.5");
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s", renderer_.c_str());
        std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "%s",
                      SDL_GetDisplayName(int(adapter)) ? SDL_GetDisplayName(int(adapter)) : "");
        return D3D_OK;
    }
    HResult GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override
    {
        SDL_DisplayMode m{};
        if (adapter >= GetAdapterCount() || SDL_GetDesktopDisplayMode(int(adapter), &m) != 0)
            return D3DERR_INVALIDCALL;
        *mode = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), FromSdl(m.format)};
        return D3D_OK;
    }
    HResult CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT, int32_t) override
    {
        // Only the hardware device exists; it lists the display formats SDL reports.
        if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        return FindFormat(displayFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    // Starts from the format's table row and lets each usage flag or resource type rule it out.
    // D24S8 passes as a depth stencil but not as a render target; DXT1 passes as a plain texture
    // but not as a render target or a volume. The display format plays no part.
    HResult CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, uint32_t usage, D3DRESOURCETYPE resourceType,
                              D3DFORMAT format) override
    {
        if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        const GlFormat* f = FindFormat(format);
        if (!f)
            return D3DERR_NOTAVAILABLE;
        if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0 && !f->depth)
            return D3DERR_NOTAVAILABLE;
        if ((usage & D3DUSAGE_RENDERTARGET) != 0 && (f->depth || f->compressed))
            return D3DERR_NOTAVAILABLE;
        if (resourceType == D3DRTYPE_VOLUMETEXTURE && (f->depth || f->compressed))
            return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    HResult CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override
    {
        const GlFormat* f = FindFormat(depth);
        return adapter < GetAdapterCount() && type == D3DDEVTYPE_HAL && f && f->depth ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HResult GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        *caps = D3DCAPS9{};
        // Type and ordinal are filled in before the type test, so a caller asking for another
        // device type gets an otherwise zeroed structure along with the error.
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        if (type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
        caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        caps->TextureFilterCaps = 0x03030300;   // point and linear for min, mag and mip, anisotropic min and mag
        caps->StretchRectFilterCaps = 0x03000300;   // point and linear for min and mag
        caps->MaxTextureWidth = caps->MaxTextureHeight = 8192;
        caps->MaxVolumeExtent = 2048;
        caps->MaxAnisotropy = 16;
        // Shares its constant with the device, so the advertised limit and the device's stage
        // count change together.
        caps->MaxSimultaneousTextures = kStages;
        caps->MaxActiveLights = 8;
        caps->MaxStreams = 16;
        caps->NumSimultaneousRTs = 4;
        caps->VertexShaderVersion = 0xFFFE0300;
        caps->PixelShaderVersion = 0xFFFF0300;
        return D3D_OK;
    }
    HResult CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice9** device) override
    {
        *device = nullptr;
        if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        // Window handles here are SDL_Window pointers. The presentation window wins, and the focus
        // window stands in when it is null; a window made without SDL_WINDOW_OPENGL is refused
        // because SDL cannot create a context on it.
        auto* window = static_cast<SDL_Window*>(parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow);
        if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
            return D3DERR_INVALIDCALL;
        if (!parameters->Windowed)
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        // SDL reads its context attributes at the moment of creation, so they have to be set
        // before the next call.
        SetContextAttributes();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
            return D3DERR_NOTAVAILABLE;
        SDL_GL_MakeCurrent(window, context);
        KeepDriverLoaded();
        KeepFreedMemory();
        // Comes after SDL_GL_MakeCurrent because OpenGL entry points are looked up for a current
        // context. On failure no device owns the context yet, so it is deleted here; after
        // MakeGlDevice that duty belongs to the device.
        if (!LoadFunctions()) {
            SDL_GL_DeleteContext(context);
            return D3DERR_NOTAVAILABLE;
        }
        D3DCAPS9 caps;
        GetDeviceCaps(adapter, type, &caps);
        *device = MakeGlDevice(window, context, caps, *parameters);
        return D3D_OK;
    }

private:
    std::vector<D3DDISPLAYMODE> ModesOf(uint32_t adapter, D3DFORMAT format) override
    {
        std::vector<D3DDISPLAYMODE> out;
        // An adapter out of range gives a count of 0 and so an empty list, not an error.
        const int count = adapter < GetAdapterCount() ? SDL_GetNumDisplayModes(int(adapter)) : 0;
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(int(adapter), i, &m) == 0 && FromSdl(m.format) == format)
                out.push_back({uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), format});
        }
        return out;
    }

    std::string renderer_;
};

} // namespace
} // namespace gl

namespace {

bool WantsRecording()
{
    // Only the exact value "recording" selects that backend; an unset variable or any other text
    // leads to OpenGL.
    const char* choice = std::getenv("VK_GRAPHICS");
    return choice && std::strcmp(choice, "recording") == 0;
}

} // namespace

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // Decided before SDL is touched, so the recording backend does not depend on a display being
    // present.
    if (WantsRecording())
        return MakeRecordingDirect3D(MakeDefaultRecordingScript());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    return new gl::GlDirect3D();
}

// The static is set once, on the first call that gets past the recording test, and a failed start
// is remembered as well. Its count is never given back, so destroying a GlDirect3D afterwards does
// not shut video down. The context probe is repeated on each call.
bool CanOpenGraphics()
{
    if (WantsRecording())
        return true;
    // The video subsystem stays up: closing it would close the display connection, and a
    // bare X server that loses its last client resets under the window that comes next.
    static const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return videoUp && gl::ProbeContext(nullptr);
}

} // namespace pf
