#pragma once

namespace ui {
class GfxContextMenu;
class Window;
} // namespace ui

namespace g {

// The game screen's HUD window tree: the game state sets it while it exists; the cue and
// the referee find their controls in it by id. Null while there is no game screen.
ui::Window* GetHudWindow();
// Holds a reference to the window; null releases it.
void SetHudWindow(ui::Window* window);
// The game screen's popup menu, built by the referee for each game; null releases it.
ui::GfxContextMenu* GetPopupMenu();
void SetPopupMenu(ui::GfxContextMenu* menu);

} // namespace g
