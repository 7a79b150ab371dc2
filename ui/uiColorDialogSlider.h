#pragma once
#include "engine/devices/zoTexture.h"
#include "ui/uiColorDialogGradient.h"
#include "ui/uiWindow.h"

#include <string>

namespace ui_ColorDialog {

// A track with a knob, dragged while the left button is held over it (wherever the press
// began) and until the button comes up; the value is clamped to the track.
class Slider : public ui::Window {
public:
    enum Mode : int32_t { kHorizontal = 0, kVertical = 1, kBoth = 2 };

    Slider(int32_t mode, const std::u16string& knobFile, const V2& knobSize, const V2& position, const V2& extent);

    void UpdateSelf(ui::EventList& list) override;
    void RenderSelf(int32_t pass) override;

    float GetValue() const { return mode == kHorizontal ? valueX : mode == kVertical ? valueY : 0.0f; }
    void SetValue(float value);

    int32_t mode = kHorizontal;
    float x = 0, y = 0, width = 0, height = 0;
    bool dragging = false;
    float valueX = 0, valueY = 0;
    x::H<zo::Texture> knob;
    float knobWidth = 0, knobHeight = 0;
};

// A slider drawn over its gradient texture, made at the track's size.
class SliderGradient : public Slider {
public:
    SliderGradient(GradientTexture* gradient, float left, float top, float w, float h);

    void RenderSelf(int32_t pass) override;
    // The texture takes the reference colour and is filled again.
    void Refill(const ColorModel& reference);

    x::H<GradientTexture> gradient;
};

class SliderWhiteness : public SliderGradient {
public:
    SliderWhiteness(float left, float top, float w, float h);
};

// The hue–value square: both directions, with the colour under the knob.
class SliderMainGradient : public Slider {
public:
    SliderMainGradient(float left, float top, float w, float h);

    void UpdateSelf(ui::EventList& list) override;
    void RenderSelf(int32_t pass) override;
    void SetFromColor(const ColorModel& colour);

    x::H<GradientMain> gradient;
    ColorModel color;
};

} // namespace ui_ColorDialog
