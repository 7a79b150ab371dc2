/*
 * Keeps one shared handle each for the HUD window and the popup menu, created on first use and
 * holding its object until another or null is set.
 */
#include "game/table/hud_window.h"

#include "base/xSmartPtr.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiWindow.h"

namespace g {

namespace {

x::H<ui::Window>& HudWindowHandle()
{
    static x::H<ui::Window> window;
    return window;
}

x::H<ui::GfxContextMenu>& PopupMenuHandle()
{
    static x::H<ui::GfxContextMenu> menu;
    return menu;
}

} // namespace

ui::Window* GetHudWindow() { return HudWindowHandle().GetPtr(); }

void SetHudWindow(ui::Window* window)
{
    // Setting the same window again leaves the handle and its reference untouched.
    if (HudWindowHandle().GetPtr() != window)
        HudWindowHandle() = window;
}

ui::GfxContextMenu* GetPopupMenu() { return PopupMenuHandle().GetPtr(); }

void SetPopupMenu(ui::GfxContextMenu* menu)
{
    if (PopupMenuHandle().GetPtr() != menu)
        PopupMenuHandle() = menu;
}

} // namespace g
