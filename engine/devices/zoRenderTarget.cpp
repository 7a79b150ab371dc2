/*
 * Creates render textures, cube textures and depth surfaces, binds them to the device and switches
 * targets for the length of a scope. Direct3D demands that such default-pool objects be released
 * before a device reset, so size and format are kept outside them and each constructor uses the
 * same RestoreDeviceObjects that follows a reset. Binding a texture takes a surface reference just
 * for the call.
 */
#include "engine/devices/zoRenderTarget.h"

#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "platform/gfx/pfGfxObject.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

using namespace pf;

// The line is the caller's, so that the assertion names the place that needed the device.
GfxDevice& RequireDevice(int32_t line)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        ReleaseAssertion(line);
    return *device;
}

// Resolved once, in the constructors, so a later restore does not follow a change of the back
// buffer's format.
D3DFORMAT OrBackBuffer(D3DFORMAT format)
{
    GfxDevice* device = GetGfxDevice();
    return format == D3DFMT_UNKNOWN && device ? device->presentParameters.BackBufferFormat : format;
}

} // namespace

RenderTarget::RenderTarget(int32_t width, int32_t height, D3DFORMAT format)
    : width_(width), height_(height), format_(OrBackBuffer(format))
{
    RestoreDeviceObjects();
}

RenderTarget::RenderTarget(float widthFactor, float heightFactor, D3DFORMAT format)
    : widthFactor_(widthFactor), heightFactor_(heightFactor), relative_(true), format_(OrBackBuffer(format))
{
    UpdateRelativeSize();
    RestoreDeviceObjects();
}

RenderTarget::~RenderTarget()
{
    SafeRelease(texture_);
}

void RenderTarget::UpdateRelativeSize()
{
    GfxDevice* device = GetGfxDevice();
    // The previous size stays when there is no device to measure.
    if (!device)
        return;
    const RECT& r = device->backBufferRect;
    // Single precision, nearest with ties to even: 362.5 gives 362, 363.5 gives 364.
    width_ = int32_t(std::nearbyint(float(r.right - r.left) * widthFactor_));
    height_ = int32_t(std::nearbyint(float(r.bottom - r.top) * heightFactor_));
}

void RenderTarget::ReleaseDeviceObjects()
{
    SafeRelease(texture_);
}

void RenderTarget::RestoreDeviceObjects()
{
    // Measured again because a reset may have changed the back buffer: at a factor of 0.5, going
    // from 1280 to 1920 wide takes the target from 640 to 960.
    if (relative_)
        UpdateRelativeSize();
    // CreateTexture overwrites the pointer, so a texture still held would leak.
    SafeRelease(texture_);
    GfxDevice& device = RequireDevice(__LINE__);
    // A small factor can round to 0, which Direct3D refuses, hence at least one texel each way.
    ZO_GFX_VERIFY(device.GetInterface()->CreateTexture(uint32_t(std::max(1, width_)), uint32_t(std::max(1, height_)), 1,
                                                       D3DUSAGE_RENDERTARGET, format_, D3DPOOL_DEFAULT, &texture_,
                                                       nullptr));
    D3DSURFACE_DESC desc{};
    ZO_GFX_VERIFY(texture_->GetLevelDesc(0, &desc));
    // Takes what the texture really has, so a size raised to 1 is also what GetWidth and GetHeight
    // report.
    width_ = int32_t(desc.Width);
    height_ = int32_t(desc.Height);
    format_ = desc.Format;
    // Comes last, when texture, size and format agree.
    FireChanged();
}

void RenderTarget::SetAsRenderTarget(uint32_t index)
{
    GfxDevice* device = GetGfxDevice();
    ZO_GFX_ASSERT(device && device->GetInterface() && texture_);
    IDirect3DSurface9* surface = nullptr;
    ZO_GFX_VERIFY(texture_->GetSurfaceLevel(0, &surface));
    // The result is held back until the surface is released, so that a failure does not leak the
    // reference. The device keeps its own reference to a bound target.
    const HResult hr = StoreDX(device->GetInterface()->SetRenderTarget(index, surface));
    surface->Release();
    ZO_GFX_VERIFY(hr);
}

CubeRenderTarget::CubeRenderTarget(int32_t size, D3DFORMAT format) : size_(size), format_(OrBackBuffer(format))
{
    RestoreDeviceObjects();
}

CubeRenderTarget::~CubeRenderTarget()
{
    SafeRelease(texture_);
}

void CubeRenderTarget::SetFace(int32_t face)
{
    // Face 5 is the last of six, so 7 selects 5. A negative face is stored and reported as given,
    // and raised to 0 only for drawing.
    face_ = std::min(face, 5);
}

