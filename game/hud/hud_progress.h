#pragma once
#include "game/hud/hud_element.h"

namespace g {

// Where a bar's filled part lies: the screen rectangle and the texture fractions of the
// slider image under it, before they are mapped into the image's region.
struct BarFill {
    x::Vector4_<float> screen;   // left, top, right, bottom
    x::Vector4_<float> unit;     // s0, t0, s1, t1 in 0..1 of the slider image
};

// The filled part of a slider image whose rectangle is `slider` (already on the screen)
// at value v with d units of dead space: one-sided from the left (or up from the
// bottom), or two-sided from the middle to either side. The value is taken as it is, so
// a value beyond 1 draws beyond the image.
BarFill ComputeBarFill(const x::Vector4_<float>& slider, float v, float d, bool vertical, bool twoSide);

// A HUD bar: the window's picture as its background, over it the part of the slider
// image that the value covers, revealed rather than stretched, outlined in white.
class GProgress : public x::ImplementType<GProgress, HudControl> {
public:
    static void DescribeClass(x::StdClass& cls);

    GProgress();

    ui::Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(ui::EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const ui::Event& event) override;
    // Clamped to -1..1; a layout's value is kept as it stands.
    void SetValue(float v) override;
    float GetValue() override { return value; }

    float value = 0;
    float deadSpace = 0;
    x::H<zo::Image> imageSlider;
    zo::AnimControl<Colour> imageColor;
    bool vertical = false;
    bool twoSide = false;
};

} // namespace g
