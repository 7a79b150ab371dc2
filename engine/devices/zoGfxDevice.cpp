/*
 * Creates the Direct3D 9 device from the current adapter, device type and mode, and puts the
 * bindings, clears and draws of a frame through it. The setters remember what was bound last and
 * skip repeated calls, so whatever changes a binding without them has to be followed by
 * InvalidateBindingCaches. BeginScene starts each scene with forgotten bindings and zeroed draw
 * counts, which the draw methods then add to. The Direct3D object must be enumerated and the
 * program must exist before a device is constructed.
 */
#include "engine/devices/zoGfxDevice.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoScreenshotMaker.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/frame/zoProgram.h"
#include "platform/gfx/pfGfxObject.h"
#include "script/console/zoEnvironment.h"

namespace zo {

namespace {

using namespace pf;

x::H<GfxDevice> gDevice;

// The candidates texture loading chooses from, in the order it walks them.
const D3DFORMAT kTextureFormats[GfxDevice::kFormatCount] = {
    D3DFMT_R8G8B8,      D3DFMT_A8R8G8B8,     D3DFMT_X8R8G8B8,     D3DFMT_R5G6B5,      D3DFMT_A4R4G4B4,
    D3DFMT_X1R5G5B5,    D3DFMT_A1R5G5B5,     D3DFMT_A8,           D3DFMT_R3G3B2,      D3DFMT_A8R3G3B2,
    D3DFMT_X4R4G4B4,    D3DFMT_A2B10G10R10,  D3DFMT_A8B8G8R8,     D3DFMT_X8B8G8R8,    D3DFMT_G16R16,
    D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16, D3DFMT_A8P8,         D3DFMT_P8,          D3DFMT_L8,
    D3DFMT_L16,         D3DFMT_A8L8,         D3DFMT_A4L4,         D3DFMT_V8U8,        D3DFMT_Q8W8V8U8,
    D3DFMT_V16U16,      D3DFMT_Q16W16V16U16, D3DFMT_L6V5U5,       D3DFMT_X8L8V8U8,    D3DFMT_A2W10V10U10,
    D3DFMT_UYVY,        D3DFMT_YUY2,         D3DFMT_DXT3,         D3DFMT_DXT1,        D3DFMT_DXT2,
    D3DFMT_DXT4,        D3DFMT_DXT5,         D3DFMT_VERTEXDATA,   D3DFMT_INDEX16,     D3DFMT_INDEX32,
    D3DFMT_D32,         D3DFMT_D24S8,        D3DFMT_D24FS8,       D3DFMT_D24X4S4,     D3DFMT_D24X8,
    D3DFMT_D15S1,       D3DFMT_D16,          D3DFMT_D16_LOCKABLE,
};

// Depth searches: with stencil first, then the plain list. D24X8 is never tried.
const D3DFORMAT kStencilDepthFormats[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1};
const D3DFORMAT kDepthFormats[] = {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1,
                                   D3DFMT_D16_LOCKABLE};

// For code that cannot go on without the program, whose window and windowed flag shape the device;
// throws instead of returning null.
Program& RequireProgram()
{
    Program* program = GetProgram();
    if (!program)
        throw x::Exception(u"GfxDevice:: program == NULL ");
    return *program;
}

} // namespace

GfxDevice* GetGfxDevice()
{
    return gDevice.GetPtr();
}

void SetGfxDevice(GfxDevice* device)
{
    gDevice = device;
}

GfxDevice::GfxDevice(int32_t backBufferCount, bool wantsStencil, bool dialogBoxMode)
    : backBufferCount_(backBufferCount), wantsStencil_(wantsStencil), dialogBoxMode_(dialogBoxMode)
{
    screenshotMaker_ = new ScreenshotMaker;
    // Both lists receive the same formats in the same order, so one index fits both; the scores
    // start at 0.
    for (D3DFORMAT format : kTextureFormats) {
        textureFormats.emplace_back(format);
        formatScores.emplace_back(format, 0);
    }
    Program& program = RequireProgram();
    program.Log(u"Creating Direct3DDevice9...\n", false);
    // Fills presentParameters as well as making the device, so the depth format read from them
    // below has to come after it.
    InitDevice(true);
    // Dialog box mode needs a lockable back buffer, which InitDevice requests through the same
    // dialogBoxMode_ flag.
    if (dialogBoxMode_)
        ZO_GFX_VERIFY(GetInterface()->SetDialogBoxMode(1));
    ZO_GFX_VERIFY(GetInterface()->GetDeviceCaps(&caps));
    depthStencilFormat = FormatInfo(presentParameters.AutoDepthStencilFormat);
    // The call adds a reference, kept until the destructor so that RestoreDepthStencil can bind
    // this surface again.
    StoreDX(GetInterface()->GetDepthStencilSurface(&defaultDepthStencil_));
    program.Log(u"^2Ok\n", false);
}

GfxDevice::~GfxDevice()
{
    screenshotMaker_ = nullptr;   // its tile surface and image hold device objects
    SafeRelease(defaultDepthStencil_);
    // The screenshot maker and the depth surface are let go first, so their holds on the device do
    // not count here. The expected count is 2; a 3 means that something else still refers to the
    // device, which is logged and not treated as an error.
    if (IDirect3DDevice9* device = GetInterface()) {
        // Besides this holder and the extra reference taken here, nothing may hold it.
        if (device->AddRef() > 2)
            ProgramLog(u"^1WARNING: Deleting GfxDevice - reference count != 0, possible memory leaks");
        device->Release();
    }
    resourceStatistics_ = nullptr;
    vertexStatistics_ = nullptr;
    EmptyCaches();
}

// Stencil is a preference, not a demand: when none of the stencil formats fits, the plain list is
// tried too. On an adapter that offers only D16, the three stencil formats fail, then D32, D24S8
// and D24X4S4, and D16 is returned. Throws when nothing fits.
pf::D3DFORMAT GfxDevice::FindDepthFormat(D3DFORMAT adapterFormat) const
{
    Gfx* gfx = GetGfx();
    AdapterInfo* adapter = gfx->GetCurrentAdapter();
    const D3DDEVTYPE type = adapter->GetCurrentDevice()->type;
    const uint32_t ordinal = uint32_t(gfx->GetCurrentAdapterIndex());
    if (wantsStencil_)
        for (D3DFORMAT format : kStencilDepthFormats)
            if (gfx->CheckDepthFormat(ordinal, type, adapterFormat, format))
                return format;
    for (D3DFORMAT format : kDepthFormats)
        if (gfx->CheckDepthFormat(ordinal, type, adapterFormat, format))
            return format;
    throw x::Exception(u"GfxDevice::GfxDevice() - no valid depth format found");
}

// Works out presentParameters and backBufferRect from the program, the window and the current
// mode. With create false no device is made, and the viewport at the end goes to the one already
// held, which must therefore exist.
void GfxDevice::InitDevice(bool create)
{
    Gfx* gfx = GetGfx();
    if (!gfx)
        throw x::Exception(u"GfxDevice:: gfx == NULL ");
    Program& program = RequireProgram();
    AdapterInfo* adapter = gfx->GetCurrentAdapter();
    DeviceInfo* device = adapter->GetCurrentDevice();
    const DisplayMode mode = device->GetCurrentMode();
    const bool windowed = program.windowed;

    D3DPRESENT_PARAMETERS& p = presentParameters;
    p = D3DPRESENT_PARAMETERS{};
    p.Windowed = windowed ? 1 : 0;
    p.BackBufferCount = uint32_t(backBufferCount_);
    p.MultiSampleType = device->multisampleType;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (!windowed) {
        p.FullScreen_RefreshRateInHz = uint32_t(mode.refreshRate);
        Environment* environment = GetEnvironment();
        const std::optional<bool> vSync = environment ? environment->Bool(u"gfx:vSync") : std::nullopt;
        // Immediate presentation needs both the device's support and a "gfx:vSync" that is set to
        // false. An unset variable, or a window, leaves the interval at 0, the Direct3D default.
        if ((device->caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE) && vSync && !*vSync)
            p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    p.EnableAutoDepthStencil = 1;
    p.Flags = dialogBoxMode_ ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    // The depth format has to match the format of the back buffer chosen further down: the
    // desktop's in a window, the mode's in full screen.
    p.AutoDepthStencilFormat = FindDepthFormat(windowed ? adapter->desktopMode.Format : mode.format);

    pf::MainWindow* window = program.GetMainWindow();
    p.hDeviceWindow = window ? window->Native() : nullptr;
    if (windowed) {
        const int32_t width = window ? window->Width() : 0, height = window ? window->Height() : 0;
        p.BackBufferWidth = uint32_t(width);
        p.BackBufferHeight = uint32_t(height);
        p.BackBufferFormat = adapter->desktopMode.Format;
        backBufferRect = {0, 0, width, height};
    } else {
        p.BackBufferWidth = uint32_t(mode.width);
        p.BackBufferHeight = uint32_t(mode.height);
        p.BackBufferFormat = mode.format;
        backBufferRect = {0, 0, mode.width, mode.height};
    }

    uint32_t behaviour = uint32_t(mode.vertexProcessing);
    // The variable can only force software processing; unset or false keeps what Enumerate stored
    // with the mode.
    if (Environment* environment = GetEnvironment())
        if (environment->Bool(u"gfx:forceSoftwareVP").value_or(false))
            behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    if (create) {
        IDirect3DDevice9* made = nullptr;
        const HResult hr = StoreDX(gfx->GetInterface()->CreateDevice(uint32_t(gfx->GetCurrentAdapterIndex()),
                                                                     device->type, p.hDeviceWindow, behaviour, &p,
                                                                     &made));
        // Logged before the result is examined, so that a failed creation also leaves its adapter
        // and parameters in the log.
        if (GetProgram()) {
            LogAdapterInfo(*adapter);
            program.Log(u"Device type: " + device->name + u"\n", false);
            LogPresentParameters(p);
        }
        // Three failures the user can act on get a readable text; the check after them raises any
        // other failure. Adopt is reached only with a device that was really made.
        if (hr == D3DERR_NOTAVAILABLE)
            throw x::Exception(u"Device not available. Please reboot computer or install new stable version of "
                               u"display driver",
                               1);
        if (hr == D3DERR_OUTOFVIDEOMEMORY)
            throw x::Exception(u"Out of video memory. Please reboot computer or select lower resolution", 1);
        if (hr == D3DERR_DEVICELOST)
            throw x::Exception(u"Device lost. Please reboot computer or install new stable version of display "
                               u"driver",
                               1);
        ZO_GFX_VERIFY(hr);
        Adopt(made);
    }

    Viewport viewport;
    viewport.X = uint32_t(backBufferRect.left);
    viewport.Y = uint32_t(backBufferRect.top);
    viewport.Width = uint32_t(backBufferRect.right - backBufferRect.left);
    viewport.Height = uint32_t(backBufferRect.bottom - backBufferRect.top);
    viewport.MinZ = 0.1f;   // as the engine has always set it, not 0
    viewport.MaxZ = 1.0f;
    SetViewport(viewport);
}

// Changes the device and currentViewport together; setting the viewport on the interface directly
// would leave the copy stale.
void GfxDevice::SetViewport(const Viewport& viewport)
{
    const D3DVIEWPORT9 v = viewport;
    StoreDX(GetInterface()->SetViewport(&v));
    currentViewport = viewport;
}

bool GfxDevice::TraceRenderCalls() const
{
    Environment* environment = GetEnvironment();
    return environment && environment->IsLogRenderCallsRequested();
}

// Forgets only the records and unbinds nothing on the device, so the next setter call of each kind
// goes through. The -1 cannot equal any 32-bit FVF widened to int64_t, not even 0 or 0xFFFFFFFF.
void GfxDevice::EmptyCaches()
{
    cachedIndices_.Forget();
    for (auto& stream : cachedStreams_)
        stream.Forget();
    for (auto& texture : cachedTextures_)
        texture.Forget();
    currentFvf_ = -1;
}

void GfxDevice::InvalidateBindingCaches()
{
    EmptyCaches();
}

void GfxDevice::SetFVF(uint32_t fvf)
{
    if (currentFvf_ == int64_t(fvf))
        return;
    StoreDX(GetInterface()->SetFVF(fvf));
    currentFvf_ = fvf;
    // After a change of vertex format the streams are sent again, even when the same buffer and
    // stride follow. Index and texture records stay valid.
    for (auto& stream : cachedStreams_)
        stream.Forget();
}

void GfxDevice::SetIndexBuffer(IndexBufferObject* buffer)
{
    if (cachedIndices_.Holds(buffer))
        return;
    if (TraceRenderCalls())
        ProgramLog(u"IndexChange\n");
    StoreDX(GetInterface()->SetIndices(buffer ? buffer->GetInterface() : nullptr));
    cachedIndices_.Set(buffer);
}

// The stride belongs to the record: the same buffer with another stride is bound again. Streams
// from kCachedStreams upwards have no record and are sent on every call. A null buffer unbinds the
// stream.
void GfxDevice::SetVertexBuffer(uint32_t stream, VertexBufferObject* buffer, uint32_t stride)
{
    const bool cached = stream < kCachedStreams;
    if (cached && cachedStreams_[stream].Holds(buffer, stride))
        return;
    if (TraceRenderCalls())
        ProgramLog(u"VertexChange\n");
    StoreDX(GetInterface()->SetStreamSource(stream, buffer ? buffer->GetInterface() : nullptr, 0, stride));
    if (cached)
        cachedStreams_[stream].Set(buffer, stride);
}

void GfxDevice::SetTexture(uint32_t stage, TextureObject* texture)
{
    // Stages from kCachedStages upwards are not remembered, so the bound check also protects the
    // array access below.
    const bool cached = stage < kCachedStages;
    if (cached && cachedTextures_[stage].Holds(texture))
        return;
    if (TraceRenderCalls())
        ProgramLog(u"TextureChange\n");
    StoreDX(GetInterface()->SetTexture(stage, texture ? texture->GetInterface() : nullptr));
    if (cached)
        cachedTextures_[stage].Set(texture);
}

// The count is of primitives, not vertices: a triangle fan with count 2 reads 4 vertices. The
// vertex format must have been set beforehand, as SetFVF does.
void GfxDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t count, const void* vertices, uint32_t stride)
{
    StoreDX(GetInterface()->DrawPrimitiveUP(type, count, vertices, stride));
    CountDraw(count);
    // A draw from memory leaves stream 0 and the indices unbound.
    cachedIndices_.Forget();
    cachedStreams_[0].Forget();
}

void GfxDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                     uint32_t startIndex, uint32_t primitiveCount)
{
    StoreDX(GetInterface()->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount));
    CountDraw(primitiveCount);
}

