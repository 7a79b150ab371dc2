/*
 * Draws a slider from pictures or plain colour and, in the derived class, adds a ruler around the
 * track. Position and range come from the base Slider through thumbPos, moveRect and dataRect; the
 * code here reads them and draws in pass 0. The ruler slider draws its lines first and then calls
 * the skinned drawing, so the thumb ends up over the ticks. Play-animation events start the thumb
 * colour and, for the ruler, the line colour with the same id.
 */
#include "ui/uiGfxSlider.h"

#include "ui/2d/zoImageRenderer.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {


// No texture is passed, so the rectangle comes out in whatever colour the renderer holds; the
// caller sets it beforehand.
void Fill(zo::ImageRenderer& renderer, float left, float top, float right, float bottom)
{
    renderer.DrawRect({left, top, right, bottom}, nullptr);
}

} // namespace

// --- the skinned slider ----------------------------------------------------------------------

void GfxSlider::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxSlider", &x::NewObject<GfxSlider>);
    cls.AddChildHandle(u"image", &GfxSlider::image, u"изображение ползунка слайдера");
    cls.AddChildHandle(u"imageBg", &GfxSlider::imageBg, u"изображение фона слайдера");
    cls.AddChildObject(u"imageColor", &GfxSlider::imageColor, u"цвет изображения ползунка");
    cls.AddChildObject(u"imageBgColor", &GfxSlider::imageBgColor, u"цвет изоображения фона");
    cls.AddPublicProperty(u"stretchBgImage", &GfxSlider::stretchBgImage,
                          u"если не 0, то изображение 'imageBg' будет растянуто на размер окна слайдера");
}

// Opaque white to begin with. Without a background picture, the slider's rectangle is therefore
// filled white until another colour is set.
GfxSlider::GfxSlider()
{
    imageColor.SetOffset({1, 1, 1, 1});
    imageBgColor.SetOffset({1, 1, 1, 1});
}

GfxSlider::GfxSlider(const GfxSlider& other)
    : x::ImplementType<GfxSlider, Slider>(other), image(other.image), imageBg(other.imageBg),
      imageColor(other.imageColor), imageBgColor(other.imageBgColor), stretchBgImage(other.stretchBgImage)
{
}

void GfxSlider::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    if (imageBg) {
        if (stretchBgImage) {
            const V2 s = size.GetValue();
            // The stretched size is written into the picture itself on each draw, so it follows a
            // slider that is resized.
            imageBg->size = {0, 0, s.x, s.y};
        }
        imageBg->color = imageBgColor.GetValue();
        imageBg->Draw(screenPos);
    } else if (zo::ImageRenderer* renderer = zo::GetImageRenderer()) {
        renderer->color = imageBgColor.GetValue();
        renderer->DrawRect(GetScreenRect().ToVector(), nullptr);
    }
    if (!image)
        return;
    // thumbPos is the centre of the thumb while Draw takes its corner. With the slider at 100,
    // thumbPos 50 and a picture 16 wide, the thumb is drawn at 100 + 50 - 8 = 142.
    const x::Vector4_<float>& r = image->size;
    const V2 half{(r.z - r.x) * 0.5f, (r.w - r.y) * 0.5f};
    image->color = imageColor.GetValue();
    image->Draw({screenPos.x + thumbPos.x - half.x, screenPos.y + thumbPos.y - half.y});
}

bool GfxSlider::HandleEvent(const Event& event)
{
    bool acted = false;
    if (event.code == kEventPlayAnimation) {
        imageColor.Play(event.id);
        acted = true;
    }
    // The base call stands first so that an animation handled above does not keep the event from
    // it.
    return Slider::HandleEvent(event) || acted;
}

// --- the slider with a ruler -----------------------------------------------------------------

void GfxCustomSlider::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomSlider", &x::NewObject<GfxCustomSlider>);
    cls.AddChildObject(u"lineColor", &GfxCustomSlider::lineColor, u"");
}

