/*
 * Converts 2D draw coordinates to clip-space corners, writes them into a dynamic vertex buffer and
 * draws them as triangle fans. Begin takes the screen scale from the back buffer and sets identity
 * transforms; End puts the saved ones back. The draw calls share the path from Place through
 * ToClip into the locked vertices, then unlock and go to DrawFan. They depend on the current
 * scale, the matrix switch and the viewport read from the device.
 */
#include "ui/2d/zoImageRenderer.h"

#include "engine/devices/zoGfxCall.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

x::H<ImageRenderer>& RendererHolder()
{
    static x::H<ImageRenderer> renderer;
    return renderer;
}

bool LogsRenderCalls()
{
    Environment* environment = GetEnvironment();
    return environment && environment->IsLogRenderCallsRequested();
}

} // namespace

ImageRenderer* GetImageRenderer()
{
    return RendererHolder().GetPtr();
}

void SetImageRenderer(ImageRenderer* renderer)
{
    RendererHolder() = renderer;
}

// Both corners move by the same amount, so width and height stay as they were.
x::Vector4_<float> OffsetRect(const x::Vector4_<float>& rect, const x::Vector2_<float>& by)
{
    return {rect.x + by.x, rect.y + by.y, rect.z + by.x, rect.w + by.y};
}

ImageRenderer::ImageRenderer()
{
    // Without a device the scale stays 1 and no buffer is made; Begin tries again for both.
    if (GfxDevice* device = GetGfxDevice())
        SetScreenRect(device->backBufferRect);
    RestoreDeviceObjects();
}

ImageRenderer::~ImageRenderer()
{
    buffer_ = nullptr;
    effect = nullptr;
}

// With the buffer gone the draw calls return without drawing until RestoreDeviceObjects has made a
// new one.
void ImageRenderer::ReleaseDeviceObjects()
{
    buffer_ = nullptr;
}

// May be called repeatedly: an existing buffer is kept, and without a device interface the handle
// stays null.
void ImageRenderer::RestoreDeviceObjects()
{
    GfxDevice* device = GetGfxDevice();
    if (!buffer_ && device && device->GetInterface())
        buffer_ = new DynamicBuffer<VertexBuffer, VertexC>(kCapacity);
}

void ImageRenderer::Begin()
{
    if (!buffer_)
        RestoreDeviceObjects();
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    SetScreenRect(device->backBufferRect);
    if (effect && effect->GetInterface()) {
        effect->Begin(true);
        effect->BeginPass(0);
    }
    device->SetTexture(0, nullptr);
    device->SetVertexBuffer(0, nullptr, 0);
    // The scene's camera is still on the device: the fixed stage would carry the 2D pass's
    // clip-space corners through its projection.
    GfxDeviceState& state = device->state;
    // Only the outermost Begin saves. A nested one would find the identity matrices already set
    // and overwrite the frame's transforms with them.
    if (passes_++ == 0) {
        savedWorld_ = state.world;
        savedView_ = state.view;
        savedProjection_ = state.projection;
    }
    state.SetWorldMatrix(x::Matrix4x4::Identity);
    state.SetViewMatrix(x::Matrix4x4::Identity);
    state.SetProjectionMatrix(x::Matrix4x4::Identity);
}

void ImageRenderer::End()
{
    if (effect && effect->GetInterface())
        effect->End();
    // The zero test covers an End whose Begin returned early for want of a device, when nothing
    // was saved. With two passes open, the first End counts 2 to 1 and returns, the second reaches
    // 0 and restores.
    if (passes_ == 0 || --passes_ > 0)
        return;
    if (GfxDevice* device = GetGfxDevice()) {
        device->state.SetWorldMatrix(savedWorld_);
        device->state.SetViewMatrix(savedView_);
        device->state.SetProjectionMatrix(savedProjection_);
    }
}

void ImageRenderer::SetScreenRect(const pf::RECT& rect)
{
    // The factors are 1/640 and 1/480: a drawing area of 1280 by 960 gives a scale of 2 both ways.
    // Only the rectangle's size counts, since the offsets are set to 0.
    screenSx_ = float(rect.right - rect.left) * 0.0015625f;
    screenSy_ = float(rect.bottom - rect.top) * 0.0020833334f;
    screenOx_ = screenOy_ = 0;
    Apply();
}

