#include "game/table/hud_window.h"

#include "base/xSmartPtr.h"
#include "ui/uiWindow.h"

namespace g {

namespace {

x::H<ui::Window>& HudWindowHandle()
{
    static x::H<ui::Window> window;
    return window;
}

} // namespace

ui::Window* GetHudWindow() { return HudWindowHandle().GetPtr(); }

void SetHudWindow(ui::Window* window)
{
    if (HudWindowHandle().GetPtr() != window)
        HudWindowHandle() = window;
}

} // namespace g
