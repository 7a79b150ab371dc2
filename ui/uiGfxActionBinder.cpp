/*
 * Lets one button serve several actions, each with its own hit rectangle, script and caption. The
 * base class knows a single script, condition and key count, so the binder copies an action's
 * values into those fields before it calls a base method. UpdateSelf picks the action under the
 * mouse, and that selection decides what is bound, cleared and highlighted.
 */
#include "ui/uiGfxActionBinder.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "ui/uiGfxCustomCheckbox.h"

#include <cmath>

namespace ui {

void GfxActionBinder::ActionInfo::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ActionInfo", &x::NewObject<ActionInfo>);
    cls.AddChildHandle(u"image", &ActionInfo::image, u"");
    cls.AddPublicProperty(u"region", &ActionInfo::region, u"");
    cls.AddPublicProperty(u"textOffest", &ActionInfo::textOffest, u"");
    cls.AddPublicProperty(u"script", &ActionInfo::script, u"");
    cls.AddPublicProperty(u"str", &ActionInfo::str, u"");
    cls.AddPublicProperty(u"textAlign", &ActionInfo::textAlign, u"");
    cls.AddPublicProperty(u"bindedKeysCount", &ActionInfo::bindedKeysCount, u"");
    cls.AddPublicProperty(u"multiLineText", &ActionInfo::multiLineText, u"");
    cls.AddPublicProperty(u"condition", &ActionInfo::condition, u"");
}

void GfxActionBinder::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxActionBinder", &x::NewObject<GfxActionBinder>);
    cls.AddChildHandle(u"image", &GfxActionBinder::image, u"");
    cls.AddChildObject(u"color", &GfxActionBinder::color, u"");
}

GfxActionBinder::GfxActionBinder() { color.SetOffset({1, 1, 1, 1}); }

GfxActionBinder::GfxActionBinder(const GfxActionBinder& other)
    : x::ImplementType<GfxActionBinder, GfxActionButton>(other), image(other.image), actions(other.actions),
      color(other.color), selected(other.selected)
{
}

// Null when nothing is selected or when the owner has shortened the list. The pointer goes into
// the vector, so it must not be kept across a change of actions.
GfxActionBinder::ActionInfo* GfxActionBinder::Selected()
{
    if (selected < 0 || size_t(selected) >= actions.size())
        return nullptr;
    return &actions[size_t(selected)];
}

// RefreshCaption leaves the last action's values in the base fields, so this must run before a
// base method binds or clears. The count matters too: the base replaces the old keys once it is
// above 1.
void GfxActionBinder::TakeSelected(const ActionInfo& action)
{
    script = action.script;
    condition = action.condition;
    boundCount = action.bindedKeysCount;
}

void GfxActionBinder::ClearBindings()
{
    if (ActionInfo* action = Selected()) {
        TakeSelected(*action);
        GfxActionButton::ClearBindings();
    }
}

bool GfxActionBinder::CaptureKey()
{
    ActionInfo* action = Selected();
    if (!action)
        return false;
    TakeSelected(*action);
    return GfxActionButton::CaptureKey();
}

// The base builds the caption for whatever script it holds, so it runs once per action and the
// result is copied out before the next pass overwrites it.
void GfxActionBinder::RefreshCaption()
{
    for (ActionInfo& action : actions) {
        script = action.script;
        condition = action.condition;
        multiLineText = action.multiLineText;
        GfxActionButton::RefreshCaption();
        action.str = text.str;
        action.bindedKeysCount = boundCount;
    }
}

void GfxActionBinder::UpdateSelf(EventList& list)
{
    // The base runs first: it refreshes mouseOver and acts on keys with the selection of the
    // previous update. If capture is on afterwards, the selection stays frozen, so the awaited key
    // goes to the action it was started for.
    GfxActionButton::UpdateSelf(list);
    if (capturing)
        return;
    selected = -1;
    const zo::Mouse* mouse = zo::GetMouse();
    if (!mouseOver || !mouse)
        return;
    const float x = mouse->x - screenPos.x, y = mouse->y - screenPos.y;
    for (size_t i = 0; i < actions.size(); ++i) {
        const x::Vector4_<float>& r = actions[i].region;
        // Edges count as inside, and where regions overlap the first action wins. With the binder
        // at 50, 30 a mouse at 60, 35 is tested as 10, 5.
        if (r.x <= x && x <= r.z && r.y <= y && y <= r.w) {
            selected = int32_t(i);
            return;
        }
    }
}

void GfxActionBinder::RenderSelf(int32_t pass)
{
    if (pass == 0) {
        const Colour tint = color.GetValue();
        if (image)
            image->DrawColored(screenPos, tint);
        if (ActionInfo* action = Selected(); action && action->image) {
            Colour pulse = tint;
            // Swings the highlight's alpha between 0 and the tint's own: a blinkTime of 0.25 gives
            // a factor of 1, and 0.75 gives 0.
            pulse.a *= float((std::sin(blinkTime * 6.2831855f) + 1) * 0.5f);
            action->image->DrawColored(screenPos, pulse);
        }
        return;
    }
    if (pass != 1)
        return;
    const bool focused = FocusWindow == this;
    for (size_t i = 0; i < actions.size(); ++i) {
        const ActionInfo& action = actions[i];
        const bool isSelected = int32_t(i) == selected;
        Colour colour;
        // The order is the priority: a current animation overrides the state colours, and a
        // pressed selected action comes before the disabled look.
        if (text.color.GetCurrentAnim() != 0)
            colour = text.color.GetValue();
        else if (pressed && isSelected)
            colour = text.onColor;
        else if (!enabled || !IsVisible())
            colour = text.disabledColor;
        else if (focused && isSelected)
            colour = text.color.GetValue();
        else
            colour = text.normalColor;
        text.align = action.textAlign;
        const V2 at = screenPos + action.textOffest;
        if (!(capturing && isSelected))
            text.DrawString(action.str.c_str(), at, colour);
        else if (blinkPhase == 1)
            text.DrawString(action.str.empty() ? u"???" : action.str.c_str(), at, colour);
    }
}

bool GfxActionBinder::HandleEvent(const Event& event)
{
    const bool acted = GfxActionButton::HandleEvent(event);
    if (event.code != kEventPlayAnimation)
        return acted;
    // The base has already seen the event; the picture's tint plays the same animation id, and the
    // event counts as acted on.
    color.Play(event.id);
    return true;
}

} // namespace ui
