#pragma once
#include "ui/uiColorDialogFields.h"
#include "ui/uiColorDialogSlider.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxRect.h"

#include <string>

namespace ui_ColorDialog {

// The colour editor: a hue–value square with blackness, hue and whiteness bars, six
// component bars with number fields, a comparer, alpha and hexadecimal fields and Ok,
// Cancel and Reset. Every frame it merges what the user did into the current colour;
// the Ok and Cancel clicks stay in the event list for its owner.
class Dlg : public ui::GfxRect {
public:
    Dlg(const V2& position, const V2& extent);

    void UpdateSelf(ui::EventList& list) override;
    void SetColor(const x::Vector4_<float>& colour);
    x::Vector4_<float> GetColor() const { return {currentColor.r, currentColor.g, currentColor.b, alpha}; }

    x::H<ui::GfxButton> okButton;
    x::H<ui::GfxButton> cancelButton;
    ColorModel initialColor;
    ColorModel currentColor;
    float initialAlpha = 0;
    float alpha = 1.0f;
    x::H<SliderMainGradient> mainSquare;
    x::H<Slider> blacknessBar;
    x::H<Slider> hueBar;
    x::H<SliderWhiteness> whitenessBar;
    x::H<SliderGradient> redBar, greenBar, blueBar, hueGradientBar, satBar, valBar;
    x::H<ColorComparer> comparer;
    x::H<Edit> redField, greenField, blueField, hueField, valField, satField;
    x::H<AlphaEdit> alphaField;
    x::H<ColorInput> hexField;
    x::H<ui::GfxButton> resetButton;

private:
    void AddLabel(const V2& at, const std::u16string& text, uint32_t align);
    x::H<ui::GfxButton> AddButton(const V2& at, const std::u16string& text);
    void HandleButtons(ui::EventList& list);
    void ApplyDrag(ColorModel& work);
    void ApplyFields(ColorModel& work);

    V2 origin_;
};

} // namespace ui_ColorDialog
