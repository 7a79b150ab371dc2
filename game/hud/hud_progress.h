#pragma once
#include "game/hud/hud_element.h"

namespace g {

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
