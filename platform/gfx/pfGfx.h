/*
 * Defines the abstract calls through which the engine draws, so that one backend can take the
 * place of another without a change in the callers. Direct3DCreate9 gives an IDirect3D9, which
 * answers questions about adapters and formats and makes a device. The device makes textures,
 * buffers, surfaces, queries and shaders and later takes them back as drawing state. Calls that
 * can fail return an HResult and hand objects over through a pointer argument; the caller must
 * release what it gets that way.
 */
#pragma once
#include "platform/gfx/pfGfxTypes.h"
#include "platform/os/pfUnknown.h"

#include <cstdint>

// The Direct3D-9-shaped interfaces. Objects are counted like COM objects: a creating
// call hands out one reference, AddRef and Release return the new count, and the last
// Release destroys the object. A surface of a texture shares its texture's count.
namespace pf {

class IDirect3DDevice9;

// GetType tells textures, surfaces and buffers apart when only a base pointer is at hand.
class IDirect3DResource9 : public IUnknown {
public:
    virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HResult GetDesc(D3DSURFACE_DESC* desc) = 0;
    // A null rect locks the whole surface. Rows must be walked by the returned Pitch, which for
    // DXT formats is the step to the next row of blocks. UnlockRect ends the lock.
    virtual HResult LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HResult UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual uint32_t GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HResult GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // The reference handed out counts on the texture, so the texture stays alive until the surface
    // is released as well.
    virtual HResult GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) = 0;
    virtual HResult LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HResult UnlockRect(uint32_t level) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HResult GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // Faces are numbered 0 to 5. As with a plain texture, the surface's reference keeps the whole
    // cube alive.
    virtual HResult GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface) = 0;
};

