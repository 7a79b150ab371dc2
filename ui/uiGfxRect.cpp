/*
 * Fills the window's area with a single colour that can be animated. Drawing happens in pass 0
 * alone, with the colour read afresh each time. An animation event goes to the base window first,
 * then starts the colour animation with the event's id and counts as handled whatever the base
 * returned.
 */
#include "ui/uiGfxRect.h"

#include "ui/2d/zoImageRenderer.h"
#include "ui/uiControlSound.h"

namespace ui {

void GfxRect::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxRect", &x::NewObject<GfxRect>);
    cls.AddChildObject(u"color", &GfxRect::color, u"цвет фона");
    cls.AddProtectedProperty(u"soundName", &GfxRect::GetSoundName, &GfxRect::SetSoundName,
                             u"имя звукового файла, проигрываемого при нажатии на область окна");
}

GfxRect::GfxRect() { color.SetOffset({1, 1, 1, 1}); }

GfxRect::GfxRect(const GfxRect& other)
    : x::ImplementType<GfxRect, Window>(other), color(other.color), sound(other.sound), soundName(other.soundName)
{
}

void GfxRect::RenderSelf(int32_t pass)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (pass != 0 || !renderer)
        return;
    renderer->color = color.GetValue();
    const V2 s = size.GetValue();
    // The rectangle is given by its edges, so the size is added to the position.
    renderer->DrawRect({screenPos.x, screenPos.y, screenPos.x + s.x, screenPos.y + s.y}, nullptr);
}

bool GfxRect::HandleEvent(const Event& event)
{
    const bool acted = Window::HandleEvent(event);
    if (event.code != kEventPlayAnimation)
        return acted;
    color.Play(event.id);
    return true;
}

void GfxRect::SetSoundName(const std::u16string& name) { SetControlSound(sound, soundName, name); }

} // namespace ui
