#include "game/hud/hud_progress.h"

#include "ui/2d/zoImageRenderer.h"
#include "ui/uiScreenLines.h"

#include <algorithm>
#include <utility>

namespace g {

namespace {

// A dead space over a bar of no extent takes no fraction of it.
float BarRatio(float part, float whole) { return whole == 0 ? 0.0f : part / whole; }

} // namespace

BarFill ComputeBarFill(const x::Vector4_<float>& slider, float v, float d, bool vertical, bool twoSide)
{
    float l = slider.x, t = slider.y, r = slider.z, b = slider.w;
    const float w = r - l, h = b - t;
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    if (!twoSide) {
        if (!vertical) {
            l += d;
            r = l + (w - d) * v;
            s0 = BarRatio(d, w);
            s1 = s0 + (1 - s0) * v;
        } else {
            b -= d;
            t = b - (h - d) * v;
            t1 = 1 - BarRatio(d, h);
            t0 = (1 - v) * t1;
        }
        return {{l, t, r, b}, {s0, t0, s1, t1}};
    }
    // From the middle: the start takes the axis's first edge, the end its second, and
    // both pairs are put in order afterwards.
    if (!vertical) {
        const float f = BarRatio(d, w);
        const float start = v >= 0 ? l + w / 2 + d : l + w / 2 - d;
        l = start;
        r = start + (w / 2 - d) * v;
        s0 = v >= 0 ? 0.5f + f : 0.5f - f;
        s1 = v >= 0 ? s0 + (1 - s0) * v : (1 + v) * (0.5f - f);
    } else {
        const float f = BarRatio(d, h);
        const float start = v >= 0 ? t + h / 2 - d : t + h / 2 + d;
        t = start;
        b = start - (h / 2 - d) * v;
        t0 = v >= 0 ? 0.5f - f : 0.5f + f;
        t1 = v >= 0 ? (1 - v) * (0.5f - f) : t0 + (t0 - 1) * v;
    }
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (s0 > s1)
        std::swap(s0, s1);
    if (t0 > t1)
        std::swap(t0, t1);
    return {{l, t, r, b}, {s0, t0, s1, t1}};
}

void GProgress::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GProgress", &x::NewObject<GProgress>);
    cls.AddPublicProperty(u"value", &GProgress::value, u"");
    cls.AddPublicProperty(u"deadSpace", &GProgress::deadSpace, u"");
    cls.AddPublicProperty(u"vertical", &GProgress::vertical, u"");
    cls.AddPublicProperty(u"twoSide", &GProgress::twoSide, u"");
    cls.AddChildObject(u"imageColor", &GProgress::imageColor, u"");
    cls.AddChildHandle(u"imageSlider", &GProgress::imageSlider, u"");
}

GProgress::GProgress() { imageColor.SetOffset({1, 1, 1, 1}); }

void GProgress::SetValue(float v) { value = std::clamp(v, -1.0f, 1.0f); }

void GProgress::UpdateSelf(ui::EventList& list)
{
    ui::GfxImage::UpdateSelf(list);
    if (stretchImage && imageSlider) {
        const V2 s = size.GetValue();
        imageSlider->size = {0, 0, s.x, s.y};
    }
}

void GProgress::RenderSelf(int32_t pass)
{
    ui::GfxImage::RenderSelf(pass);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (pass != 0 || !imageSlider || !renderer)
        return;
    const x::H<zo::Image> slider = imageSlider;
    const BarFill fill = ComputeBarFill(zo::OffsetRect(slider->size, screenPos), value, deadSpace, vertical, twoSide);
    const x::Vector4_<float>& region = slider->texRgn;
    const float rw = region.z - region.x, rh = region.w - region.y;
    const x::Vector4_<float>& q = fill.screen;
    renderer->color = imageColor.GetValue();
    renderer->DrawQuad(q.x, q.y, q.z, q.w, region.x + fill.unit.x * rw, region.y + fill.unit.y * rh,
                       region.x + fill.unit.z * rw, region.y + fill.unit.w * rh, slider->texture.GetPtr());
    if (ui::ScreenLines* lines = ui::GetScreenLines()) {
        lines->Begin();
        ui::DrawRectOutline(ui::Rect::FromVector(q), {1, 1, 1, 1});
        lines->End();
    }
}

bool GProgress::HandleEvent(const ui::Event& event)
{
    if (event.code == ui::kEventPlayAnimation)
        imageColor.Play(event.id);
    return HudElement::HandleEvent(event);
}

} // namespace g
