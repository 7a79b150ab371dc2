/*
 * Draws a button in its region's own coordinates: the renderer takes the region's transform, and
 * picture, shadow and caption are then drawn at the origin. Events go to the base, the caption and
 * the shadow in turn, and an animation event also starts the picture's colour.
 */
#include "ui/uiGfxRgnButton.h"

#include "base/xScopeExit.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiControlSound.h"

namespace ui {

void GfxRgnButton::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxRgnButton", &x::NewObject<GfxRgnButton>);
    cls.AddChildObject(u"text", &GfxRgnButton::text, u"текст");
    cls.AddChildObject(u"textShadow", &GfxRgnButton::textShadow, u"тень от текста");
    cls.AddChildObject(u"color", &GfxRgnButton::color, u"цвет текста");
    cls.AddChildHandle(u"image", &GfxRgnButton::image, u"изображение кнопки");
    cls.AddChildHandle(u"focusImage", &GfxRgnButton::focusImage, u"изображение кнопки в фокусе ввода");
    cls.AddProtectedProperty(u"soundName", &GfxRgnButton::GetSoundName, &GfxRgnButton::SetSoundName,
                             u"имя звукового файла, проигрываемого при нажатии на кнопку");
}

GfxRgnButton::GfxRgnButton() { color.SetOffset({1, 1, 1, 1}); }

void GfxRgnButton::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

void GfxRgnButton::UpdateSelf(EventList& list)
{
    // Read before the base update, which can change it; the sound depends on both states.
    const bool before = pressed;
    RgnButton::UpdateSelf(list);
    PlayPressSound(sound.GetPtr(), *this, before, pressed);
}

void GfxRgnButton::RenderSelf(int32_t pass)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (pass != 0 || !renderer)
        return;
    renderer->matrix = regionTransform;
    renderer->useMatrix = true;
    // Switches the matrix off however the function ends, or later drawing would be transformed
    // too.
    x::ScopeExit plain([renderer] { renderer->useMatrix = false; });
    zo::Image* picture = mouseOver && focusImage ? focusImage.GetPtr() : image.GetPtr();
    if (picture) {
        // The colour is written into the image just before drawing, so buttons sharing an image
        // can each use their own.
        picture->color = color.GetValue();
        picture->Draw({0, 0});
    }
    textShadow.Draw({0, 0});
    Colour colour = text.color.GetValue();
    // A running animation overrides the state colours. Otherwise pressed comes before disabled,
    // and an enabled button with the focus keeps the text's own colour.
    if (text.color.GetCurrentAnim() == 0) {
        if (pressed)
            colour = text.onColor;
        else if (!enabled || !IsVisible())
            colour = text.disabledColor;
        else if (FocusWindow != this)
            colour = text.normalColor;
    }
    text.DrawWithColor({0, 0}, colour);
}

bool GfxRgnButton::HandleEvent(const Event& event)
{
    bool acted = RgnButton::HandleEvent(event);
    // The call stands before the "or", so the caption gets the event even when the base has acted.
    acted = text.HandleEvent(event) || acted;
    acted = textShadow.HandleEvent(event) || acted;
    if (event.code != kEventPlayAnimation)
        return acted;
    color.Play(event.id);
    return true;
}

} // namespace ui
