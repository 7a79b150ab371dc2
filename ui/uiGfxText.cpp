/*
 * Draws one string in a font object, with a colour, scale, offset and alignment of its own. Draw
 * and DrawWithColor both end in DrawString, which lends its style to the font, draws, and puts the
 * font's former values back. GetTextPos gives an anchor that can be passed to a draw, and an
 * animation event plays on the colour and the scale together.
 */
#include "ui/uiGfxText.h"

#include "ui/2d/zoGlobalData.h"

namespace ui {

void GfxText::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxText", &x::NewObject<GfxText>);
    cls.AddPublicProperty(u"str", &GfxText::str, u"текст");
    cls.AddChildObject(u"color", &GfxText::color, u"цвет текста");
    cls.AddPublicProperty(u"onColor", &GfxText::onColor, u"-");
    cls.AddPublicProperty(u"normalColor", &GfxText::normalColor, u"-");
    cls.AddPublicProperty(u"disabledColor", &GfxText::disabledColor, u"-");
    cls.AddChildObject(u"scale", &GfxText::scale, u"масштаб символов текста");
    cls.AddPublicProperty(u"offset", &GfxText::offset, u"смещение текста");
    cls.AddPublicProperty(u"independentColorTags", &GfxText::independentColorTags, u"");
    cls.AddPublicProperty(u"align", &GfxText::align,
                          u"используемый тип выравнивания текста: 0 - по левому краю, 2 - по центру, 4 - по правому краю");
    cls.AddChildHandle(u"font", &GfxText::font, u"используемый шрифт");
}

GfxText::GfxText()
{
    color.SetOffset({1, 1, 1, 1});
    scale.SetOffset(1);
    // Without global data the font stays null; GetTextPos then answers the origin and DrawString
    // draws nothing.
    if (zo::GlobalData* data = zo::g_GlobalData.Get())
        font = data->consoleFont;
}

bool GfxText::HandleEvent(const Event& event)
{
    if (event.code != kEventPlayAnimation)
        return false;
    color.Play(event.id);
    scale.Play(event.id);
    return true;
}

GfxText::V2 GfxText::GetTextPos(const V2& box)
{
    if (!font)
        return {0, 0};
    // A box 30 high with a font height of 10 at scale 2 gives (30 - 20) * 0.5 = 5. Text taller
    // than the box gives a negative y and sticks out equally above and below.
    const float y = (box.y - font->GetHeight() * scale.GetValue()) * 0.5f;
    switch (align) {
    case kAlignLeft:
        return {0, y};
    case kAlignCentre:
        return {box.x * 0.5f, y};
    case kAlignRight:
        return {box.x, y};
    default:
        return offset;
    }
}

void GfxText::Draw(const V2& position) { DrawString(str.c_str(), position, color.GetValue()); }

void GfxText::DrawWithColor(const V2& position, const Colour& colour) { DrawString(str.c_str(), position, colour); }

void GfxText::DrawString(const char16_t* text, const V2& position, const Colour& colour)
{
    if (!font || !text || !*text)
        return;
    zo::Font& f = *font;
    const Colour savedColour = f.color;
    const int32_t savedAlign = f.GetAlign();
    const bool savedTags = f.independentColorTags;
    f.color = colour;
    f.SetAlign(int32_t(align));
    f.independentColorTags = independentColorTags;
    // The destructor puts the font's values back however the function is left, also when DrawText
    // throws, so this style does not leak into other text drawn with the same font.
    struct Restore {
        zo::Font& f;
        Colour colour;
        int32_t align;
        bool tags;
        ~Restore()
        {
            f.color = colour;
            f.SetAlign(align);
            f.independentColorTags = tags;
        }
    } restore{f, savedColour, savedAlign, savedTags};
    f.DrawText(position.x + offset.x, position.y + offset.y, text, scale.GetValue());
}

} // namespace ui
