#pragma once
#include "ui/uiGfxImage.h"

namespace ui {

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

// A progress bar: the part of the bar image that the value covers, drawn over the
// picture window's background; from the start edge, or with `twoSide` from the centre
// to either side. It never holds the focus.
class GfxProgress : public x::ImplementType<GfxProgress, GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    GfxProgress();
    GfxProgress(const GfxProgress& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool CanTakeFocus() override { return false; }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool HandleEvent(const Event& event) override;
    virtual bool IsVertical() { return vertical; }

    // Clamped to [-1, 1]; the property writes the value as it stands.
    void SetValue(float v);

    // The filled part of the bar on the screen and its unit texture rectangle, before
    // the mapping into the image's region; false when nothing is to be drawn.
    bool GetFill(x::Vector4_<float>& screen, x::Vector4_<float>& unit);

    float value = 0;
    float deadSpace = 0;
    x::H<zo::Image> imageSlider;
    zo::AnimControl<Colour> imageColor;
    bool vertical = false;
    bool twoSide = false;
};

} // namespace ui
