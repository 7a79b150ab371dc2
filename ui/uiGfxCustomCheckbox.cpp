/*
 * Runs a check box that can mirror a boolean script variable and chooses its picture and caption
 * by the pressed state. An update copies the variable into pressed, lets the button act and copies
 * the result back. The colour function at the top serves other option controls as well, which is
 * why the on state is an argument.
 */
#include "ui/uiGfxCustomCheckbox.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiControlSound.h"

namespace ui {

x::Color4_<float> OptionCaptionColour(GfxText& text, Window& control, bool onState)
{
    if (text.color.GetCurrentAnim() != 0)
        return text.color.GetValue();
    // Beats disabled and focused. The check box passes false, since its picture and caption
    // already tell the state.
    if (onState)
        return text.onColor;
    if (!control.enabled || !control.IsVisible())
        return text.disabledColor;
    if (FocusWindow == &control)
        return text.color.GetValue();
    return text.normalColor;
}

void GfxCustomCheckbox::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomCheckbox", &x::NewObject<GfxCustomCheckbox>);
    cls.AddChildObject(u"text", &GfxCustomCheckbox::text, u"");
    cls.AddPublicProperty(u"strOn", &GfxCustomCheckbox::strOn, u"");
    cls.AddPublicProperty(u"strOff", &GfxCustomCheckbox::strOff, u"");
    cls.AddChildObject(u"imageColor", &GfxCustomCheckbox::imageColor, u"");
    cls.AddChildHandle(u"imageOn", &GfxCustomCheckbox::imageOn, u"");
    cls.AddChildHandle(u"imageOff", &GfxCustomCheckbox::imageOff, u"");
    cls.AddProtectedProperty(u"soundName", &GfxCustomCheckbox::GetSoundName, &GfxCustomCheckbox::SetSoundName, u"");
}

GfxCustomCheckbox::GfxCustomCheckbox()
{
    type = kButtonCheckBox;
    imageColor.SetOffset({1, 1, 1, 1});
}

// Written out member by member: a member added to the class must be added here, or copies get its
// default value.
GfxCustomCheckbox::GfxCustomCheckbox(const GfxCustomCheckbox& other)
    : x::ImplementType<GfxCustomCheckbox, Button>(other), text(other.text), strOn(other.strOn), strOff(other.strOff),
      imageOn(other.imageOn), imageOff(other.imageOff), imageColor(other.imageColor), variable(other.variable),
      sound(other.sound), soundName(other.soundName)
{
}

void GfxCustomCheckbox::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

void GfxCustomCheckbox::UpdateSelf(EventList& list)
{
    // Null when nothing is bound or the variable is not boolean; pressed then belongs to the
    // button alone.
    auto* flag = dynamic_cast<x::script::BoolVar*>(variable.GetPtr());
    if (flag)
        pressed = flag->Get();
    // Taken after the variable is read: if a script set it to true, before and pressed are both
    // true and no sound plays.
    const bool before = pressed;
    Button::UpdateSelf(list);
    if (pressed != before)
        PlayControlSound(sound.GetPtr());
    if (flag)
        flag->Set(pressed);
}

void GfxCustomCheckbox::HandleKeys(EventList& list)
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        // One toggle at most: Left and Right in the same frame would otherwise cancel out.
        if (keyboard->GetKey(pf::kKeyLeft).WasPressed(true))
            pressed = !pressed;
        else if (keyboard->GetKey(pf::kKeyRight).WasPressed(true))
            pressed = !pressed;
    }
    Button::HandleKeys(list);
}

void GfxCustomCheckbox::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    const Colour colour = OptionCaptionColour(text, *this, false);
    zo::Image* picture = pressed ? imageOn.GetPtr() : imageOff.GetPtr();
    if (picture) {
        picture->color = imageColor.GetValue();
        picture->Draw(screenPos);
    }
    const std::u16string& caption = pressed ? strOn : strOff;
    text.DrawString(caption.c_str(), screenPos, colour);
}

bool GfxCustomCheckbox::HandleEvent(const Event& event)
{
    bool acted = Button::HandleEvent(event);
    acted = text.HandleEvent(event) || acted;
    if (event.code != kEventPlayAnimation)
        return acted;
    imageColor.Play(event.id);
    return true;
}

} // namespace ui
