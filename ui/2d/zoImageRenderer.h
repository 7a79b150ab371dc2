#pragma once
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoGfxDeviceState.h"
#include "engine/devices/zoVertexBuffer.h"
#include "engine/devices/zoVirtualScreen.h"
#include "engine/frame/zoResource.h"
#include "engine/render/zoEffect.h"
#include "platform/gfx/pfGfxTypes.h"

#include <cstdint>
#include <vector>

namespace zo {

class BaseTexture;

// A corner of a polygon: position and texture coordinates.
struct PolygonPoint {
    float x, y, tu, tv;
};

// A quad of a row drawn at once: its corners, texture coordinates, colour and texture.
struct ImageQuad {
    float x0, y0, x1, y1, tu0, tv0, tu1, tv1;
    x::Color4_<float> color;
    BaseTexture* texture;
};

// All 2D drawing of the process: textured, coloured quads and convex polygons on a
// virtual screen of 640 by 480 units mapped onto the device's drawing area. Each one is
// written into a ring of vertices and drawn before the call returns. The corners are
// written in clip space, so a pass between Begin and End draws through identity
// transforms and gives the device the frame's own back at its end.
class ImageRenderer : public x::RefCount, public CustomResource {
public:
    static constexpr int32_t kCapacity = 2000;

    ImageRenderer();
    ~ImageRenderer() override;

    void Begin();
    void End();

    void DrawQuad(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1,
                  BaseTexture* texture);
    void DrawRect(const x::Vector4_<float>& rect, BaseTexture* texture);
    // Each quad drawn as DrawQuad draws it, in order, with its own colour and texture; the
    // row is written into the ring in one lock where it fits.
    void DrawQuads(const ImageQuad* quads, int32_t count);
    void DrawPolygon(const std::vector<PolygonPoint>& points, BaseTexture* texture);

    void SetScreenRect(const pf::RECT& rect);
    void SetVirtualScreen(bool on);
    bool IsVirtualScreen() const { return virtualScreen_; }
    x::Vector2_<float> ToClip(float x, float y) const;
    void ScaleRect(x::Vector4_<float>& rect) const;
    // x and width by the horizontal scale, y and height by the vertical, to the nearest
    // pixel (ties to even).
    void ScaleRectToPixels(Viewport& rect) const;
    x::Vector2_<float> GetScale() const { return {sx_, sy_}; }

    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    DynamicBuffer<VertexBuffer, VertexC>* GetBuffer() { return buffer_.GetPtr(); }

    x::Color4_<float> color{1, 1, 1, 1};
    x::H<Effect> effect;
    x::Matrix3x3 matrix;
    bool useMatrix = false;
    x::Vector4_<float> texRgn{0, 0, 1, 1};

private:
    void Flush(BaseTexture* texture);
    // Binds the texture and draws the fan of n vertices from `first`.
    void DrawFan(BaseTexture* texture, int32_t first, int32_t n);
    void FetchViewport();
    void Apply();
    // The pixel point of a draw coordinate, the matrix applied first when it is in use.
    x::Vector2_<float> Place(float x, float y) const;

    int32_t passes_ = 0;   // Begin calls not yet ended; the outermost keeps the frame's transforms
    x::Matrix4x4 savedWorld_, savedView_, savedProjection_;
    bool virtualScreen_ = true;
    float screenSx_ = 1, screenSy_ = 1, screenOx_ = 0, screenOy_ = 0;
    float sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0;
    pf::D3DVIEWPORT9 viewport_{0, 0, uint32_t(kVirtualScreenWidth), uint32_t(kVirtualScreenHeight), 0, 1};
    x::H<DynamicBuffer<VertexBuffer, VertexC>> buffer_;
    int32_t lastCount_ = 0;
};

// The process's renderer; null before the device set-up makes it and after it is released.
ImageRenderer* GetImageRenderer();
void SetImageRenderer(ImageRenderer* renderer);

// The rectangle moved by the vector.
x::Vector4_<float> OffsetRect(const x::Vector4_<float>& rect, const x::Vector2_<float>& by);

} // namespace zo
