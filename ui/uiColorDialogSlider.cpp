/*
 * Drags and draws the colour dialog's bars and its hue–value square. An update turns the mouse
 * position into fractions of the track from 0 to 1, and a render draws the gradient, if there is
 * one, with the knob over it. The fractions link the two: the update and the setters write them,
 * and each draw works out the knob's place from them.
 */
#include "ui/uiColorDialogSlider.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "ui/2d/zoImageRenderer.h"
#include "platform/input/pfKeyCodes.h"

#include <cmath>

namespace ui_ColorDialog {

namespace {

// A texture the device cannot make leaves the bar without a picture.
void MakeTexture(GradientTexture& texture, float w, float h)
{
    try {
        texture.Create(uint32_t(w), uint32_t(h), pf::D3DFMT_A8R8G8B8);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1colour dialog: " + e.GetText() + u"\n");
    }
}

void FillTexture(GradientTexture& texture)
{
    // A texture whose creation failed has no interface and is left unfilled.
    if (!texture.GetInterface())
        return;
    try {
        texture.Fill();
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1colour dialog: " + e.GetText() + u"\n");
    }
}

void DrawTrack(zo::BaseTexture* texture, float x, float y, float w, float h)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (!renderer || !texture)
        return;
    renderer->color = {1, 1, 1, 1};
    renderer->DrawQuad(x, y, x + w, y + h, 0, 0, 1, 1, texture);
}

const char16_t* const kKnobFile = u"engine\\img_MainGradientSlider.*";

} // namespace

Slider::Slider(int32_t mode, const std::u16string& knobFile, const V2& knobSize, const V2& position, const V2& extent)
    : mode(mode), x(position.x), y(position.y), width(extent.x), height(extent.y), knobWidth(knobSize.x),
      knobHeight(knobSize.y)
{
    // The window gets the same rectangle, but the hit test and the drawing below read the plain
    // floats, so both must change together.
    pos.SetOffset(position);
    size.SetOffset(extent);
    if (knobFile.empty())
        return;
    try {
        zo::LoadTexture(knob, knobFile, false, true);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1" + knobFile + u" : " + e.GetText() + u"\n");
        knob = nullptr;
    }
}

// Does nothing in kBoth mode, where one number cannot place the knob; SetFromColor writes both
// fractions itself.
void Slider::SetValue(float value)
{
    if (mode == kHorizontal)
        valueX = value;
    else if (mode == kVertical)
        valueY = value;
}

void Slider::UpdateSelf(ui::EventList&)
{
    zo::Mouse* mouse = zo::GetMouse();
    if (!mouse)
        return;
    const float mx = mouse->x, my = mouse->y;
    if (dragging && !zo::IsMouseButtonHeld(pf::kMouseLeft))
        dragging = false;
    const bool over = x <= mx && mx <= x + width && y <= my && my <= y + height;
    if (!dragging && over && zo::IsMouseButtonHeld(pf::kMouseLeft))
        dragging = true;
    if (!dragging)
        return;
    // Past an end the value stays at 0 or 1. With x 10 and width 200, a mouse at 60 gives 50 / 200
    // = 0.25 and one at 250 gives 1. The size tests keep an empty track from dividing by zero.
    valueX = mx > x + width ? 1 : mx < x ? 0 : width > 0 ? (mx - x) / width : 0;
    valueY = my > y + height ? 1 : my < y ? 0 : height > 0 ? (my - y) / height : 0;
}

void Slider::RenderSelf(int32_t)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (!renderer || !knob)
        return;
    float kx, ky;
    if (mode == kHorizontal) {
        kx = valueX * width + x - knobWidth / 2;
        ky = height / 2 + y - knobHeight / 2;
    } else if (mode == kVertical) {
        kx = width / 2 + x - knobWidth / 2;
        ky = valueY * height + y - knobHeight / 2;
    } else {
        kx = valueX * width + x - knobWidth / 2;
        ky = valueY * height + y - knobHeight / 2;
    }
    // Whole pixels only: a computed 59.6 is drawn at 59.
    kx = std::trunc(kx);
    ky = std::trunc(ky);
    renderer->DrawQuad(kx, ky, kx + knobWidth, ky + knobHeight, 0, 0, 1, 1, knob.GetPtr());
}

SliderGradient::SliderGradient(GradientTexture* texture, float left, float top, float w, float h)
    : Slider(kHorizontal, kKnobFile, {2, h}, {left, top}, {w, h}), gradient(texture)
{
    if (gradient)
        MakeTexture(*gradient, w, h);
}

void SliderGradient::RenderSelf(int32_t pass)
{
    DrawTrack(gradient.GetPtr(), x, y, width, height);
    Slider::RenderSelf(pass);
}

void SliderGradient::Refill(const ColorModel& reference)
{
    if (!gradient)
        return;
    gradient->reference = reference;
    FillTexture(*gradient);
}

SliderWhiteness::SliderWhiteness(float left, float top, float w, float h)
    : SliderGradient(new GradientWhiteness, left, top, w, h)
{
    // The base constructor laid out a horizontal bar, so the direction and the knob's shape are
    // turned here; the texture size is the same either way.
    mode = kVertical;
    knobWidth = w;
    knobHeight = 2;
}

SliderMainGradient::SliderMainGradient(float left, float top, float w, float h)
    : Slider(kBoth, kKnobFile, {2, 2}, {left, top}, {w, h}), gradient(new GradientMain)
{
    MakeTexture(*gradient, w, h);
}

void SliderMainGradient::UpdateSelf(ui::EventList& list)
{
    Slider::UpdateSelf(list);
    // Runs on each update, dragged or not, and passes full saturation. The top of the square is
    // the brightest: valueY 0.25 gives a value of 0.75.
    color.SetHsv(valueX, 1, 1 - valueY);
}

void SliderMainGradient::RenderSelf(int32_t pass)
{
    DrawTrack(gradient.GetPtr(), x, y, width, height);
    Slider::RenderSelf(pass);
}

void SliderMainGradient::SetFromColor(const ColorModel& colour)
{
    valueX = colour.h;
    valueY = 1 - colour.v;
    color = colour;
}

} // namespace ui_ColorDialog
