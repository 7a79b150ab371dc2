/*
 * Holds the process's current line target and breaks a rectangle into four lines for it.
 */
#include "ui/uiScreenLines.h"

namespace ui {

namespace {

// Not owned: nothing here deletes it, so its owner must keep it alive while it is set and clear it
// before destroying it.
ScreenLines* g_lines = nullptr;

} // namespace

ScreenLines* GetScreenLines() { return g_lines; }
void SetScreenLines(ScreenLines* lines) { g_lines = lines; }

void DrawRectOutline(const Rect& r, const x::Color4_<float>& colour)
{
    if (!g_lines)
        return;
    ScreenLines& lines = *g_lines;
    const x::Vector3_<float> topLeft{r.left, r.top, 0}, topRight{r.right, r.top, 0};
    const x::Vector3_<float> bottomRight{r.right, r.bottom, 0}, bottomLeft{r.left, r.bottom, 0};
    lines.AddScreenLine(topLeft, topRight, colour);
    lines.AddScreenLine(topRight, bottomRight, colour);
    lines.AddScreenLine(bottomRight, bottomLeft, colour);
    lines.AddScreenLine(bottomLeft, topLeft, colour);
}

} // namespace ui
