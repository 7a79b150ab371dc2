#pragma once
// What the toolkit benchmarks draw with: the recording device with the image renderer and
// the input devices on it, and a font whose glyphs are untextured boxes, so text costs
// what a font's quads cost.
#include "BenchRecordingDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "ui/2d/zoCharset.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoImageRenderer.h"

namespace benchstage {

inline x::H<zo::Font> BoxFont()
{
    x::H<zo::Font> font(new zo::Font);
    font->charset = new zo::Charset;
    font->charset->lineHeight = 12;
    for (char16_t c = u' '; c <= u'~'; ++c)
        font->charset->glyphs[c] = new zo::Image({0, 0, 7, 12}, nullptr);
    return font;
}

// Made once by each benchmark program.
struct UiStage {
    UiStage()
    {
        zo::SetImageRenderer(new zo::ImageRenderer);
        zo::CreateInput(false, false);
        zo::GetMouse()->mode = 1;
    }
    RecordingDevice device;
};

} // namespace benchstage
