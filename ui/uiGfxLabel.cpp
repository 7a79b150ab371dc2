/*
 * Draws one text over the picture window's own background, which starts out fully transparent. The
 * text's offset is derived from the window size and the text's settings, so PlaceText runs again
 * after whatever may change one of them. Writing to the text member directly skips that until the
 * next update.
 */
#include "ui/uiGfxLabel.h"

#include "ui/uiClip.h"

namespace ui {

void GfxLabel::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxLabel", &x::NewObject<GfxLabel>);
    cls.AddChildObject(u"text", &GfxLabel::text, u"текст, отображаемый на экране");
    cls.AddPublicProperty(u"clipContent", &GfxLabel::clipContent, u"");
}

GfxLabel::GfxLabel()
{
    text.color.SetOffset({0.8f, 0.5f, 0.5f, 1});
    color.SetOffset({0, 0, 0, 0});
}

GfxLabel::GfxLabel(const GfxLabel& other)
    : x::ImplementType<GfxLabel, GfxImage>(other), text(other.text), clipContent(other.clipContent)
{
}

void GfxLabel::UpdateSelf(EventList& list)
{
    GfxImage::UpdateSelf(list);
    PlaceText();
}

void GfxLabel::UpdateScreenPositions()
{
    GfxImage::UpdateScreenPositions();
    PlaceText();
}

void GfxLabel::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    ViewportClip clip;
    // Pushed ahead of both draws, so background and text are cut to the same rectangle.
    if (clipContent)
        clip.Push(GetRect());
    GfxImage::RenderSelf(0);
    text.Draw(screenPos);
}

bool GfxLabel::HandleEvent(const Event& event)
{
    const bool acted = GfxImage::HandleEvent(event);
    // The text is asked first; the other way round, the or would skip it whenever the base had
    // acted.
    return text.HandleEvent(event) || acted;
}

void GfxLabel::SetText(const std::u16string& value)
{
    text.str = value;
    PlaceText();
}

void GfxLabel::SetTextScale(float value)
{
    text.scale.SetOffset(value);
    PlaceText();
}

void GfxLabel::SetTextAlign(uint32_t value)
{
    text.align = value;
    PlaceText();
}

} // namespace ui
