#pragma once
#include "base/xColor.h"

namespace zo {

// Where the engine's debug views print their lines of text. The user interface's font
// fills it; the views below the user interface know nothing else of fonts.
class TextSink {
public:
    virtual ~TextSink() = default;

    virtual void DrawText(float x, float y, const char16_t* text, float scale) = 0;
    virtual x::Color4_<float> GetTextColor() const = 0;
    virtual void SetTextColor(const x::Color4_<float>& colour) = 0;
    virtual float GetLineSpacing() const = 0;
};

} // namespace zo
