/*
 * Shows the keys bound to a script and lets the user rebind them. No binding is stored here: the
 * keys of the keyboard and mouse hold the scripts, and each update searches them again to build
 * the caption and the count. A focused button enters capture on Enter or a mouse press, then waits
 * for a key to bind or for Escape. Subclasses may override the refresh, clear and capture steps
 * that UpdateSelf calls.
 */
#include "ui/uiGfxActionButton.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiControlSound.h"
#include "ui/uiGfxCustomCheckbox.h"
#include "ui/uiKeep.h"

#include <cmath>

namespace ui {

void GfxActionButton::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxActionButton", &x::NewObject<GfxActionButton>);
    cls.AddChildObject(u"text", &GfxActionButton::text, u"");
    cls.AddProtectedProperty(u"soundName", &GfxActionButton::GetSoundName, &GfxActionButton::SetSoundName, u"");
    cls.AddPublicProperty(u"pressAKeyStr", &GfxActionButton::pressAKeyStr, u"");
    cls.AddPublicProperty(u"orStr", &GfxActionButton::orStr, u"");
    cls.AddPublicProperty(u"script", &GfxActionButton::script, u"");
    cls.AddPublicProperty(u"condition", &GfxActionButton::condition, u"");
    cls.AddPublicProperty(u"multiLineText", &GfxActionButton::multiLineText, u"");
}

GfxActionButton::GfxActionButton(const GfxActionButton& other)
    : x::ImplementType<GfxActionButton, Button>(other), text(other.text), sound(other.sound),
      pressAKeyStr(other.pressAKeyStr), orStr(other.orStr), script(other.script), condition(other.condition),
      multiLineText(other.multiLineText), capturing(other.capturing), blinkTime(other.blinkTime),
      blinkPhase(other.blinkPhase), boundCount(other.boundCount), soundName(other.soundName)
{
}

void GfxActionButton::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

// The range test comes first because condition is a plain number that is cast to pick one of the
// key's scripts. The text must match exactly.
bool GfxActionButton::Matches(zo::Key& key) const
{
    return condition < uint32_t(zo::kKeyConditionCount) &&
           key.GetScript(zo::KeyCondition(condition)).GetText() == script;
}

int32_t GfxActionButton::ListKeys(zo::KeyDevice& device, std::u16string& names) const
{
    names.clear();
    int32_t count = 0;
    for (int32_t code = 0; code < device.GetKeyCount(); ++code) {
        zo::Key& key = device.GetKey(code);
        if (!Matches(key))
            continue;
        // The separator goes before each name but the first: keys A and B with an orStr of " or "
        // give "A or B". With multiLineText a line break follows the separator.
        if (!names.empty()) {
            names += orStr;
            if (multiLineText)
                names += u"\n";
        }
        names += key.GetName();
        ++count;
    }
    return count;
}

void GfxActionButton::RefreshCaption()
{
    boundCount = 0;
    std::u16string caption;
    std::u16string names;
    zo::KeyDevice* devices[] = {zo::GetKeyboard(), zo::GetMouse()};
    for (zo::KeyDevice* device : devices) {
        if (!device)
            continue;
        // ListKeys empties names on entry, so nothing carries over from the keyboard to the mouse.
        // The count covers both devices, and BindPressedKey relies on that total.
        boundCount += ListKeys(*device, names);
        if (names.empty())
            continue;
        if (!caption.empty())
            caption += orStr;
        caption += names;
    }
    text.str = caption;
}

void GfxActionButton::RemoveBinding(zo::KeyDevice& device)
{
    if (condition >= uint32_t(zo::kKeyConditionCount))
        return;
    for (int32_t code = 0; code < device.GetKeyCount(); ++code) {
        zo::Key& key = device.GetKey(code);
        // Empties just the script under this condition; what the key does under other conditions
        // stays.
        if (Matches(key))
            key.GetScript(zo::KeyCondition(condition)).SetScript(u"");
    }
}