// Adds one call and its primitives to the totals that BeginScene sets back to zero.
void GfxDevice::CountDraw(uint32_t count)
{
    primitiveCount += int32_t(count);
    ++drawCallCount;
}

void GfxDevice::Clear(D3DCOLOR colour, float z, uint32_t stencil, bool clearColour, bool clearDepth, bool clearStencil)
{
    Clear(0, nullptr, colour, z, stencil, clearColour, clearDepth, clearStencil);
}

// Keeps only the flags that the depth buffer can serve, since Direct3D fails the whole call when
// asked to clear a part that is absent. With D16 and all three requested, colour and depth are
// cleared and stencil is dropped. If no flag remains, nothing is called and the binding records
// survive.
void GfxDevice::Clear(uint32_t count, const pf::D3DRECT* rects, D3DCOLOR colour, float z, uint32_t stencil,
                      bool clearColour, bool clearDepth, bool clearStencil)
{
    const bool hasDepth = presentParameters.EnableAutoDepthStencil != 0;
    uint32_t flags = 0;
    if (clearColour)
        flags |= D3DCLEAR_TARGET;
    if (clearDepth && hasDepth && depthStencilFormat.depthBits > 0)
        flags |= D3DCLEAR_ZBUFFER;
    if (clearStencil && hasDepth && depthStencilFormat.stencilBits > 0)
        flags |= D3DCLEAR_STENCIL;
    if (flags == 0)
        return;
    // Direct3D requires a count of 0 when there are no rectangles; the whole viewport is then
    // cleared.
    ZO_GFX_VERIFY(GetInterface()->Clear(rects ? count : 0, rects, flags, colour, z, stencil));
    EmptyCaches();
}