void ImageRenderer::SetVirtualScreen(bool on)
{
    virtualScreen_ = on;
    Apply();
}

void ImageRenderer::Apply()
{
    // With the virtual screen off, one unit is one pixel. The screen scale is kept apart in the
    // screen fields, so switching back on needs no new rectangle.
    if (virtualScreen_) {
        sx_ = screenSx_, sy_ = screenSy_, ox_ = screenOx_, oy_ = screenOy_;
    } else {
        sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0;
    }
}

x::Vector2_<float> ImageRenderer::ToClip(float x, float y) const
{
    // The half pixel lines texels up with pixels, as Direct3D 9 puts pixel centres on whole
    // coordinates. At scale 2 in a viewport 1280 wide starting at 0, x 320 becomes 639.5 and then
    // about -0.0008, just left of the middle. The y result is negated because clip space points
    // up.
    const float px = x * sx_ + ox_ - 0.5f, py = y * sy_ + oy_ - 0.5f;
    const float w = float(viewport_.Width), h = float(viewport_.Height);
    return {(px - float(viewport_.X)) * (2 / w) - 1, -((py - float(viewport_.Y)) * (2 / h) - 1)};
}

x::Vector2_<float> ImageRenderer::Place(float x, float y) const
{
    // The matrix works in draw units, before the screen scale, so its translation is scaled along
    // with the rest.
    if (useMatrix) {
        const x::Vector2_<float> p = matrix * x::Vector2_<float>{x, y};
        return ToClip(p.x, p.y);
    }
    return ToClip(x, y);
}

void ImageRenderer::ScaleRect(x::Vector4_<float>& rect) const
{
    // Scales the edges alone; the offset and the half pixel of ToClip are not applied.
    rect.x *= sx_;
    rect.z *= sx_;
    rect.y *= sy_;
    rect.w *= sy_;
}

void ImageRenderer::ScaleRectToPixels(Viewport& rect) const
{
    // Position and size are rounded separately. At a scale of 0.5, 5 gives 2.5 and goes to 2,
    // while 7 gives 3.5 and goes to 4.
    rect.X = uint32_t(std::nearbyint(float(rect.X) * sx_));
    rect.Width = uint32_t(std::nearbyint(float(rect.Width) * sx_));
    rect.Y = uint32_t(std::nearbyint(float(rect.Y) * sy_));
    rect.Height = uint32_t(std::nearbyint(float(rect.Height) * sy_));
}

// Clip coordinates are relative to the viewport, so it is read again for each draw or batch.
// Without a device the last values stay.
void ImageRenderer::FetchViewport()
{
    if (GfxDevice* device = GetGfxDevice(); device && device->GetInterface())
        StoreDX(device->GetInterface()->GetViewport(&viewport_));
}

void ImageRenderer::DrawQuad(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1,
                             BaseTexture* texture)
{
    if (!buffer_)
        return;
    VertexC* v = buffer_->Lock(4);
    if (!v)
        return;
    // Flush takes its vertex count from here, so it is set as soon as the lock has succeeded.
    lastCount_ = 4;
    const uint32_t argb = ColorToARGB(color);
    FetchViewport();
    try {
        // The corners go round the edge from the top left, as a fan needs: its triangles are 0-1-2
        // and 0-2-3. Criss-cross order would fold the quad.
        const float corners[4][4] = {{x0, y0, tu0, tv0}, {x1, y0, tu1, tv0}, {x1, y1, tu1, tv1}, {x0, y1, tu0, tv1}};
        for (int i = 0; i < 4; ++i) {
            const x::Vector2_<float> p = Place(corners[i][0], corners[i][1]);
            v[i] = {p.x, p.y, 0.5f, argb, corners[i][2], corners[i][3]};
        }
    } catch (...) {
        // Flush also ends the lock, which must not stay open when the exception leaves.
        Flush(texture);
        throw;
    }
    Flush(texture);
}

void ImageRenderer::DrawRect(const x::Vector4_<float>& rect, BaseTexture* texture)
{
    DrawQuad(rect.x, rect.y, rect.z, rect.w, texRgn.x, texRgn.y, texRgn.z, texRgn.w, texture);
}

