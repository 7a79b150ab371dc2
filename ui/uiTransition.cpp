/*
 * Plays the two halves of a menu change by sending a numbered animation event down a window tree
 * and firing the matching event for listeners. The times and the state are only stored and copied
 * here.
 */
#include "ui/uiTransition.h"

namespace ui {

void Transition::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Transition", &x::NewObject<Transition>);
    cls.AddPublicProperty(u"flyInTime", &Transition::flyInTime, u"время проигрывания анимации появления меню");
    cls.AddPublicProperty(u"flyOutTime", &Transition::flyOutTime, u"время проигрывания анимации исчезновения меню");
}

// The two events are left out, so a copy starts without the original's listeners.
Transition::Transition(const Transition& other)
    : x::ImplementType<Transition>(other), state(other.state), flyInTime(other.flyInTime),
      flyOutTime(other.flyOutTime), elapsed(other.elapsed), trigger(other.trigger),
      doubleClickTrigger(other.doubleClickTrigger), target(other.target), flyInWindow(other.flyInWindow),
      source(other.source)
{
}

void Transition::StartOut()
{
    // Without a source the trigger itself flies out; with neither, only onFlyOut fires.
    if (x::H<Window> out = source ? source : trigger)
        out->PropagateEvent({kFlyOut, 0, kEventPlayAnimation, nullptr});
    onFlyOut.Fire();
}

bool Transition::StartIn()
{
    onFlyIn.Fire();
    x::H<Window> in = flyInWindow ? flyInWindow : target;
    if (!in)
        return false;
    in->PropagateEvent({kFlyIn, 0, kEventPlayAnimation, nullptr});
    return true;
}

} // namespace ui