void GfxDevice::BeginScene()
{
    ZO_GFX_VERIFY(GetInterface()->BeginScene());
    // Has to come before the counters are zeroed, while they still hold the previous scene's
    // totals.
    PublishFrameStatistics();
    primitiveCount = 0;
    drawCallCount = 0;
    EmptyCaches();
    RunStatisticsQueries();
}

void GfxDevice::EndScene()
{
    ZO_GFX_VERIFY(GetInterface()->EndScene());
}

bool GfxDevice::MakeScreenshot(const std::u16string& folder)
{
    return screenshotMaker_->Take(folder);
}

// Makes a new holder at each call. The reference added by the Direct3D call is given back once the
// holder has been built around the surface.
Surface* GfxDevice::GetRenderTarget()
{
    IDirect3DSurface9* surface = nullptr;
    ZO_GFX_VERIFY(GetInterface()->GetRenderTarget(0, &surface));
    auto* holder = new Surface(surface);
    surface->Release();
    return holder;
}

void GfxDevice::RestoreDepthStencil()
{
    ZO_GFX_VERIFY(GetInterface()->SetDepthStencilSurface(defaultDepthStencil_));
}

// Takes the point through the current world, view and projection matrices into pixels. A z of 2
// means not visible: there is no current camera, or the point falls outside the viewport. In an
// 800 by 600 viewport at 0,0, x = 900 gives z = 2, while x = 800 exactly still counts as inside.
x::Vector3_<float> GfxDevice::ProjectToScreen(const x::Vector3_<float>& point)
{
    if (!HasCurrentCamera())
        return {0, 0, 2};
    // Read from the device and not from currentViewport, so a viewport set on the interface
    // directly is respected.
    D3DVIEWPORT9 v{};
    StoreDX(GetInterface()->GetViewport(&v));
    const Viewport viewport(v);
    const x::Matrix4x4 m = state.world * state.view * state.projection * viewport.GetMatrix();
    float out[4];
    // The point is a row vector with w = 1, hence the sums down the columns and the added fourth
    // row.
    for (int c = 0; c < 4; ++c)
        out[c] = point.x * m.m[0][c] + point.y * m.m[1][c] + point.z * m.m[2][c] + m.m[3][c];
    const float x = out[0] / out[3], y = out[1] / out[3];
    if (x < float(viewport.X) || x > float(viewport.X + viewport.Width) || y < float(viewport.Y) ||
        y > float(viewport.Y + viewport.Height))
        return {x, y, 2};
    return {x, y, out[2] / out[3]};
}

