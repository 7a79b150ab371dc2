#pragma once
#include "ui/2d/zoFont.h"

namespace ui {

class Window;

// The engine's default font, which the debug labels write with; the device set-up gives
// it. Null: no label text.
zo::Font* GetDefaultFont();
void SetDefaultFont(zo::Font* font);

// The window's name at the top-left corner of its rectangle on an opaque blue box as
// wide as the text and half a line high, at text scale 0.5. Nothing for an empty name.
void DrawWindowNameLabel(Window& window);

} // namespace ui
