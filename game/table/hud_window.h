#pragma once

namespace ui {
class Window;
}

namespace g {

// The game screen's HUD window tree: the game state sets it while it exists; the cue and
// the referee find their controls in it by id. Null while there is no game screen.
ui::Window* GetHudWindow();
// Holds a reference to the window; null releases it.
void SetHudWindow(ui::Window* window);

} // namespace g