// Draws a quad over the whole viewport with texture coordinates from 0 to 1; does nothing without
// a device. The bindings of stream 0 and the indices are lost, as after any draw from memory.
void DrawScreenQuad()
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    D3DVIEWPORT9 v{};
    StoreDX(device->GetInterface()->GetViewport(&v));
    // Half a pixel in the -1 to 1 range, where a pixel is 2 / width wide: 0.00125 for 800 pixels.
    // Moving the quad left and up by this lines texels up with pixels, because Direct3D 9 puts
    // pixel centres on whole coordinates. A zero size counts as 1 to avoid dividing by zero.
    const float w = 1.0f / float(v.Width ? v.Width : 1), h = 1.0f / float(v.Height ? v.Height : 1);
    struct QuadVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const QuadVertex quad[4] = {{-1 - w, 1 + h, 0, 0, 0, 0, 0, 0},
                                {1 - w, 1 + h, 0, 0, 0, 0, 1, 0},
                                {1 - w, -1 + h, 0, 0, 0, 0, 1, 1},
                                {-1 - w, -1 + h, 0, 0, 0, 0, 0, 1}};
    // The flags must describe QuadVertex exactly: position, normal and one pair of texture
    // coordinates, 8 floats or 32 bytes.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(QuadVertex));
}

} // namespace zo
