/*
 * Draws coloured lines through two dynamic vertex buffers, one for points in the world and one for
 * points already on the screen. A static initialiser registers DrawQueuedDebugLines as the frame
 * overlay hook, which draws the queued debug lines with the shared renderer between Begin and End.
 * Every line is a draw call of its own. Without a device the buffers are not made, and drawing a
 * line then does nothing.
 */
#include "engine/render/zoLineRenderer.h"

#include "base/xMatrix.h"
#include "engine/devices/zoFrameRenderables.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/scene/sff/zoDebugPanel.h"

namespace zo {

namespace {

// A static inside the function is built on first use, so the holder exists even when another
// file's initialiser asks for it.
x::H<LineRenderer>& Holder()
{
    static x::H<LineRenderer> renderer;
    return renderer;
}

// The batch is drawn even when filling it failed, so the buffer's write position and
// the device's binding stay as they would after a whole line.
template <class Buffer, class Fill>
void DrawOneLine(Buffer* buffer, Fill fill)
{
    if (!buffer)
        return;
    // Lock reserves two vertices, the ends of one line-list primitive. Unlock is evaluated before
    // Draw starts and supplies its start position, so the buffer is no longer locked when it is
    // drawn. An exception from filling goes on to the caller after the draw.
    try {
        auto* v = buffer->Lock(2);
        if (v)
            fill(v);
    } catch (...) {
        buffer->Draw(pf::D3DPT_LINELIST, buffer->Unlock(), 1);
        throw;
    }
    buffer->Draw(pf::D3DPT_LINELIST, buffer->Unlock(), 1);
}

// The comma expression exists for its side effect: the hook is set while the program's statics are
// initialised, and the bool merely gives the call a place to run.
const bool overlaysHooked = (SetFrameOverlays(&DrawQueuedDebugLines), true);

} // namespace

LineRenderer* GetLineRenderer() { return Holder().GetPtr(); }
void SetLineRenderer(LineRenderer* renderer) { Holder() = renderer; }

void DrawQueuedDebugLines()
{
    // Taken before the renderer is tested, so lines taken while none is set are dropped rather
    // than drawn later.
    const std::vector<DebugLine> lines = TakeDebugLines();
    LineRenderer* renderer = GetLineRenderer();
    if (lines.empty() || !renderer)
        return;
    renderer->Begin();
    for (const DebugLine& line : lines)
        renderer->DrawLine(line.from, line.to, line.colour);
    renderer->End();
}

void ScreenRenderer::SetScaled(bool scaled)
{
    scaled_ = scaled;
    UpdateScale();
}

// Derives the scale in use from the switch and the rectangle's factors. Both setters call it,
// since a change to either would otherwise leave old values in place.
void ScreenRenderer::UpdateScale()
{
    if (scaled_) {
        scaleX_ = widthFactor_, scaleY_ = heightFactor_, offsetX_ = leftFactor_, offsetY_ = topFactor_;
    } else {
        scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0;
    }
}

void ScreenRenderer::SetScreenRect(const pf::RECT& rect)
{
    // The constants are 1/640 and 1/480: a rectangle of 1280 by 960 at the origin gives both size
    // factors 2 and both offset factors 0.
    leftFactor_ = float(rect.left) * 0.0015625f;
    topFactor_ = float(rect.top) * 0.0020833334f;
    widthFactor_ = float(rect.right - rect.left) * 0.0015625f;
    heightFactor_ = float(rect.bottom - rect.top) * 0.0020833334f;
    UpdateScale();
}

float ScreenRenderer::ToScreenX(float x) const { return (offsetX_ + scaleX_) * x; }
float ScreenRenderer::ToScreenY(float y) const { return (offsetY_ + scaleY_) * y; }

LineRenderer::LineRenderer()
{
    if (GfxDevice* device = GetGfxDevice())
        SetScreenRect(device->backBufferRect);
    RestoreDeviceObjects();
}

LineRenderer::~LineRenderer()
{
    screenLines_ = nullptr;
    worldLines_ = nullptr;
    effect = nullptr;
}

// Until RestoreDeviceObjects runs again the buffers are null, and DrawOneLine quietly skips lines.
void LineRenderer::ReleaseDeviceObjects()
{
    worldLines_ = nullptr;
    screenLines_ = nullptr;
}

void LineRenderer::RestoreDeviceObjects()
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    worldLines_ = new DynamicBuffer<VertexBuffer, LineVertex>(kCapacity);
    screenLines_ = new DynamicBuffer<VertexBuffer, LineVertexRHW>(kCapacity);
}

void LineRenderer::Begin()
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // Read again for each batch, so that a changed back buffer size reaches the screen factors.
    SetScreenRect(device->backBufferRect);
    // End makes the same test before closing the effect, so the effect must not be exchanged
    // between the two calls.
    if (effect && effect->GetInterface()) {
        effect->Begin(true);
        effect->BeginPass(0);
    }
    // Lines carry no texture coordinates: a texture a draw before left on the first stage
    // would be sampled at its corner and its alpha would hide them.
    device->SetTexture(0, nullptr);
    // DrawLine's points are already world positions; a matrix left by an earlier object would move
    // them.
    device->state.SetWorldMatrix(x::Matrix4x4::Identity);
}

void LineRenderer::End()
{
    if (effect && effect->GetInterface())
        effect->End();
}

void LineRenderer::DrawLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                            const x::Color4_<float>& colour)
{
    DrawOneLine(worldLines_.GetPtr(), [&](LineVertex* v) {
        const uint32_t argb = ColorToARGB(colour);
        v[0] = {from.x, from.y, from.z, argb};
        v[1] = {to.x, to.y, to.z, argb};
    });
}

void LineRenderer::AddScreenLine(const x::Vector3_<float>& p1, const x::Vector3_<float>& p2,
                                 const x::Color4_<float>& colour)
{
    // Only x and y go through the screen conversion; z is stored as given, and the fourth value is
    // fixed at 1.
    DrawOneLine(screenLines_.GetPtr(), [&](LineVertexRHW* v) {
        const uint32_t argb = ColorToARGB(colour);
        v[0] = {ToScreenX(p1.x), ToScreenY(p1.y), p1.z, 1.0f, argb};
        v[1] = {ToScreenX(p2.x), ToScreenY(p2.y), p2.z, 1.0f, argb};
    });
}

} // namespace zo