void GfxActionButton::ClearBindings()
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard())
        RemoveBinding(*keyboard);
    if (zo::Mouse* mouse = zo::GetMouse())
        RemoveBinding(*mouse);
}

bool GfxActionButton::BindPressedKey(zo::KeyDevice& device)
{
    zo::Key* chosen = nullptr;
    // If several keys were pressed, the one with the lowest code is taken.
    for (int32_t code = 0; code < device.GetKeyCount() && !chosen; ++code) {
        if (device.GetKey(code).WasPressed(true))
            chosen = &device.GetKey(code);
    }
    if (!chosen)
        return false;
    // An action keeps at most two keys: a third replaces both.
    if (boundCount > 1)
        ClearBindings();
    // Writes all conditions of the key, so whatever else it was bound to is dropped.
    for (int32_t e = 0; e < zo::kKeyConditionCount; ++e)
        chosen->GetScript(zo::KeyCondition(e)).SetScript(uint32_t(e) == condition ? script : std::u16string());
    return true;
}

// The keyboard goes first, and the mouse is not asked once a keyboard key was bound.
bool GfxActionButton::CaptureKey()
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard(); keyboard && BindPressedKey(*keyboard))
        return true;
    zo::Mouse* mouse = zo::GetMouse();
    return mouse && BindPressedKey(*mouse);
}

void GfxActionButton::UpdateSelf(EventList& list)
{
    Keep self(this);
    if (FocusWindow == this)
        blinkTime += zo::FrameTime;
    // Flips three times per unit of blinkTime: 0.2 gives floor(0.6) = 0, 0.4 gives floor(1.2) = 1,
    // and 0.7 gives floor(2.1) = 2, which is phase 0 again.
    blinkPhase = int32_t(std::fmod(std::floor(double(blinkTime) * 3.0), 2.0));
    // Comes before the key handling so that capture sees the current boundCount. A key bound below
    // therefore shows up in the caption at the next update.
    RefreshCaption();
    HitTest();
    if (!mouseOver && FocusWindow == this)
        KillFocus();
    zo::Keyboard* keyboard = zo::GetKeyboard();
    zo::Mouse* mouse = zo::GetMouse();
    if (FocusWindow == this && keyboard && mouse) {
        if (capturing) {
            // Escape is tested before CaptureKey, which would otherwise bind it like any other
            // key.
            if (keyboard->GetKey(pf::kKeyEscape).WasPressed(true)) {
                capturing = false;
            } else if (CaptureKey()) {
                capturing = false;
                PlayControlSound(sound.GetPtr());
            }
        } else if (mouseOver) {
            // The press that starts capture is not bound in this pass, because CaptureKey sits in
            // the other branch and runs at the next update at the earliest.
            if (keyboard->GetKey(pf::kKeyEnter).WasPressed(true))
                capturing = true;
            if (keyboard->GetKey(pf::kKeyBackspace).WasPressed(true))
                ClearBindings();
            if (mouse->GetAnyKey().WasPressed(true))
                capturing = true;
            if (capturing)
                PlayControlSound(sound.GetPtr());
        }
    }
    Button::UpdateSelf(list);
}

void GfxActionButton::RenderSelf(int32_t pass)
{
    if (pass != 0)
        return;
    const Colour colour = OptionCaptionColour(text, *this, pressed);
    // During capture the prompt replaces the key names and shows in one blink phase only.
    if (!capturing)
        text.DrawWithColor(screenPos, colour);
    else if (blinkPhase == 1)
        text.DrawString(pressAKeyStr.c_str(), screenPos, colour);
}

bool GfxActionButton::HandleEvent(const Event& event)
{
    const bool acted = Button::HandleEvent(event);
    // The text is asked first so that it gets the event even when the button has acted; the other
    // order would skip it.
    return text.HandleEvent(event) || acted;
}

} // namespace ui
