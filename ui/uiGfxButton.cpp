/*
 * Turns the base button's flags into a picture, a caption over its shadow and two sounds. An
 * update first lets Button change pressed and mouseOver, then compares them with their earlier
 * values to find the moment a press or a hover begins. Drawing takes its picture from
 * ChoosePicture, and that picture's offset carries the caption and the shadow along. Colour, and
 * size when stretching, are written into the image just before it is drawn, so an image shared by
 * several buttons holds the look of the one drawn last.
 */
#include "ui/uiGfxButton.h"

#include "ui/2d/zoImageRenderer.h"
#include "ui/uiControlSound.h"

namespace ui {

void GfxButton::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxButton", &x::NewObject<GfxButton>);
    cls.AddChildObject(u"text", &GfxButton::text, u"текст");
    cls.AddChildObject(u"textShadow", &GfxButton::textShadow, u"тень от текста");
    cls.AddChildObject(u"color", &GfxButton::color, u"цвет текста");
    cls.AddPublicProperty(u"stretchImages", &GfxButton::stretchImages,
                          u"если не 0, то все изображения будут растягиваться на всю поверхность кнопки");
    cls.AddChildHandle(u"image", &GfxButton::image, u"изображение кнопки в обычном режиме");
    cls.AddChildHandle(u"onImage", &GfxButton::onImage, u"изображение нажатой кнопки");
    cls.AddChildHandle(u"focusImage", &GfxButton::focusImage,
                       u"изображение кнопки, имеющей фокус ввода; если NULL, то используется 'mouseInImage'");
    cls.AddChildHandle(u"mouseInImage", &GfxButton::mouseInImage, u"изображение кнопки при наведеной на нее мыши");
    // Bound through the accessors, not the field, so that a name set by property also reaches the
    // sound handle.
    cls.AddProtectedProperty(u"soundName", &GfxButton::GetSoundName, &GfxButton::SetSoundName,
                             u"название звукового файла, проигрываемого при нажатии на кнопку");
    cls.AddProtectedProperty(u"mouseSoundName", &GfxButton::GetMouseSoundName, &GfxButton::SetMouseSoundName,
                             u"название звукового файла, проигрываемого при наведении мыши на кнопку");
}

GfxButton::GfxButton() { color.SetOffset({1, 1, 1, 1}); }

GfxButton::GfxButton(const GfxButton& other)
    : x::ImplementType<GfxButton, Button>(other), text(other.text), textShadow(other.textShadow), image(other.image),
      onImage(other.onImage), focusImage(other.focusImage), mouseInImage(other.mouseInImage), color(other.color),
      sound(other.sound), mouseSound(other.mouseSound), stretchImages(other.stretchImages),
      soundName(other.soundName), mouseSoundName(other.mouseSoundName), wasMouseOver(other.wasMouseOver)
{
}

GfxButton& GfxButton::operator=(const GfxButton& other)
{
    // Handles are copied below, so both buttons then show the same image objects and play the same
    // sound buffers. The window values are written straight to the fields and no setter runs.
    // wasMouseOver is left alone because it tracks the mouse over this button.
    if (this == &other)
        return *this;
    drawFocusFrame = other.drawFocusFrame;
    drawFrame = other.drawFrame;
    parentRelative = other.parentRelative;
    pos = other.pos;
    size = other.size;
    visible = other.visible;
    enabled = other.enabled;
    clipChildren = other.clipChildren;
    canRecieveFocus = other.canRecieveFocus;
    text = other.text;
    textShadow = other.textShadow;
    image = other.image;
    onImage = other.onImage;
    focusImage = other.focusImage;
    mouseInImage = other.mouseInImage;
    color = other.color;
    sound = other.sound;
    mouseSound = other.mouseSound;
    stretchImages = other.stretchImages;
    soundName = other.soundName;
    mouseSoundName = other.mouseSoundName;
    return *this;
}

void GfxButton::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

void GfxButton::SetMouseSoundName(const std::u16string& value) { SetControlSound(mouseSound, mouseSoundName, value); }

void GfxButton::UpdateScreenPositions()
{
    Button::UpdateScreenPositions();
    text.offset = text.GetTextPos(size.GetValue());
}

void GfxButton::UpdateSelf(EventList& list)
{
    // Must be read before the base update, which may change pressed; afterwards the start of a
    // press could not be told from a button held down.
    const bool before = pressed;
    Button::UpdateSelf(list);
    const V2 s = size.GetValue();
    text.offset = text.GetTextPos(s);
    textShadow.offset = textShadow.GetTextPos(s);
    if (!before && pressed && enabled && visible.GetValue() != 0)
        RestartSound(sound.GetPtr());
    if (mouseOver && mouseOver != wasMouseOver && enabled && IsVisible())
        RestartSound(mouseSound.GetPtr());
    // Stored even while the button is disabled or hidden. If it becomes enabled with the mouse
    // already resting on it, there is no hover sound until the mouse leaves and returns.
    wasMouseOver = mouseOver;
}

zo::Image* GfxButton::ChoosePicture()
{
    // The pressed picture comes first, ahead of the disabled test; a disabled or hidden button
    // otherwise gets the plain image.
    if (onImage && pressed)
        return onImage.GetPtr();
    if (!enabled || !IsVisible())
        return image.GetPtr();
    // In this mode the focus picks the picture and mouseOver is not consulted. Without a
    // focusImage the hover picture stands in, then the plain one.
    if (mouseFocus) {
        if (FocusWindow != this)
            return image.GetPtr();
        if (focusImage)
            return focusImage.GetPtr();
        return mouseInImage ? mouseInImage.GetPtr() : image.GetPtr();
    }
    if (mouseInImage && mouseOver)
        return mouseInImage.GetPtr();
    return image.GetPtr();
}

void GfxButton::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    const bool live = enabled && IsVisible();
    const bool focused = FocusWindow == this;
    // Follows the picture's offset: with screenPos (100, 50) and an offset of (2, 3) the texts are
    // drawn from (102, 53).
    V2 anchor = screenPos;
    if (zo::GetImageRenderer()) {
        const V2 s = size.GetValue();
        zo::Image* picture = ChoosePicture();
        if (picture) {
            if (stretchImages)
                picture->size = {0, 0, s.x, s.y};
            anchor += picture->offset;
            picture->color = live ? color.GetValue() : text.disabledColor;
            picture->Draw(screenPos);
        }
        // Without mouseFocus the focus picture is an overlay on top of the state picture. With
        // mouseFocus ChoosePicture has already selected it, and it would be drawn twice.
        if (focusImage && focused && !mouseFocus) {
            if (stretchImages)
                focusImage->size = {0, 0, s.x, s.y};
            focusImage->color = color.GetValue();
            focusImage->Draw(picture ? screenPos + picture->offset : screenPos);
        }
    }
    textShadow.Draw(anchor);
    // The animated colour is kept only for a live, focused button that is not pressed; pressed
    // wins over disabled, and disabled over unfocused.
    Colour colour = text.color.GetValue();
    if (pressed)
        colour = text.onColor;
    else if (!live)
        colour = text.disabledColor;
    else if (!focused)
        colour = text.normalColor;
    text.DrawWithColor(anchor, colour);
}

bool GfxButton::HandleEvent(const Event& event)
{
    bool acted = Button::HandleEvent(event);
    // The call stands before the || so that the text gets the event even when the base has already
    // acted on it.
    acted = text.HandleEvent(event) || acted;
    acted = textShadow.HandleEvent(event) || acted;
    if (event.code != kEventPlayAnimation)
        return acted;
    color.Play(event.id);
    return true;
}

} // namespace ui
