/*
 * Draws the console's text, rectangles and background through the shared 2D renderer, and lets the
 * visibility builder's progress lines use the same drawing. Font and background are looked up anew
 * at each use, because they count only while the device exists. A caller tests IsReady, then draws
 * between Begin and End.
 */
#include "game/app/program/console_canvas.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoStateServices.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"

namespace g {

namespace {

// The global drawing data exist once the device does; their textures live on it.
zo::GlobalData* Data()
{
    zo::GfxDevice* device = zo::GetGfxDevice();
    return device && device->GetInterface() ? zo::g_GlobalData.Get() : nullptr;
}

zo::Font* ConsoleFont()
{
    zo::GlobalData* data = Data();
    return data && data->consoleFont && data->consoleFont->charset ? data->consoleFont.GetPtr() : nullptr;
}

zo::Texture* Background()
{
    zo::GlobalData* data = Data();
    return data && data->consoleBackground && data->consoleBackground->GetInterface()
               ? data->consoleBackground.GetPtr()
               : nullptr;
}

} // namespace

// Begin, End and the quad drawing use the renderer without a null test, so this must hold before
// them. It also implies a device, which the screen size needs.
bool ConsoleCanvas::IsReady() const
{
    return zo::GetImageRenderer() && ConsoleFont() && Background();
}

float ConsoleCanvas::GetLineSpacing() const
{
    zo::Font* font = ConsoleFont();
    return font ? font->GetLineSpacing() : 0;
}

float ConsoleCanvas::GetCharHeight() const
{
    zo::Font* font = ConsoleFont();
    return font ? font->GetHeight() : 0;
}

float ConsoleCanvas::GetTextWidth(const std::u16string& text) const
{
    zo::Font* font = ConsoleFont();
    return font ? font->GetTextWidth(text.c_str(), 1) : 0;
}

void ConsoleCanvas::Begin()
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    // The game state's 2D pass, once it has one, is already open around the console.
    ownsPass_ = !zo::GetStateServices().images;
    if (ownsPass_)
        renderer->Begin();
    // Positions are then back-buffer pixels, matching GetScreenWidth and GetScreenHeight; End
    // switches the virtual screen on again for the other 2D drawing.
    renderer->SetVirtualScreen(false);
}

void ConsoleCanvas::End()
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    renderer->SetVirtualScreen(true);
    renderer->color = {1, 1, 1, 1};
    // Only a pass that Begin opened is closed; one opened by the game state stays open for its
    // owner.
    if (ownsPass_)
        renderer->End();
}

float ConsoleCanvas::GetScreenWidth() const
{
    const pf::RECT& rect = zo::GetGfxDevice()->backBufferRect;
    return static_cast<float>(rect.right - rect.left);
}

float ConsoleCanvas::GetScreenHeight() const
{
    const pf::RECT& rect = zo::GetGfxDevice()->backBufferRect;
    return static_cast<float>(rect.bottom - rect.top);
}

void ConsoleCanvas::DrawText(float x, float y, const std::u16string& text, const x::Color4_<float>& color,
                             bool rightAligned)
{
    zo::Font* font = ConsoleFont();
    if (!font)
        return;
    // The font is shared, so its colour and alignment are put back after the text.
    const x::Color4_<float> previousColour = font->color;
    const int32_t previousAlign = font->GetAlign();
    font->color = color;
    font->SetAlign(rightAligned ? zo::Font::kRight : zo::Font::kLeft);
    font->DrawText(x, y, text.c_str(), 1);
    font->SetAlign(previousAlign);
    font->color = previousColour;
}

void ConsoleCanvas::DrawRect(float x0, float y0, float x1, float y1, const x::Color4_<float>& color)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    renderer->color = color;
    // No texture is passed, so the colour alone fills the rectangle.
    renderer->DrawQuad(x0, y0, x1, y1, 0, 0, 1, 1, nullptr);
}

void ConsoleCanvas::DrawBackground(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1,
                                   const x::Color4_<float>& color)
{
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    renderer->color = color;
    renderer->DrawQuad(x0, y0, x1, y1, tu0, tv0, tu1, tv1, Background());
}

zo::TextSink* ConsoleCanvas::GetTextSink() const
{
    return ConsoleFont();
}

namespace {

// Where the lines go while nothing can draw them.
class SilentText : public zo::TextSink {
public:
    void DrawText(float, float, const char16_t*, float) override {}
    // The colour is kept although nothing is drawn, so a caller that saves and restores it gets
    // back what it set.
    x::Color4_<float> GetTextColor() const override { return colour_; }
    void SetTextColor(const x::Color4_<float>& colour) override { colour_ = colour; }
    float GetLineSpacing() const override { return 0; }

private:
    x::Color4_<float> colour_{1, 1, 1, 1};
};

} // namespace

void ProgressCanvas::Begin()
{
    // Decided once per pass: End then matches Begin even if the font or the device goes away in
    // between.
    drawing_ = text_.IsReady();
    if (drawing_)
        text_.Begin();
}

void ProgressCanvas::End()
{
    if (drawing_)
        text_.End();
    drawing_ = false;
}

zo::TextSink& ProgressCanvas::GetFont()
{
    // Callers get a reference and need no null test. Outside Begin and End, or when the font has
    // gone, it is this one silent sink, shared by all canvases.
    static SilentText silent;
    zo::TextSink* font = drawing_ ? text_.GetTextSink() : nullptr;
    return font ? *font : silent;
}

} // namespace g
