/*
 * Shows one menu at a time and changes it through transitions that first fly the old menu out and
 * then the new one in. Each update advances the running transition, updates the current menu and,
 * when no transition is left running, searches the events for one that starts the next. SwitchMenu
 * swaps the menus between the two phases and keeps those left behind in a history for the way
 * back.
 */
#include "ui/uiMenuControl.h"

#include "engine/frame/zoFrameTime.h"

namespace ui {

void MenuControl::DescribeClass(x::StdClass& cls) { cls.Register(u"MenuControl", &x::NewObject<MenuControl>); }

void MenuControl::UpdateSelf(EventList& list)
{
    Window::UpdateSelf(list);
    if (!currentMenu)
        return;
    // The local handle keeps the transition alive after currentTransition is cleared below.
    if (x::H<Transition> t = currentTransition) {
        t->elapsed += zo::FrameTime;
        // With flyOutTime 0.5 and flyInTime 0.3, the menus change on the first update at 0.5 or
        // later and the transition ends at 0.8 or later. A frame that jumps past both still only
        // switches; the end comes with the next update.
        if (t->elapsed >= t->flyOutTime) {
            if (t->elapsed >= t->flyOutTime + t->flyInTime && t->state == Transition::kFlyingIn) {
                t->state = Transition::kIdle;
                currentMenu->PropagateEvent({Transition::kRest, 0, kEventPlayAnimation, nullptr});
                currentTransition = nullptr;
            } else if (t->state == Transition::kFlyingOut) {
                SwitchMenu();
                t->state = Transition::kFlyingIn;
                Append(list, {0, 0, kEventMenuSwitched, nullptr});
            }
        }
    }
    if (x::H<Window> menu = currentMenu)
        menu->Update(list);
    // Events are not examined during a transition, so a click cannot start a second one over it.
    if (currentTransition)
        return;
    // Events appended on the way (code 11) come after those examined and start nothing.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (StartFor(list, *it))
            return;
}

bool MenuControl::StartFor(EventList& list, const Event& event)
{
    // An unset trigger matches nothing, not even an event whose sender is null.
    auto is = [&](const x::H<Window>& w) { return w && static_cast<BaseObject*>(w.GetPtr()) == event.sender; };
    switch (event.code) {
    case kEventClick:
        for (const x::H<Transition>& t : transitions)
            if (t && is(t->trigger)) {
                Start(list, *t);
                return true;
            }
        return false;
    case kEventButtonDoubleClick:
        for (const x::H<Transition>& t : transitions)
            if (t && is(t->doubleClickTrigger)) {
                Start(list, *t);
                return true;
            }
        return false;
    case kEventEscape:
        // The way back is a transition without a trigger whose source is the menu on show. If
        // there is none, the event appended below reports it and the search goes on with later
        // events.
        for (const x::H<Transition>& t : transitions)
            if (t && !t->trigger && t->source == currentMenu) {
                Start(list, *t);
                return true;
            }
        Append(list, {0, 0, kEventEscapeNoWayBack, this});
        return false;
    default:
        return false;
    }
}

void MenuControl::Start(EventList& list, Transition& transition)
{
    currentTransition = &transition;
    // Transition objects are used again, so the time of the last run has to be cleared.
    transition.elapsed = 0;
    transition.StartOut();
    transition.state = Transition::kFlyingOut;
    Append(list, {0, 0, kEventMenuTransition, nullptr});
}

void MenuControl::SwitchMenu()
{
    x::H<Transition> t = currentTransition;
    // When StartIn answers true this is a step forward, and the menu left goes to the front of the
    // history. Otherwise the code below steps back.
    if (t && t->StartIn()) {
        x::H<Window> left = currentMenu;
        if (left) {
            history.push_front(left);
            left->PropagateEvent({0, 0, kEventMenuLeft, this});
            left->OnDeactivate();
        }
        currentMenu = t->target;
        if (x::H<Window> shown = currentMenu) {
            shown->OnActivate();
            shown->PropagateEvent({0, 0, kEventMenuSwitched, this});
        }
        return;
    }
    // With nothing to go back to, the current menu stays.
    if (history.empty())
        return;
    // The menu being left is not stored, so steps back unwind the history: after A, B and C it
    // holds B, A, and two steps back show B and then A.
    currentMenu = history.front();
    history.pop_front();
    if (x::H<Window> back = currentMenu)
        back->PropagateEvent({Transition::kFlyIn, 0, kEventPlayAnimation, nullptr});
}

void MenuControl::RenderSelf(int32_t pass)
{
    if (x::H<Window> menu = currentMenu)
        menu->Render(pass);
}

} // namespace ui
