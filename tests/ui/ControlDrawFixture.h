#pragma once
#include "engine/devices/zoVertexTypes.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "ui/2d/zoCharset.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoImage.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiWindow.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace test {

// One quad as the renderer wrote it, back in virtual-screen units.
struct DrawnQuad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    uint32_t argb;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnQuad& q)
{
    return out << "{" << q.left << "," << q.top << " " << q.right << "," << q.bottom << " uv " << q.u0 << "," << q.v0
               << " " << q.u1 << "," << q.v1 << " #" << std::hex << q.argb << std::dec << "}";
}

// A new control of type T at the place and size given, its screen positions worked out.
template <class T>
inline x::H<T> Placed(float left, float top, float width, float height)
{
    x::H<T> w(new T);
    w->pos.SetOffset({left, top});
    w->size.SetOffset({width, height});
    w->UpdateScreenPositions();
    return w;
}

// The vertices the renderer wrote since the position `taken`, which moves on to its end.
inline std::vector<zo::VertexC> TakeVerticesOf(zo::ImageRenderer& renderer, int32_t& taken)
{
    void* data = nullptr;
    renderer.GetBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
    const int32_t end = renderer.GetBuffer()->GetWritePosition();
    const auto* v = static_cast<const zo::VertexC*>(data);
    std::vector<zo::VertexC> out;
    for (int32_t i = taken <= end ? taken : 0; i < end; ++i)
        out.push_back(v[i]);
    taken = end;
    return out;
}

// The recording device over a 640 by 480 window, the process's renderer on it at one
// pixel a unit, and what the controls drew read back from its vertex ring.
class ControlDrawFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OpenWindow(true, 640, 480);
        MakeGfx();
        MakeDevice();
        renderer = new zo::ImageRenderer;
        zo::SetImageRenderer(renderer.GetPtr());
        renderer->SetScreenRect(Device().backBufferRect);
        ui::Window::ResetFocusAndCapture();
    }
    void TearDown() override
    {
        ui::Window::ResetFocusAndCapture();
        zo::SetImageRenderer(nullptr);
        renderer = nullptr;
        DeviceFixture::TearDown();
    }

    // The vertices written since the last call.
    std::vector<zo::VertexC> TakeVertices() { return TakeVerticesOf(*renderer, taken_); }
    // To 1/1024 of a unit, which takes the float error of the way there and back away.
    x::Vector2_<float> Unit(const zo::VertexC& v) const
    {
        const x::Vector2_<float> s = renderer->GetScale();
        auto round = [](float f) { return std::round(f * 1024) / 1024; };
        return {round(((v.x + 1) * 320 + 0.5f) / s.x), round(((1 - v.y) * 240 + 0.5f) / s.y)};
    }
    // The quads written since the last take (every draw of these controls is a quad).
    std::vector<DrawnQuad> TakeQuads()
    {
        const std::vector<zo::VertexC> v = TakeVertices();
        std::vector<DrawnQuad> out;
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            const x::Vector2_<float> a = Unit(v[i]), c = Unit(v[i + 2]);
            out.push_back({a.x, a.y, c.x, c.y, v[i].u, v[i].v, v[i + 2].u, v[i + 2].v, v[i].colour});
        }
        return out;
    }

    // A font without textures whose glyphs are boxes: 'a' to 'z' and '>' 6 wide, all
    // lines 10 high.
    static x::H<zo::Font> BoxFont()
    {
        x::H<zo::Font> font(new zo::Font);
        font->charset = new zo::Charset;
        font->charset->lineHeight = 10;
        auto add = [&](char16_t c) { font->charset->glyphs[c] = new zo::Image({0, 0, 6, 10}, nullptr); };
        for (char16_t c = u'a'; c <= u'z'; ++c)
            add(c);
        add(u'>');
        return font;
    }
    static x::H<zo::Image> Picture(float width, float height, const x::Vector4_<float>& region = {0, 0, 1, 1})
    {
        x::H<zo::Image> image(new zo::Image({0, 0, width, height}, nullptr));
        image->texRgn = region;
        return image;
    }
    static uint32_t Argb(const x::Color4_<float>& c) { return zo::ColorToARGB(c); }

    x::H<zo::ImageRenderer> renderer;

private:
    int32_t taken_ = 0;
};

} // namespace test