// Levels of width, height and depth; a level is locked as slices of rows.
class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HResult GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) = 0;
    // Row y of slice z starts z * SlicePitch + y * RowPitch bytes after pBits. The recording
    // backend takes only a null box, which means the whole level.
    virtual HResult LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) = 0;
    virtual HResult UnlockBox(uint32_t level) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // Offset and size are in bytes, and data receives the address of the byte at offset, not the
    // start of the buffer.
    virtual HResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HResult Unlock() = 0;
    virtual HResult GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    virtual HResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HResult Unlock() = 0;
    virtual HResult GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DQuery9 : public IUnknown {
public:
    virtual D3DQUERYTYPE GetType() = 0;
    // The bytes a full answer takes, so that the caller can size the buffer it passes to GetData.
    virtual uint32_t GetDataSize() = 0;
    // The flags mark the beginning or the end of what is measured. The answer is fetched with
    // GetData afterwards, repeatedly if it is not ready.
    virtual HResult Issue(uint32_t flags) = 0;
    // S_OK with the data, S_FALSE while it is not ready.
    virtual HResult GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

// A shader stage in its compiled forms: the GLSL 450 text the OpenGL backend builds a
// separate program from (inputs and outputs at the locations of VertexAttributeLocation
// and VaryingLocation, the constant registers as `uniform vec4 _Global[n]`, samplers
// bound at their stage), and the SPIR-V it came from.
struct D3DSHADERSOURCE {
    // The high half gives the stage, the low half the model as a major and a minor byte, so 0x0200
    // is 2.0. Compare versions of one stage by the low half.
    uint32_t Version;          // 0xFFFE0101 is vs_1_1, 0xFFFF0200 ps_2_0
    const char* Glsl;
    const uint32_t* Spirv;
    uint32_t SpirvWords;
    // The recording device refuses a shader that reads more registers than its script holds.
    uint32_t Constants;        // vec4 registers the stage reads
};

class IDirect3DVertexShader9 : public IUnknown {
};

class IDirect3DPixelShader9 : public IUnknown {
};

class IDirect3DDevice9 : public IUnknown {
public:
    // Tells whether the device can be drawn with or has to be reset first.
    virtual HResult TestCooperativeLevel() = 0;
    // A successful reset replaces the back buffer and the automatic depth buffer, so surfaces
    // fetched earlier are no longer the device's and must be released and fetched again.
    virtual HResult Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HResult Present(const RECT* source, const RECT* destination, void* window, const void* dirty) = 0;
    virtual HResult GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HResult SetDialogBoxMode(int32_t enable) = 0;
    virtual void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) = 0;

    // A level count of 0 asks for the full chain down to 1 by 1: 8 by 2 gives 8x2, 4x1, 2x1 and
    // 1x1, four levels.
    virtual HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, void* shared) = 0;
    virtual HResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, void* shared) = 0;
    virtual HResult CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                        void* shared) = 0;
    virtual HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void* shared) = 0;
    virtual HResult CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, void* shared) = 0;
    virtual HResult CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                       uint32_t quality, int32_t lockable, IDirect3DSurface9** surface,
                                       void* shared) = 0;
    virtual HResult CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multisample, uint32_t quality, int32_t discard,
                                              IDirect3DSurface9** surface, void* shared) = 0;
    virtual HResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, void* shared) = 0;
    // A null query pointer only asks whether the type is supported; no object is made.
    virtual HResult CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;

    virtual HResult GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, IDirect3DSurface9** surface) = 0;
    // Setting target 0 also resets the viewport to the whole of the new surface, so a smaller
    // viewport must be set after this call.
    virtual HResult SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) = 0;
    // An empty slot gives D3DERR_NOTFOUND; otherwise the caller gets a reference to release.
    virtual HResult GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) = 0;
    virtual HResult SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HResult GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
    virtual HResult StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) = 0;
    // Copies the pixels of a target into a surface the caller can lock; the two must match in
    // size.
    virtual HResult GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;

    virtual HResult BeginScene() = 0;
    virtual HResult EndScene() = 0;
    virtual HResult Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                          uint32_t stencil) = 0;
    virtual HResult SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HResult GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HResult SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HResult GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HResult SetLight(uint32_t index, const D3DLIGHT9* light) = 0;
    virtual HResult LightEnable(uint32_t index, int32_t enable) = 0;
    virtual HResult GetLightEnable(uint32_t index, int32_t* enable) = 0;
    virtual HResult SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HResult GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
    virtual HResult SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t value) = 0;
    virtual HResult SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HResult SetFVF(uint32_t fvf) = 0;
    // Offset is the bytes before the first vertex, stride the bytes from one vertex to the next.
    virtual HResult SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                    uint32_t stride) = 0;
    virtual HResult SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HResult DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // The base vertex is added to the indices as they are read, so meshes that share a vertex
    // buffer can keep indices that start at 0.
    virtual HResult DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // The vertices come straight from the caller's memory, without a vertex buffer.
    virtual HResult DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;

    virtual HResult GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t* value) = 0;
    // A shader set replaces its half of the fixed-function stage.
    virtual HResult CreateVertexShader(const D3DSHADERSOURCE* source, IDirect3DVertexShader9** shader) = 0;
    virtual HResult CreatePixelShader(const D3DSHADERSOURCE* source, IDirect3DPixelShader9** shader) = 0;
    // Null goes back to fixed-function vertex processing.
    virtual HResult SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HResult SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HResult GetVertexShader(IDirect3DVertexShader9** shader) = 0;
    virtual HResult GetPixelShader(IDirect3DPixelShader9** shader) = 0;
    // Constant registers, four floats each.
    virtual HResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    // Start and count are in registers, not floats: start 2 with count 3 reads 12 floats and fills
    // registers 2 to 4.
    virtual HResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    // Only meaningful on a device made with mixed vertex processing.
    virtual HResult SetSoftwareVertexProcessing(int32_t software) = 0;
    virtual int32_t GetSoftwareVertexProcessing() = 0;
};

class IDirect3D9 : public IUnknown {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual HResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual HResult GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
    // The index runs from 0 to one less than GetAdapterModeCount gives for the same adapter and
    // format; past that the call fails.
    virtual HResult EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* mode) = 0;
    virtual HResult CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, int32_t windowed) = 0;
    // The usage decides the question: with D3DUSAGE_DEPTHSTENCIL it is whether the format can
    // serve as a depth buffer.
    virtual HResult CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT format) = 0;
    virtual HResult CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) = 0;
    virtual HResult GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    // The new device already has its back buffer set as render target 0. The caller owns one
    // reference to the device.
    virtual HResult CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

// The backend chosen by VK_GRAPHICS: "recording" gives a recording object with one
// default adapter, anything else OpenGL. Null when the backend cannot start.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);

// Whether an OpenGL 4.5 core context can be opened here (the recording backend: always).
// SDL's video, opened to ask, stays open for the windows that follow.
bool CanOpenGraphics();

} // namespace pf
