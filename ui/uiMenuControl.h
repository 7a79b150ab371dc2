#pragma once
#include "ui/uiTransition.h"
#include "ui/uiWindow.h"

#include <deque>
#include <vector>

namespace ui {

// Shows one menu window at a time and switches menus through timed transitions: the old
// menu flies out, the new one flies in, and the menus left forward are kept for going
// back. The menus are held here, not as children; the control's own children are never
// updated or drawn.
class MenuControl : public x::ImplementType<MenuControl, Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    MenuControl() = default;
    MenuControl(const MenuControl& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;
    void RenderSelf(int32_t pass) override;
    bool ShowChildren() override { return false; }

    // The current transition's target becomes the menu shown, or without one the menu
    // left last comes back.
    void SwitchMenu();

    std::vector<x::H<Transition>> transitions;
    x::H<Window> currentMenu;
    x::H<Transition> currentTransition;
    std::deque<x::H<Window>> history;   // most recent first

private:
    // Runs the first transition that the event starts; false when none does.
    bool StartFor(EventList& list, const Event& event);
    void Start(EventList& list, Transition& transition);
};

} // namespace ui