void ImageRenderer::DrawQuads(const ImageQuad* quads, int32_t count)
{
    // 2000 vertices make 500 quads a lock, so a row of 1200 goes out as 500, 500 and 200.
    constexpr int32_t kQuadsPerLock = kCapacity / 4;
    while (count > 0 && buffer_) {
        const int32_t n = std::min(count, kQuadsPerLock);
        FetchViewport();
        VertexC* v = buffer_->Lock(4 * n);
        if (!v)
            return;
        int32_t written = 0;
        // Drawn as far as written, the quad that failed too, as one quad at a time would be.
        auto drawWritten = [&](int32_t drawn) {
            // The lock ends before the first draw. Unlock gives the index of the batch's first
            // vertex; if that is 40, quad 2 starts at 48.
            const int32_t first = buffer_->Unlock();
            for (int32_t k = 0; k < drawn; ++k)
                DrawFan(quads[k].texture, first + 4 * k, 4);
        };
        try {
            for (; written < n; ++written) {
                const ImageQuad& q = quads[written];
                const uint32_t argb = ColorToARGB(q.color);
                const float corners[4][4] = {{q.x0, q.y0, q.tu0, q.tv0},
                                             {q.x1, q.y0, q.tu1, q.tv0},
                                             {q.x1, q.y1, q.tu1, q.tv1},
                                             {q.x0, q.y1, q.tu0, q.tv1}};
                VertexC* out = v + 4 * written;
                for (int i = 0; i < 4; ++i) {
                    const x::Vector2_<float> p = Place(corners[i][0], corners[i][1]);
                    out[i] = {p.x, p.y, 0.5f, argb, corners[i][2], corners[i][3]};
                }
            }
        } catch (...) {
            // `written` is the index of the quad that failed, so one more is its count: a failure
            // at index 3 draws four quads.
            drawWritten(written + 1);
            throw;
        }
        drawWritten(n);
        // Moves on to the next batch; drawWritten counts from `quads`, so this must follow it.
        quads += n;
        count -= n;
    }
}

void ImageRenderer::DrawPolygon(const std::vector<PolygonPoint>& points, BaseTexture* texture)
{
    // Fewer than three points make no triangle, and more than the capacity would not fit in one
    // lock.
    if (!buffer_ || points.size() < 3 || points.size() > size_t(kCapacity))
        return;
    const int32_t n = int32_t(points.size());
    VertexC* v = buffer_->Lock(n);
    if (!v)
        return;
    lastCount_ = n;
    const uint32_t argb = ColorToARGB(color);
    FetchViewport();
    try {
        for (int32_t i = 0; i < n; ++i) {
            const PolygonPoint& point = points[size_t(i)];
            const x::Vector2_<float> p = Place(point.x, point.y);
            v[i] = {p.x, p.y, 0, argb, point.tu, point.tv};
        }
    } catch (...) {
        Flush(texture);
        throw;
    }
    Flush(texture);
}

// Must follow a successful Lock with lastCount_ set; the count is cleared so that it serves one
// draw only.
void ImageRenderer::Flush(BaseTexture* texture)
{
    const int32_t first = buffer_->Unlock();
    const int32_t n = lastCount_;
    lastCount_ = 0;
    DrawFan(texture, first, n);
}

void ImageRenderer::DrawFan(BaseTexture* texture, int32_t first, int32_t n)
{
    // Logged ahead of the device test, so the line appears even when nothing can be drawn. A
    // texture that is not a Texture has no name here and is passed over.
    if (LogsRenderCalls()) {
        Program* program = GetProgram();
        if (!texture) {
            if (program)
                program->Log(u"SetTexture() NULL\n", false);
        } else if (const auto* named = dynamic_cast<const Texture*>(texture); named && program) {
            program->Log(u"SetTexture() " + named->GetName() + u"\n", false);
        }
    }
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    device->SetTexture(0, nullptr);
    device->SetTexture(0, texture);
    // A fan of n vertices has n - 2 triangles: 2 for a quad, 4 for a polygon of six points.
    buffer_->Draw(pf::D3DPT_TRIANGLEFAN, first, uint32_t(n - 2));
}

} // namespace zo