void CubeRenderTarget::ReleaseDeviceObjects()
{
    SafeRelease(texture_);
}

void CubeRenderTarget::RestoreDeviceObjects()
{
    SafeRelease(texture_);
    GfxDevice& device = RequireDevice(__LINE__);
    ZO_GFX_VERIFY(device.GetInterface()->CreateCubeTexture(uint32_t(std::max(1, size_)), 1, D3DUSAGE_RENDERTARGET,
                                                           format_, D3DPOOL_DEFAULT, &texture_, nullptr));
    D3DSURFACE_DESC desc{};
    ZO_GFX_VERIFY(texture_->GetLevelDesc(0, &desc));
    FireChanged();
}

void CubeRenderTarget::SetAsRenderTarget(uint32_t index)
{
    GfxDevice* device = GetGfxDevice();
    ZO_GFX_ASSERT(device && device->GetInterface() && texture_);
    IDirect3DSurface9* surface = nullptr;
    // A negative face cannot name a surface: it draws into the first.
    ZO_GFX_VERIFY(texture_->GetCubeMapSurface(D3DCUBEMAP_FACES(std::max(face_, 0)), 0, &surface));
    const HResult hr = StoreDX(device->GetInterface()->SetRenderTarget(index, surface));
    surface->Release();
    ZO_GFX_VERIFY(hr);
}

DepthBuffer::DepthBuffer(int32_t width, int32_t height, D3DFORMAT format) : width_(width), height_(height)
{
    GfxDevice* device = GetGfxDevice();
    // The default comes from the depth-stencil parameter, so OrBackBuffer, which answers with a
    // colour format, cannot serve here.
    format_ = format == D3DFMT_UNKNOWN && device ? device->presentParameters.AutoDepthStencilFormat : format;
    RestoreDeviceObjects();
}

void DepthBuffer::Apply()
{
    GfxDevice* device = GetGfxDevice();
    ZO_GFX_ASSERT(device && device->GetInterface());
    // Direct3D accepts a null surface here and then works without depth-stencil.
    ZO_GFX_VERIFY(device->GetInterface()->SetDepthStencilSurface(GetInterface()));
}

void DepthBuffer::ReleaseDeviceObjects()
{
    ReleaseInterface();
}

void DepthBuffer::RestoreDeviceObjects()
{
    ReleaseInterface();
    GfxDevice& device = RequireDevice(__LINE__);
    IDirect3DSurface9* surface = nullptr;
    // Not multisampled, so the colour target used with it must not be either, and it may not be
    // larger than this surface. The 1 permits discarding: the contents may be lost once another
    // depth surface is bound.
    ZO_GFX_VERIFY(device.GetInterface()->CreateDepthStencilSurface(uint32_t(std::max(1, width_)),
                                                                   uint32_t(std::max(1, height_)), format_,
                                                                   D3DMULTISAMPLE_NONE, 0, 1, &surface, nullptr));
    Adopt(surface);
    FireChanged();
}

RenderTargetSwitcher::RenderTargetSwitcher(BaseRenderTarget* target)
{
    GfxDevice& device = RequireDevice(__LINE__);
    // Target and viewport are both read before the switch, because setting target 0 resets the
    // viewport to the whole new target. The reference gained here is held until the destructor.
    ZO_GFX_VERIFY(device.GetInterface()->GetRenderTarget(0, &saved_));
    D3DVIEWPORT9 viewport{};
    StoreDX(device.GetInterface()->GetViewport(&viewport));
    savedViewport_ = viewport;
    if (target)
        target->SetAsRenderTarget(0);
}

RenderTargetSwitcher::~RenderTargetSwitcher()
{
    GfxDevice* device = GetGfxDevice();
    // With no device left to restore, only the saved reference has to go.
    if (!device || !device->GetInterface()) {
        SafeRelease(saved_);
        return;
    }
    if (saved_) {
        StoreDX(device->GetInterface()->SetRenderTarget(0, saved_));
        SafeRelease(saved_);
    }
    // Follows the target, whose setting would otherwise replace this viewport with the full size.
    // The device object's own copy is updated to match.
    const D3DVIEWPORT9 viewport = savedViewport_;
    StoreDX(device->GetInterface()->SetViewport(&viewport));
    device->currentViewport = savedViewport_;
}

void RenderTargetSwitcher::Switch(BaseRenderTarget* target)
{
    // The saved target is untouched, so after several switches the destructor still returns to the
    // one found at construction. Null keeps the current target.
    if (target)
        target->SetAsRenderTarget(0);
}

} // namespace zo
