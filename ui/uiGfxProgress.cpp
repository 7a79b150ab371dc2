#include "ui/uiGfxProgress.h"

#include "ui/2d/zoImageRenderer.h"

#include <algorithm>
#include <utility>

namespace ui {

void GfxProgress::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxProgress", &x::NewObject<GfxProgress>);
    cls.AddPublicProperty(u"value", &GfxProgress::value, u"");
    cls.AddPublicProperty(u"deadSpace", &GfxProgress::deadSpace, u"");
    cls.AddPublicProperty(u"vertical", &GfxProgress::vertical, u"");
    cls.AddPublicProperty(u"twoSide", &GfxProgress::twoSide, u"");
    cls.AddChildObject(u"imageColor", &GfxProgress::imageColor, u"");
    cls.AddChildHandle(u"imageSlider", &GfxProgress::imageSlider, u"");
}

GfxProgress::GfxProgress() { imageColor.SetOffset({1, 1, 1, 1}); }

GfxProgress::GfxProgress(const GfxProgress& other)
    : x::ImplementType<GfxProgress, GfxImage>(other), value(other.value), deadSpace(other.deadSpace),
      imageSlider(other.imageSlider), imageColor(other.imageColor), vertical(other.vertical), twoSide(other.twoSide)
{
}

void GfxProgress::SetValue(float v) { value = std::clamp(v, -1.0f, 1.0f); }

void GfxProgress::UpdateSelf(EventList& list)
{
    GfxImage::UpdateSelf(list);
    if (stretchImage && imageSlider) {
        const V2 s = size.GetValue();
        imageSlider->size = {0, 0, s.x, s.y};
    }
}

bool GfxProgress::GetFill(x::Vector4_<float>& screen, x::Vector4_<float>& unit)
{
    if (!imageSlider)
        return false;
    const x::Vector4_<float>& r = imageSlider->size;
    // left, top, right, bottom
    float rl = r.x + screenPos.x, rt = r.y + screenPos.y, rr = r.z + screenPos.x, rb = r.w + screenPos.y;
    float tl = 0, tt = 0, tr = 1, tb = 1;
    const float v = value, d = deadSpace;
    const float w = rr - rl, h = rb - rt;
    // A bar of no extent has nothing to fill (and its dead space no fraction).
    if ((!vertical && w == 0) || (vertical && h == 0))
        return false;
    if (!twoSide) {
        if (!vertical) {
            rl += d;
            rr = rl + (w - d) * v;
            tl = d / w;
            tr = tl + (1 - tl) * v;
        } else {
            rb -= d;
            rt = rb - (h - d) * v;
            tb = 1 - d / h;
            tt = tb * (1 - v);
        }
    } else {
        if (!vertical) {
            const float half = w * 0.5f, left = rl;
            if (v >= 0) {
                rl = left + half + d;
                tl = 0.5f + d / w;
                tr = tl + (1 - tl) * v;
            } else {
                rl = left + half - d;
                tl = 0.5f - d / w;
                tr = tl * (1 + v);
            }
            rr = rl + (half - d) * v;
        } else {
            const float half = h * 0.5f, top = rt;
            if (v >= 0) {
                rt = top + half - d;
                tt = 0.5f - d / h;
                tb = tt * (1 - v);
            } else {
                rt = top + half + d;
                tt = 0.5f + d / h;
                tb = tt + (tt - 1) * v;
            }
            rb = rt - (half - d) * v;
        }
        if (rl > rr)
            std::swap(rl, rr);
        if (rt > rb)
            std::swap(rt, rb);
        if (tl > tr)
            std::swap(tl, tr);
        if (tt > tb)
            std::swap(tt, tb);
    }
    screen = {rl, rt, rr, rb};
    unit = {tl, tt, tr, tb};
    return true;
}

void GfxProgress::RenderSelf(int32_t pass)
{
    GfxImage::RenderSelf(pass);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    x::Vector4_<float> screen, unit;
    if (pass != 0 || !renderer || !GetFill(screen, unit))
        return;
    const x::Vector4_<float>& region = imageSlider->texRgn;
    const float rw = region.z - region.x, rh = region.w - region.y;
    renderer->color = imageColor.GetValue();
    renderer->DrawQuad(screen.x, screen.y, screen.z, screen.w, region.x + unit.x * rw, region.y + unit.y * rh,
                       region.x + unit.z * rw, region.y + unit.w * rh, imageSlider->texture.GetPtr());
}

bool GfxProgress::HandleEvent(const Event& event)
{
    bool acted = false;
    if (event.code == kEventPlayAnimation) {
        imageColor.Play(event.id);
        acted = true;
    }
    return GfxImage::HandleEvent(event) || acted;
}

} // namespace ui
