#pragma once
#include "base/xEvent.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoCOMInterface.h"
#include "engine/devices/zoFormatInfo.h"
#include "engine/devices/zoGfxDeviceState.h"
#include "engine/devices/zoSurface.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zo {

class ScreenshotMaker;

using VertexBufferObject = COMInterface<pf::IDirect3DVertexBuffer9>;
using IndexBufferObject = COMInterface<pf::IDirect3DIndexBuffer9>;
using TextureObject = COMInterface<pf::IDirect3DBaseTexture9>;

// The one graphics device: created from the current adapter, device type and mode, it
// keeps the present parameters, the default depth-stencil surface, the viewport, the
// capabilities, the texture-format table, the state record, the binding caches, the frame
// counters and the statistics queries; it is reset, never made again, when it was lost
// or the settings changed.
class GfxDevice : public COMInterface<pf::IDirect3DDevice9> {
public:
    static constexpr int32_t kFormatCount = 48;
    static constexpr uint32_t kCachedStages = 16;
    static constexpr uint32_t kCachedStreams = 16;

    // The program passes (2, true, false).
    GfxDevice(int32_t backBufferCount, bool wantsStencil, bool dialogBoxMode);
    ~GfxDevice() override;

    void InitDevice(bool create);
    bool IsRestoring() const { return restoring_; }

    // Binding caches: a call repeating the binding of its stage or stream is skipped.
    void SetFVF(uint32_t fvf);
    void SetIndexBuffer(IndexBufferObject* buffer);
    void SetVertexBuffer(uint32_t stream, VertexBufferObject* buffer, uint32_t stride);
    void SetTexture(uint32_t stage, TextureObject* texture);
    // Effects bind behind the caches: a pass that begins or commits empties them.
    void InvalidateBindingCaches();

    void DrawPrimitiveUP(pf::D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    // The one indexed draw; counted in the frame statistics.
    void DrawIndexedPrimitive(pf::D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t primitiveCount);
    // The mesh draws count through this too.
    void CountDraw(uint32_t primitiveCount);
    void Clear(pf::D3DCOLOR colour, float z, uint32_t stencil, bool clearColour, bool clearDepth, bool clearStencil);
    // Only inside the rectangles (device pixels), each cut to the viewport by the device.
    void Clear(uint32_t count, const pf::D3DRECT* rects, pf::D3DCOLOR colour, float z, uint32_t stencil,
               bool clearColour, bool clearDepth, bool clearStencil);
    void BeginScene();
    void EndScene();
    Surface* GetRenderTarget();   // a new holder of render target 0, owned by the caller
    void RestoreDepthStencil();
    x::Vector3_<float> ProjectToScreen(const x::Vector3_<float>& point);
    void SetViewport(const Viewport& viewport);

    // Loss, reset and statistics.
    void RestoreIfLost();
    // Whether the device waits for a reset (a driver's internal error counts); false
    // while it is still lost and cannot be reset yet.
    bool IsResetNeeded();
    pf::HResult Present();
    void Reset();
    void PublishFrameStatistics();
    void RunStatisticsQueries();
    void PollStatisticsQueries();
    void ReleaseStatisticsQueries();

    pf::D3DFORMAT FindDepthFormat(pf::D3DFORMAT adapterFormat) const;

    // Saves the current frame (or, with "gfx:hugeScreenshot", a tiled one over the next
    // frames) as the next numbered file in the folder.
    bool MakeScreenshot(const std::u16string& folder);
    ScreenshotMaker& GetScreenshotMaker() { return *screenshotMaker_; }

    std::vector<FormatInfo> textureFormats;
    std::vector<std::pair<pf::D3DFORMAT, int32_t>> formatScores;
    int32_t primitiveCount = 0;
    int32_t drawCallCount = 0;
    x::Event<void> OnRestored;
    pf::D3DPRESENT_PARAMETERS presentParameters{};
    FormatInfo depthStencilFormat;
    pf::RECT backBufferRect{};
    Viewport currentViewport;
    pf::D3DCAPS9 caps{};
    GfxDeviceState state;

private:
    void CheckCooperativeLevel();
    void RestoreSequence();
    void EmptyCaches();
    bool TraceRenderCalls() const;

    int32_t backBufferCount_;
    bool wantsStencil_;
    bool dialogBoxMode_;
    bool restoring_ = false;
    pf::IDirect3DSurface9* defaultDepthStencil_ = nullptr;
    // An emptied entry is unknown: the next call goes through whatever it binds, null too.
    template <class T>
    struct Cached {
        bool Holds(T* object, uint32_t stride = 0) const
        {
            return bound && !bound->IsLost() && bound->Get() == object && this->stride == stride;
        }
        void Set(T* object, uint32_t stride = 0)
        {
            bound.emplace(object);   // a fresh handle: a lost one stays lost
            this->stride = stride;
        }
        void Forget() { bound.reset(); }
        std::optional<x::WH<T>> bound;
        uint32_t stride = 0;
    };
    Cached<IndexBufferObject> cachedIndices_;
    Cached<VertexBufferObject> cachedStreams_[kCachedStreams];
    Cached<TextureObject> cachedTextures_[kCachedStages];
    int64_t currentFvf_ = -1;
    x::H<GfxQuery> resourceStatistics_;
    x::H<GfxQuery> vertexStatistics_;
    x::H<ScreenshotMaker> screenshotMaker_;
};

// The process's device; null before the program makes it and after shut-down.
GfxDevice* GetGfxDevice();
// Holds it (releasing the one before); null releases it.
void SetGfxDevice(GfxDevice* device);

// A quad over the current viewport in clip space, half a pixel to the left and up so
// that texel centres meet pixel centres.
void DrawScreenQuad();

} // namespace zo
