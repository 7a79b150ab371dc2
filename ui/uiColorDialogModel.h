#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ui_ColorDialog {

// One colour held both as RGB and as HSV. Where RGB leaves the hue or the saturation
// undefined (greys, black, and the reds whose hue comes out as 0) the last ones stay,
// so a bar can pass through grey without losing the hue.
struct ColorModel {
    struct Hsv {
        float h, s, v;
    };

    float r = 0, g = 0, b = 0;
    float h = 0, s = 0, v = 0;

    ColorModel& SetHsv(float hue, float sat, float val);
    Hsv ToHsv() const;
    ColorModel& SetRgb(float red, float green, float blue);
    ColorModel& SetRed(float x);
    ColorModel& SetGreen(float x);
    ColorModel& SetBlue(float x);
    ColorModel& SetHue(float x) { return SetHsv(x, s, v); }
    ColorModel& SetSat(float x) { return SetHsv(h, x, v); }
    ColorModel& SetVal(float x) { return SetHsv(h, s, x); }
    float GetWhiteness() const;
    ColorModel& RemoveWhite();
    ColorModel& SetWhiteness(float w);

private:
    ColorModel& StoreHsv();
};

// The text of an alpha from 0 to 255, and the eight hexadecimal digits of a colour.
std::u16string AlphaText(float a);
std::u16string ColorText(float r, float g, float b, float a);
// False for a text that is not eight characters or has a pair outside 0..255; each pair
// reads as the script's "0x" number would.
bool ParseColorText(const std::u16string& text, std::array<float, 4>& rgba);

} // namespace ui_ColorDialog
