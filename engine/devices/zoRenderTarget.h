#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoCOMInterface.h"
#include "engine/devices/zoGfxDeviceState.h"
#include "engine/frame/zoResource.h"
#include "platform/gfx/pfGfx.h"

#include <cstdint>

namespace zo {

// A texture rendered into, kept across device resets: released before a reset and made
// again after it.
class BaseRenderTarget : public x::RefCount, public CustomResource {
public:
    virtual void SetAsRenderTarget(uint32_t index) = 0;
    virtual int32_t GetFaceCount() const { return 1; }
    virtual void SetFace(int32_t) {}
    virtual int32_t GetFace() const { return 0; }
    virtual pf::IDirect3DBaseTexture9* GetTexture() const = 0;

    bool IsDeviceResource() override { return true; }
};

// A texture target of a fixed size, or of a size relative to the back buffer.
class RenderTarget : public BaseRenderTarget {
public:
    // Format 0: the back buffer's.
    RenderTarget(int32_t width, int32_t height, pf::D3DFORMAT format);
    RenderTarget(float widthFactor, float heightFactor, pf::D3DFORMAT format);
    ~RenderTarget() override;

    void SetAsRenderTarget(uint32_t index) override;
    pf::IDirect3DBaseTexture9* GetTexture() const override { return texture_; }
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    pf::D3DFORMAT GetFormat() const { return format_; }

private:
    void UpdateRelativeSize();

    pf::IDirect3DTexture9* texture_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    float widthFactor_ = 1.0f, heightFactor_ = 1.0f;
    bool relative_ = false;
    pf::D3DFORMAT format_;
};

// A cube texture target, rendered one face at a time.
class CubeRenderTarget : public BaseRenderTarget {
public:
    CubeRenderTarget(int32_t size, pf::D3DFORMAT format);
    ~CubeRenderTarget() override;

    void SetAsRenderTarget(uint32_t index) override;
    int32_t GetFaceCount() const override { return 6; }
    void SetFace(int32_t face) override;
    int32_t GetFace() const override { return face_; }
    pf::IDirect3DBaseTexture9* GetTexture() const override { return texture_; }
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

private:
    pf::IDirect3DCubeTexture9* texture_ = nullptr;
    int32_t size_;
    pf::D3DFORMAT format_;
    int32_t face_ = 0;
};

// A depth-stencil surface of its own size, for targets that do not share the back
// buffer's.
class DepthBuffer : public COMInterface<pf::IDirect3DSurface9>, public CustomResource {
public:
    // Format 0: the device's automatic depth-stencil format.
    DepthBuffer(int32_t width, int32_t height, pf::D3DFORMAT format);

    void Apply();
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    pf::D3DFORMAT GetFormat() const { return format_; }

private:
    int32_t width_, height_;
    pf::D3DFORMAT format_;
};

// Renders into a target for the length of a scope, then puts render target 0 and the
// viewport back.
class RenderTargetSwitcher {
public:
    explicit RenderTargetSwitcher(BaseRenderTarget* target);
    virtual ~RenderTargetSwitcher();
    RenderTargetSwitcher(const RenderTargetSwitcher&) = delete;
    RenderTargetSwitcher& operator=(const RenderTargetSwitcher&) = delete;

    virtual void Switch(BaseRenderTarget* target);

private:
    pf::IDirect3DSurface9* saved_ = nullptr;
    Viewport savedViewport_;
};

} // namespace zo
