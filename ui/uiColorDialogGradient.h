/*
 * Defines the pictures behind the dialog's bars and square. GetTexel passes each texture
 * coordinate to ColorAt, where a kind varies one or two components and takes the others from the
 * reference colour or a constant.
 */
#pragma once
#include "engine/devices/zoProcTexture.h"
#include "ui/uiColorDialogModel.h"

namespace ui_ColorDialog {

// A bar's picture computed on the CPU from a reference colour its owner sets before
// every fill; the kinds differ only in the colour at a texture coordinate.
class GradientTexture : public zo::ProcTexture {
public:
    x::Color4_<float> GetTexel(const x::Vector2_<float>& coordinate, const x::Vector2_<float>& texelSize) override;
    virtual ColorModel ColorAt(float u, float v) const = 0;

    // A change shows only after the next fill, since texels are computed then.
    ColorModel reference;
};

class GradientMain : public GradientTexture {
public:
    // Hue runs across and value falls from 1 at v 0 to black at v 1; the reference is not used.
    ColorModel ColorAt(float u, float v) const override { return ColorModel{}.SetHsv(u, 1, 1 - v); }
};

class GradientRed : public GradientTexture {
public:
    ColorModel ColorAt(float u, float) const override { return ColorModel{}.SetRgb(u, reference.g, reference.b); }
};

class GradientGreen : public GradientTexture {
public:
    ColorModel ColorAt(float u, float) const override { return ColorModel{}.SetRgb(reference.r, u, reference.b); }
};

class GradientBlue : public GradientTexture {
public:
    ColorModel ColorAt(float u, float) const override { return ColorModel{}.SetRgb(reference.r, reference.g, u); }
};

class GradientHue : public GradientTexture {
public:
    // Full saturation and value keep the hue scale the same for any reference, even black or grey.
    ColorModel ColorAt(float u, float) const override { return ColorModel{}.SetHsv(u, 1, 1); }
};

class GradientSat : public GradientTexture {
public:
    // Hue and value stay the reference's, so a black reference gives a wholly black bar.
    ColorModel ColorAt(float u, float) const override { return ColorModel{}.SetHsv(reference.h, u, reference.v); }
};

class GradientVal : public GradientTexture {
public:
    ColorModel ColorAt(float u, float) const override { return ColorModel{}.SetHsv(reference.h, reference.s, u); }
};

class GradientWhiteness : public GradientTexture {
public:
    ColorModel ColorAt(float, float v) const override;
};

} // namespace ui_ColorDialog
