#pragma once
#include "ui/2d/zoImage.h"
#include "ui/uiSlider.h"

namespace ui {

// The skinned slider: a background, stretched over the slider or filled with its colour,
// and a thumb picture centred on the thumb position.
class GfxSlider : public x::ImplementType<GfxSlider, Slider> {
public:
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxSlider();
    GfxSlider(const GfxSlider& other);

    Window* Clone() const override { return MakeClone(*this); }
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    x::H<zo::Image> image;
    x::H<zo::Image> imageBg;
    zo::AnimControl<Colour> imageColor;
    zo::AnimControl<Colour> imageBgColor;
    bool stretchBgImage = false;
};

// A skinned slider with a ruler: two thin lines along the track and a tick every four
// units up to the thumb, plus the end tick. Disabled or hidden, it draws nothing at all.
class GfxCustomSlider : public x::ImplementType<GfxCustomSlider, GfxSlider> {
public:
    // Ticks on a longer track would be closer than a pixel of any screen.
    static constexpr int32_t kMaxIntervals = 2048;

    static void DescribeClass(x::StdClass& cls);

    GfxCustomSlider();
    GfxCustomSlider(const GfxCustomSlider& other);

    Window* Clone() const override { return MakeClone(*this); }
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;

    // The tick intervals of a track of the length.
    static int32_t Intervals(float length);

    zo::AnimControl<Colour> lineColor;
};

} // namespace ui
