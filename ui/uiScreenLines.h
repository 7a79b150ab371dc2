#pragma once
#include "base/xColor.h"
#include "base/xVector.h"
#include "ui/uiRect.h"

namespace ui {

// Where the window frames draw their outlines: batches of coloured lines on the 640 by
// 480 screen. The process's line renderer fills it once it exists; until then nothing
// is drawn, as when there is no line renderer.
class ScreenLines {
public:
    virtual ~ScreenLines() = default;
    virtual void Begin() = 0;
    virtual void AddScreenLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                               const x::Color4_<float>& colour) = 0;
    virtual void End() = 0;
};

ScreenLines* GetScreenLines();
void SetScreenLines(ScreenLines* lines);

// The rectangle's four edges into the open batch of the process's screen lines,
// clockwise from the top-left corner, at depth 0. The caller opens and closes the batch
// (GetScreenLines()->Begin and End) when the lines exist; without them nothing is added.
void DrawRectOutline(const Rect& rect, const x::Color4_<float>& colour);

} // namespace ui
