/*
 * Draws a window as a row of copies of one picture, or as a plain rectangle when it has none.
 * UpdateSelf fits the picture to the window when stretching is on, and RenderSelf then takes the
 * animated colour and the screen position of the moment. SetImageFile starts over with a new
 * picture and turns stretching off.
 */
#include "ui/uiGfxImage.h"

#include "base/xPath.h"
#include "engine/devices/zoTexture.h"
#include "ui/2d/zoImageRenderer.h"

#include <algorithm>

namespace ui {

namespace {

// A layout's count is outside input: more copies than this cover no more of the screen
// than a frame can draw.
constexpr int32_t kMaxCopies = 4096;

} // namespace

void GfxImage::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxImage", &x::NewObject<GfxImage>);
    cls.AddPublicProperty(u"repeatCount", &GfxImage::repeatCount, u"количество повторений изображения");
    cls.AddPublicProperty(u"step", &GfxImage::step, u"смещение следующей копии изображения относительно предыдущей");
    cls.AddChildObject(u"color", &GfxImage::color, u"цвет изображения");
    cls.AddPublicProperty(u"stretchImage", &GfxImage::stretchImage,
                          u"если не 0, размер изображения будет всегда совпадать с размером окна");
    cls.AddChildHandle(u"image", &GfxImage::image, u"изображение");
}

GfxImage::GfxImage() { color.SetOffset({1, 1, 1, 1}); }

GfxImage::GfxImage(const GfxImage& other)
    : x::ImplementType<GfxImage, Window>(other), repeatCount(other.repeatCount), step(other.step), image(other.image),
      color(other.color), stretchImage(other.stretchImage)
{
}

void GfxImage::UpdateSelf(EventList& list)
{
    Window::UpdateSelf(list);
    if (image && stretchImage) {
        const V2 s = size.GetValue();
        image->size = {0, 0, s.x, s.y};
    }
}

void GfxImage::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    if (image) {
        const Colour c = color.GetValue();
        // With a count of 3, a step of (10, 0) and the window at x 100, copies land at 100, 110
        // and 120. A count of zero or less draws nothing, not even the rectangle.
        for (int32_t i = 0; i < std::min(repeatCount, kMaxCopies); ++i) {
            image->color = c;
            image->Draw({screenPos.x + float(i) * step.x, screenPos.y + float(i) * step.y});
        }
        return;
    }
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (!renderer)
        return;
    renderer->color = color.GetValue();
    renderer->DrawRect(GetRect().ToVector(), nullptr);
}

bool GfxImage::HandleEvent(const Event& event)
{
    const bool acted = Window::HandleEvent(event);
    if (event.code != kEventPlayAnimation)
        return acted;
    color.Play(event.id);
    // A play event counts as handled even when the base did not act on it.
    return true;
}

void GfxImage::SetImageFile(const std::u16string& fileName, const x::Vector4_<float>& rect)
{
    x::H<zo::Texture> texture;
    if (x::file::CheckDataName(fileName))
        zo::LoadTexture(texture, fileName, false, true);
    // A name that fails the check still yields a picture, built on an empty texture handle, so the
    // old picture is replaced either way.
    image = new zo::Image(rect, texture.GetPtr());
    color.SetOffset({1, 1, 1, 1});
    stretchImage = false;
}

} // namespace ui
