#pragma once
#include "ui/2d/zoImage.h"
#include "ui/uiWindow.h"

#include <string>

namespace ui {

// A window that draws a picture, repeated when asked, or without one a rectangle of its
// colour. The base of most skinned controls.
class GfxImage : public x::ImplementType<GfxImage, Window> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxImage();
    GfxImage(const GfxImage& other);

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    // A new picture of the whole texture of the file over the rectangle, in white.
    void SetImageFile(const std::u16string& fileName, const x::Vector4_<float>& rect);

    int32_t repeatCount = 1;
    V2 step{0, 0};
    x::H<zo::Image> image;
    zo::AnimControl<Colour> color;
    bool stretchImage = false;
};

} // namespace ui
