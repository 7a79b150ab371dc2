#pragma once
#include "base/xClassBuilder.h"
#include "base/xEvent.h"
#include "base/xSmartPtr.h"
#include "ui/uiWindow.h"

#include <cstdint>

namespace ui {

// One way from a menu to another in a menu control: what starts it (a button's click or
// double click, or Escape on its source menu), which windows fly out and in, and how long
// each half lasts.
class Transition : public x::ImplementType<Transition> {
public:
    enum State : int32_t { kIdle = 0, kFlyingIn = 1, kFlyingOut = 2 };
    // The animation numbers a menu's windows play.
    enum Animation : int32_t { kRest = 0, kFlyIn = 1, kFlyOut = 2 };

    static void DescribeClass(x::StdClass& cls);

    Transition() = default;
    Transition(const Transition& other);

    // The fly-out window plays its fly-out animation, then onFlyOut fires.
    void StartOut();
    // onFlyIn fires, then the fly-in window plays its fly-in animation; false without one.
    bool StartIn();

    x::Event<void> onFlyIn;
    x::Event<void> onFlyOut;
    int32_t state = kIdle;
    float flyInTime = 0;
    float flyOutTime = 0;
    float elapsed = 0;
    x::H<Window> trigger;
    x::H<Window> doubleClickTrigger;
    x::H<Window> target;   // none: back to the previous menu
    x::H<Window> flyInWindow;
    x::H<Window> source;
};

} // namespace ui
