/*
 * Draws and runs two kinds of menu button: one tints a set of polygon pictures, the other shows a
 * right-aligned caption with a blinking marker. An update notes the pressed state, lets the base
 * button act and hands both states to the press sound. Drawing happens in pass 0 and works out the
 * colour afresh from focus, pressed state and animations, some of which HandleEvent starts.
 */
#include "ui/uiGfxCustomButtons.h"

#include "base/xScopeExit.h"
#include "engine/frame/zoFrameTime.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiControlSound.h"

#include <cmath>

namespace ui {

// --- the custom region button --------------------------------------------------------------

void GfxCustomRgnButton::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomRgnButton", &x::NewObject<GfxCustomRgnButton>);
    cls.AddChildObject(u"colorAdd", &GfxCustomRgnButton::colorAdd, u"");
    cls.AddPublicProperty(u"normalColor", &GfxCustomRgnButton::normalColor, u"");
    cls.AddPublicProperty(u"onColor", &GfxCustomRgnButton::onColor, u"");
    cls.AddProtectedProperty(u"soundName", &GfxCustomRgnButton::GetSoundName, &GfxCustomRgnButton::SetSoundName, u"");
    cls.AddPublicProperty(u"lockedOnState", &GfxCustomRgnButton::lockedOnState, u"");
}

GfxCustomRgnButton::GfxCustomRgnButton() : regionImages(kImageCount)
{
    focusColor.SetOffset({1, 1, 1, 1});
    colorAdd.SetOffset({0, 0, 0, 0});
}

void GfxCustomRgnButton::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

void GfxCustomRgnButton::UpdateSelf(EventList& list)
{
    const bool before = pressed;
    RgnButton::UpdateSelf(list);
    // Must see the new state, so it comes before the lock puts the old one back; the other way
    // round a locked button would compare equal states.
    PlayPressSound(sound.GetPtr(), *this, before, pressed);
    if (lockedOnState)
        pressed = before;
}

void GfxCustomRgnButton::SendToSiblings(const Event& event)
{
    if (lockedOnState && event.code == kEventRadioReset)
        return;
    RgnButton::SendToSiblings(event);
}

void GfxCustomRgnButton::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (!renderer || visible.GetValue() <= 0) {
        colorAdd.Stop();
        return;
    }
    // Later choices win: the focus colour, then normalColor without focus, then onColor when
    // pressed, so a pressed button shows onColor whether focused or not.
    Colour tint = focusColor.GetValue();
    if (FocusWindow != this)
        tint = normalColor;
    if (pressed)
        tint = onColor;
    const Colour add = colorAdd.GetValue();
    tint = {tint.r + add.r, tint.g + add.g, tint.b + add.b, tint.a + add.a};
    renderer->matrix = regionTransform;
    renderer->useMatrix = true;
    // The renderer is shared, so the matrix is switched off on leaving; images drawn afterwards
    // would otherwise be moved by this region's transform.
    x::ScopeExit plain([renderer] { renderer->useMatrix = false; });
    for (const x::H<zo::PolygonImage>& picture : regionImages) {
        if (!picture)
            continue;
        picture->color = tint;
        zo::DrawPolygonImage(*picture);
    }
}

bool GfxCustomRgnButton::HandleEvent(const Event& event)
{
    const bool acted = RgnButton::HandleEvent(event);
    if (event.code != kEventPlayAnimation)
        return acted;
    focusColor.Play(event.id);
    return true;
}

// --- the text button -----------------------------------------------------------------------

void GfxCustomTextButton::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomTextButton", &x::NewObject<GfxCustomTextButton>);
    cls.AddChildObject(u"text", &GfxCustomTextButton::text, u"");
    cls.AddPublicProperty(u"drawBlink", &GfxCustomTextButton::drawBlink, u"");
    cls.AddPublicProperty(u"blinkOffset", &GfxCustomTextButton::blinkOffset, u"");
    cls.AddProtectedProperty(u"soundName", &GfxCustomTextButton::GetSoundName, &GfxCustomTextButton::SetSoundName,
                             u"");
}

void GfxCustomTextButton::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

void GfxCustomTextButton::UpdateSelf(EventList& list)
{
    const bool before = pressed;
    Button::UpdateSelf(list);
    PlayPressSound(sound.GetPtr(), *this, before, pressed);
    // The clock stands still without focus and is not reset, so the blink resumes at the phase it
    // had.
    if (FocusWindow == this)
        blinkTime += zo::FrameTime;
}

void GfxCustomTextButton::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    const V2 anchor{screenPos.x + kCaptionEnd, screenPos.y};
    const bool focused = FocusWindow == this;
    // Right for the caption, left again for the marker: with the button at x 100 the caption ends
    // at 240 and the default blinkOffset starts the marker at 245.
    text.align = kAlignRight;
    Colour colour = text.color.GetValue();
    if (text.color.GetCurrentAnim() == 0) {
        if (pressed)
            colour = text.onColor;
        else if (!enabled || !IsVisible())
            colour = text.disabledColor;
        else if (!focused)
            colour = text.normalColor;
    }
    text.DrawString(text.str.c_str(), anchor, colour);
    text.align = kAlignLeft;
    // At 0.2 s the product is 0.6 and the phase 0; at 0.5 s it is 1.5, phase 1, and the marker
    // shows; at 0.7 s it is 2.1, phase 0 again.
    blinkPhase = int32_t(std::fmod(std::floor(double(blinkTime) * 3.0), 2.0));
    if (focused && drawBlink && blinkPhase == 1)
        text.DrawString(u">", anchor + blinkOffset, colour);
}

bool GfxCustomTextButton::HandleEvent(const Event& event)
{
    const bool acted = Button::HandleEvent(event);
    // The caption comes first in the test, or an event the button acted on would not reach it.
    return text.HandleEvent(event) || acted;
}

} // namespace ui