GfxCustomSlider::GfxCustomSlider() { lineColor.SetOffset({0.9f, 0.9f, 0.9f, 0.3f}); }

GfxCustomSlider::GfxCustomSlider(const GfxCustomSlider& other)
    : x::ImplementType<GfxCustomSlider, GfxSlider>(other), lineColor(other.lineColor)
{
}

// One interval for four units, at least one, so the divisions in RenderSelf have no zero divisor.
// A length of 100 gives 25, 10 rounds from 2.5 to 3, and 2 gives 1. The limit is compared as a
// float, before the cast, because a huge length would not fit an int32_t.
int32_t GfxCustomSlider::Intervals(float length)
{
    const float n = std::round(std::max(1.0f, length * 0.25f));
    return n < float(kMaxIntervals) ? int32_t(n) : kMaxIntervals;
}

void GfxCustomSlider::RenderSelf(int32_t pass)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    // Returning here skips the base drawing too, so background and thumb vanish with the ruler.
    // The thumb picture is required because its size sets the ruler's outline.
    if (pass != 0 || !renderer || !image || !enabled || !IsVisible())
        return;
    // With no range in either direction there is nothing to slide, and nothing is drawn.
    if (!(dataRect.right - dataRect.left > x::kNearZero) && !(dataRect.bottom - dataRect.top > x::kNearZero))
        return;
    const Colour saved = renderer->color;
    renderer->color = lineColor.GetValue();
    const x::Vector4_<float>& thumb = image->size;
    // moveRect bounds the thumb's centre, so half a thumb is added on each side to reach its outer
    // edges. With moveRect from 8 to 108, the slider at 200 and a thumb 16 wide, the ruler runs
    // from 200 to 316.
    const float left = moveRect.left + screenPos.x - thumb.z * 0.5f;
    const float right = moveRect.right + screenPos.x + thumb.z * 0.5f;
    const float top = moveRect.top + screenPos.y - thumb.w * 0.5f;
    const float bottom = moveRect.bottom + screenPos.y + thumb.w * 0.5f;
    if (moveRect.right - moveRect.left > x::kNearZero) {
        // Intervals are counted on the centre's travel but spread over the wider outline: 100
        // units give 25 intervals across 116, so ticks stand 4.64 apart.
        const int32_t n = Intervals(moveRect.right - moveRect.left);
        Fill(*renderer, left, top + 1, right, top + 2);
        Fill(*renderer, left, bottom - 2, right, bottom - 1);
        for (int32_t i = 0; i <= n; ++i) {
            const float x = left + float(i) * (right - left) / float(n);
            // Ticks stop at the thumb and so show the value; the last one is drawn regardless, to
            // close the ruler.
            if (x <= screenPos.x + thumbPos.x || i == n)
                Fill(*renderer, x, top + 2, x + 1, bottom - 2);
        }
    }
    // The same ruler turned on its side. A slider that moves both ways gets both sets of lines.
    if (moveRect.bottom - moveRect.top > x::kNearZero) {
        const int32_t n = Intervals(moveRect.bottom - moveRect.top);
        Fill(*renderer, left + 1, top, left + 2, bottom);
        Fill(*renderer, right - 2, top, right - 1, bottom);
        for (int32_t i = 0; i <= n; ++i) {
            const float y = top + float(i) * (bottom - top) / float(n);
            if (y <= screenPos.y + thumbPos.y || i == n)
                Fill(*renderer, left + 1, y, right - 1, y + 1);
        }
    }
    renderer->color = saved;
    GfxSlider::RenderSelf(0);
}

bool GfxCustomSlider::HandleEvent(const Event& event)
{
    // The base runs first and starts the thumb colour; the lines then play the same animation id.
    const bool acted = GfxSlider::HandleEvent(event);
    if (event.code != kEventPlayAnimation)
        return acted;
    lineColor.Play(event.id);
    return true;
}

} // namespace ui
