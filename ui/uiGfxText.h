#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/anim/zoAnimControl.h"
#include "ui/2d/zoFont.h"
#include "ui/uiEvent.h"

#include <cstdint>
#include <string>

namespace ui {

enum TextAlign : uint32_t { kAlignLeft = 0, kAlignCentre = 2, kAlignRight = 4 };

// The text style the skinned controls embed by value: the string, its colours, scale,
// offset, alignment and font. The font's own colour, alignment and tag mode are borrowed
// for the time of a draw only.
class GfxText : public x::ImplementType<GfxText> {
public:
    using V2 = x::Vector2_<float>;
    using Colour = x::Color4_<float>;

    static void DescribeClass(x::StdClass& cls);

    GfxText();

    // Code 10 plays animation `id` of the colour and the scale.
    virtual bool HandleEvent(const Event& event);

    // The anchor of the text in a box: centred vertically on one line, x by the
    // alignment; another alignment keeps the offset as it stands.
    V2 GetTextPos(const V2& box);
    void Draw(const V2& position);
    void DrawWithColor(const V2& position, const Colour& colour);
    void DrawString(const char16_t* text, const V2& position, const Colour& colour);

    std::u16string str;
    zo::AnimControl<Colour> color;
    Colour onColor{1, 1, 1, 1};
    Colour normalColor{1, 1, 1, 1};
    Colour disabledColor{1, 1, 1, 1};
    zo::AnimControl<float> scale;
    V2 offset{0, 0};
    bool independentColorTags = false;
    uint32_t align = kAlignLeft;
    x::H<zo::Font> font;
};

} // namespace ui
