/*
 * Computes gradient texels by asking the derived class for a colour and using its RGB with full
 * opacity.
 */
#include "ui/uiColorDialogGradient.h"

namespace ui_ColorDialog {

x::Color4_<float> GradientTexture::GetTexel(const x::Vector2_<float>& coordinate, const x::Vector2_<float>&)
{
    const ColorModel c = ColorAt(coordinate.x, coordinate.y);
    return {c.r, c.g, c.b, 1};
}

ColorModel GradientWhiteness::ColorAt(float, float v) const
{
    ColorModel c;
    // Blends towards white: 0.2 at v 0.5 gives 0.6.
    c.r = reference.r + (1 - reference.r) * v;
    c.g = reference.g + (1 - reference.g) * v;
    c.b = reference.b + (1 - reference.b) * v;
    return c;
}

} // namespace ui_ColorDialog
