/*
 * Steps a string enumeration variable with keys and mouse and shows its current value. The control
 * holds no choice of its own: input calls the variable's select methods, and drawing reads the
 * value again. Key and mouse handling come before the base button's, so presses used for stepping
 * are taken first. Without a variable it neither steps nor draws.
 */
#include "ui/uiGfxCustomStringList.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/uiControlSound.h"
#include "ui/uiGfxCustomCheckbox.h"

namespace ui {

namespace {
} // namespace

void GfxCustomStringList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxCustomStringList", &x::NewObject<GfxCustomStringList>);
    cls.AddChildObject(u"text", &GfxCustomStringList::text, u"");
    cls.AddProtectedProperty(u"soundName", &GfxCustomStringList::GetSoundName, &GfxCustomStringList::SetSoundName,
                             u"");
}

GfxCustomStringList::GfxCustomStringList(const GfxCustomStringList& other)
    : x::ImplementType<GfxCustomStringList, Button>(other), text(other.text), sound(other.sound),
      variable(other.variable), soundName(other.soundName)
{
}

void GfxCustomStringList::SetSoundName(const std::u16string& value) { SetControlSound(sound, soundName, value); }

void GfxCustomStringList::HandleKeys(EventList& list)
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    if (variable && keyboard) {
        int32_t steps = 0;
        // Each key on its own: two in one frame make two steps.
        if (keyboard->GetKey(pf::kKeyRight).WasPressed(true)) {
            variable->SelectNext();
            ++steps;
        }
        if (keyboard->GetKey(pf::kKeyLeft).WasPressed(true)) {
            variable->SelectPrevious();
            ++steps;
        }
        if (keyboard->GetKey(pf::kKeyEnter).WasPressed(true)) {
            variable->SelectNext();
            ++steps;
        }
        // One sound however many steps: Right and Enter together move two values on and sound
        // once.
        if (steps > 0)
            PlayControlSound(sound.GetPtr());
    }
    Button::HandleKeys(list);
}

void GfxCustomStringList::HandleMouse(EventList& list)
{
    zo::Mouse* mouse = zo::GetMouse();
    if (variable && mouse) {
        // At most one step a frame here; the left button wins when both were pressed.
        if (mouse->GetKey(pf::kMouseLeft).WasPressed(true)) {
            variable->SelectNext();
            PlayControlSound(sound.GetPtr());
        } else if (mouse->GetKey(pf::kMouseRight).WasPressed(true)) {
            variable->SelectPrevious();
            PlayControlSound(sound.GetPtr());
        }
    }
    Button::HandleMouse(list);
}

void GfxCustomStringList::RenderSelf(int32_t pass)
{
    // An index of -1 means no current value, so nothing is drawn.
    if (pass != 0 || !variable || variable->GetIndex() == -1)
        return;
    // Fetched at each draw, so a change made elsewhere shows without notice to this control.
    text.str = variable->Get();
    text.DrawWithColor(screenPos, OptionCaptionColour(text, *this, pressed));
}

bool GfxCustomStringList::HandleEvent(const Event& event)
{
    const bool acted = Button::HandleEvent(event);
    // The order matters: the caption must get the event even when the button acted.
    return text.HandleEvent(event) || acted;
}

} // namespace ui
