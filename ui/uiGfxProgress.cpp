/*
 * Draws the share of a slider image that the value covers. GetFill moves the image's rectangle to
 * the screen, ComputeBarFill works out the filled rectangle and the matching texture fractions,
 * and RenderSelf maps the fractions into the image's region and draws one quad. Both rectangles
 * are cut by the same share, so the picture is uncovered rather than squeezed.
 */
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
        // Repeated on each update so that the image follows the control's size; an offset the
        // image had is replaced by 0.
        const V2 s = size.GetValue();
        imageSlider->size = {0, 0, s.x, s.y};
    }
}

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
            // From 0 to 100 with a dead space of 20 and a value of 0.5, the fill runs from 20 to
            // 60 and the texture from 0.2 to 0.6.
            l += d;
            r = l + (w - d) * v;
            s0 = BarRatio(d, w);
            s1 = s0 + (1 - s0) * v;
        } else {
            // The same numbers upright fill from 80 up to 40, with texture fractions 0.4 to 0.8.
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
        // From 0 to 100 with a dead space of 10 and a value of -0.5, the start is 40 and the end
        // 20, with fractions 0.4 and 0.2; the swaps below put both pairs in order.
        const float f = BarRatio(d, w);
        const float start = v >= 0 ? l + w / 2 + d : l + w / 2 - d;
        l = start;
        r = start + (w / 2 - d) * v;
        s0 = v >= 0 ? 0.5f + f : 0.5f - f;
        s1 = v >= 0 ? s0 + (1 - s0) * v : (1 + v) * (0.5f - f);
    } else {
        const float f = BarRatio(d, h);
        // Screen y grows downwards, so a positive value starts above the middle and goes up.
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

bool GfxProgress::GetFill(x::Vector4_<float>& screen, x::Vector4_<float>& unit)
{
    if (!imageSlider)
        return false;
    const x::Vector4_<float>& r = imageSlider->size;
    const x::Vector4_<float> slider{r.x + screenPos.x, r.y + screenPos.y, r.z + screenPos.x, r.w + screenPos.y};
    // A bar of no extent has nothing to fill.
    if ((!vertical && slider.z == slider.x) || (vertical && slider.w == slider.y))
        return false;
    const BarFill fill = ComputeBarFill(slider, value, deadSpace, vertical, twoSide);
    screen = fill.screen;
    unit = fill.unit;
    return true;
}

void GfxProgress::RenderSelf(int32_t pass)
{
    GfxImage::RenderSelf(pass);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    x::Vector4_<float> screen, unit;
    // GetFill is asked last; its success also means that imageSlider is set for the lines below.
    if (pass != 0 || !renderer || !GetFill(screen, unit))
        return;
    const x::Vector4_<float>& region = imageSlider->texRgn;
    const float rw = region.z - region.x, rh = region.w - region.y;
    renderer->color = imageColor.GetValue();
    // A fraction of 0.2 in a region from 0.5 to 1 becomes 0.5 + 0.2 * 0.5 = 0.6.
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
    // The base is called first in the expression, so it gets the event even after the animation
    // has started.
    return GfxImage::HandleEvent(event) || acted;
}

} // namespace ui
