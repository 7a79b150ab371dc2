#pragma once
#include "engine/console/zoConsoleCanvas.h"
#include "engine/scene/sff/zoTextSink.h"
#include "engine/scene/zoPVSBuilder.h"

namespace g {

// The console's drawing on the 2D renderer, with the font and background of the engine's
// global drawing data.
class ConsoleCanvas : public zo::ConsoleCanvas {
public:
    bool IsReady() const override;
    void Begin() override;
    void End() override;
    float GetScreenWidth() const override;
    float GetScreenHeight() const override;
    float GetLineSpacing() const override;
    float GetCharHeight() const override;
    float GetTextWidth(const std::u16string& text) const override;
    void DrawText(float x, float y, const std::u16string& text, const x::Color4_<float>& color,
                  bool rightAligned) override;
    void DrawRect(float x0, float y0, float x1, float y1, const x::Color4_<float>& color) override;
    void DrawBackground(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1,
                        const x::Color4_<float>& color) override;

    // The debug font, while the device and the font's charset exist.
    zo::TextSink* GetTextSink() const;

private:
    bool ownsPass_ = false;
};

// The visibility builder's progress lines, drawn as the console draws its text; nothing
// is drawn while the 2D renderer or the font is missing.
class ProgressCanvas : public zo::pvs::ProgressCanvas {
public:
    void Begin() override;
    void End() override;
    zo::TextSink& GetFont() override;

private:
    ConsoleCanvas text_;
    bool drawing_ = false;
};

} // namespace g
