/*
 * Keeps a colour as RGB and HSV side by side and converts it to and from text. RGB setters derive
 * HSV afterwards, while SetHsv stores its arguments and computes RGB. Where RGB has no hue, the
 * stored one survives, so the two forms hold more together than RGB alone.
 */
#include "ui/uiColorDialogModel.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xStr.h"
#include "script/xScriptLexer.h"

#include <algorithm>

namespace ui_ColorDialog {

ColorModel& ColorModel::SetHsv(float hue, float sat, float val)
{
    h = hue;
    s = sat;
    v = val;
    if (s == 0) {
        r = g = b = v;
        return *this;
    }
    float d = h * 360.0f;
    if (d == 360.0f)
        d = 0;
    // Degrees to sixths of the circle. Hue 0.25 is 90 degrees, hence 1.5: i is 1 and f 0.5, and
    // with s and v at 1 the result is (0.5, 1, 0).
    d = d * 0.016666668f;
    const int32_t i = int32_t(d);
    const float f = d - float(i);
    const float p = (1 - s) * v, q = (1 - s * f) * v, t = (1 - s * (1 - f)) * v;
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;   // a hue outside the circle leaves RGB as it was
    }
    return *this;
}

ColorModel::Hsv ColorModel::ToHsv() const
{
    const float mn = std::min({r, g, b}), mx = std::max({r, g, b});
    const float delta = mx - mn;
    // Black has neither hue nor saturation and a grey has no hue, so the stored h and s are kept
    // in both cases and only the value is new.
    if (mx == 0)
        return {h, s, 0};
    const float sat = delta / mx;
    if (sat == 0)
        return {h, s, mx};
    float hue;
    if (r == mx)
        hue = (g - b) / delta * 60;
    else if (g == mx)
        hue = (b - r) / delta * 60 + 120;
    else
        hue = (r - g) / delta * 60 + 240;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, which becomes 330.
    if (hue < 0)
        hue += 360;
    // Red computes as 0; only the red at the circle's far end (a stored hue of 1) stays
    // there, so red never takes on the hue it was dragged from.
    if (hue == 0 && h == 1.0f)
        return {h, sat, mx};
    return {hue * 0.0027777778f, sat, mx};
}

ColorModel& ColorModel::StoreHsv()
{
    const Hsv hsv = ToHsv();
    h = hsv.h;
    s = hsv.s;
    v = hsv.v;
    return *this;
}

ColorModel& ColorModel::SetRgb(float red, float green, float blue)
{
    r = red;
    g = green;
    b = blue;
    return StoreHsv();
}

ColorModel& ColorModel::SetRed(float x) { return SetRgb(x, g, b); }
ColorModel& ColorModel::SetGreen(float x) { return SetRgb(r, x, b); }
ColorModel& ColorModel::SetBlue(float x) { return SetRgb(r, g, x); }

float ColorModel::GetWhiteness() const { return std::min({r, g, b}); }

ColorModel& ColorModel::RemoveWhite()
{
    // Undoes the blend of SetWhiteness: (1, 0.5, 0.5) has m 0.5 and becomes (1, 0, 0). White is
    // handled apart, as 1 - m would divide by zero, and turns black.
    const float m = GetWhiteness();
    if (m > 0 && m < 1) {
        r = (r - m) / (1 - m);
        g = (g - m) / (1 - m);
        b = (b - m) / (1 - m);
        // Rounding may leave the smallest a hair above 0: it is exactly 0.
        if (b <= g && b <= r)
            b = 0;
        else if (g <= r)
            g = 0;
        else
            r = 0;
    } else if (m == 1) {
        r = g = b = 0;
    }
    return StoreHsv();
}

ColorModel& ColorModel::SetWhiteness(float w)
{
    // Makes w replace the old whiteness instead of adding to it.
    RemoveWhite();
    r += (1 - r) * w;
    g += (1 - g) * w;
    b += (1 - b) * w;
    return StoreHsv();
}

std::u16string AlphaText(float a) { return x::IntToStr(int32_t(a * 255)); }

std::u16string ColorText(float r, float g, float b, float a)
{
    // Two padded digits per component, truncated: (1, 0.5, 0) with alpha 1 gives FF7F00FF.
    return x::FormatString(u"%2.2X%2.2X%2.2X%2.2X", uint32_t(int32_t(r * 255)), uint32_t(int32_t(g * 255)),
                           uint32_t(int32_t(b * 255)), uint32_t(int32_t(a * 255)));
}

bool ParseColorText(const std::u16string& text, std::array<float, 4>& rgba)
{
    if (text.size() != 8)
        return false;
    std::array<int32_t, 4> pairs{};
    for (size_t i = 0; i < 4; ++i) {
        x::script::Lexer lexer;
        int32_t value = -1;
        try {
            lexer.SetText(u"0x" + text.substr(i * 2, 2));
            if (lexer.Next() && lexer.kind == x::script::tokenInt)
                value = lexer.intValue;
        } catch (const x::Exception&) {
            value = -1;
        }
        if (value < 0 || value > 255)
            return false;
        pairs[i] = value;
    }
    // Written only once all four pairs are valid, so a refused text leaves rgba untouched.
    for (size_t i = 0; i < 4; ++i)
        rgba[i] = float(pairs[i]) * 0.003921569f;
    return true;
}

} // namespace ui_ColorDialog
