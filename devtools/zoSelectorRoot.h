#pragma once
#include "ui/uiWindow.h"

namespace zo {

// The parent of a mouse selector's popup menu. The menus tell a window of their choice;
// the selectors are no windows, so this one hands every event on to its selector and
// treats what the selector leaves as any window does.
class SelectorRoot : public ui::Window {
public:
    explicit SelectorRoot(ui::BaseObject* receiver) : receiver_(receiver) {}

    Window* Clone() const override { return nullptr; }
    bool HandleEvent(const ui::Event& event) override;

private:
    ui::BaseObject* receiver_;   // the selector, which owns this window
};

} // namespace zo
