#pragma once
#include "ui/uiGfxImage.h"

namespace ui {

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
