#pragma once
#include "base/xColor.h"

#include <string>

namespace zo {

// What the console draws with: the console font and the console background on the 2D
// renderer, in device pixels. The 2D layer fills it; without it the console draws nothing.
class ConsoleCanvas {
public:
    virtual ~ConsoleCanvas() = default;
    // The renderer, the device, the font and the background all exist.
    virtual bool IsReady() const = 0;
    // Switches the renderer's virtual screen off for the console and back on.
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual float GetScreenWidth() const = 0;
    virtual float GetScreenHeight() const = 0;
    virtual float GetLineSpacing() const = 0;
    virtual float GetCharHeight() const = 0;
    virtual float GetTextWidth(const std::u16string& text) const = 0;
    // Right-aligned text ends at x; colour codes inside the text switch the colour.
    virtual void DrawText(float x, float y, const std::u16string& text, const x::Color4_<float>& color,
                          bool rightAligned) = 0;
    virtual void DrawRect(float x0, float y0, float x1, float y1, const x::Color4_<float>& color) = 0;
    // The background texture over the rectangle with the texture region given.
    virtual void DrawBackground(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1,
                                float tv1, const x::Color4_<float>& color) = 0;
};

} // namespace zo
