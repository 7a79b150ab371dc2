#pragma once
#include "base/xColor.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoVertexBuffer.h"
#include "engine/frame/zoResource.h"
#include "engine/render/zoEffect.h"
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>

namespace zo {

// Maps the virtual 640 by 480 screen onto the device's screen rectangle; unscaled, the
// coordinates are pixels.
class ScreenRenderer {
public:
    virtual ~ScreenRenderer() = default;

    virtual void SetScaled(bool scaled);
    virtual void UpdateScale();
    virtual void SetScreenRect(const pf::RECT& rect);
    virtual float ToScreenX(float x) const;
    virtual float ToScreenY(float y) const;

    bool IsScaled() const { return scaled_; }

protected:
    bool scaled_ = true;
    float widthFactor_ = 1, heightFactor_ = 1, leftFactor_ = 0, topFactor_ = 0;
    float scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0;
};

// Single coloured lines for debug views and overlays, in world space through the current
// view and projection or on the screen. Every line is its own lock and draw: this serves
// a few lines a frame, not geometry.
class LineRenderer : public x::RefCount, public CustomResource, public ScreenRenderer {
public:
    static constexpr int32_t kCapacity = 2000;

    LineRenderer();
    ~LineRenderer() override;

    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    void Begin();
    void End();
    void DrawLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to, const x::Color4_<float>& colour);
    void DrawLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to) { DrawLine(from, to, color); }
    void AddScreenLine(const x::Vector3_<float>& p1, const x::Vector3_<float>& p2, const x::Color4_<float>& colour);
    void AddScreenLine(const x::Vector3_<float>& p1, const x::Vector3_<float>& p2) { AddScreenLine(p1, p2, color); }

    DynamicBuffer<VertexBuffer, LineVertex>* GetWorldBuffer() { return worldLines_.GetPtr(); }
    DynamicBuffer<VertexBuffer, LineVertexRHW>* GetScreenBuffer() { return screenLines_.GetPtr(); }

    x::Color4_<float> color{1, 1, 1, 1};
    x::H<Effect> effect;

private:
    x::H<DynamicBuffer<VertexBuffer, LineVertex>> worldLines_;
    x::H<DynamicBuffer<VertexBuffer, LineVertexRHW>> screenLines_;
};

// The process's line renderer, made with the device and released with it.
LineRenderer* GetLineRenderer();
void SetLineRenderer(LineRenderer* renderer);

// The debug lines queued for the frame (zo::DebugDrawBox), drawn in world space and
// taken off the queue; the frame calls it after the scene pass. Without a line renderer
// the lines are only dropped.
void DrawQueuedDebugLines();

} // namespace zo
