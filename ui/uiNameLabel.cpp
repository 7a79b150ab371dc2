/*
 * Draws a window's name as a label in one font shared through a file-level handle. The setter must
 * have supplied that font and an image renderer must exist before a label can appear; otherwise
 * the draw call returns without touching the renderer.
 */
#include "ui/uiNameLabel.h"

#include "ui/2d/zoImageRenderer.h"
#include "ui/uiWindow.h"

namespace ui {

namespace {

constexpr float kLabelScale = 0.5f;
const x::Color4_<float> kLabelBox{0, 0, 1, 1};

x::H<zo::Font> g_font;

} // namespace

zo::Font* GetDefaultFont() { return g_font.GetPtr(); }
void SetDefaultFont(zo::Font* font) { g_font = font; }

void DrawWindowNameLabel(Window& window)
{
    zo::Font* font = g_font.GetPtr();
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    if (window.name.empty() || !font || !renderer)
        return;
    const Rect rect = window.GetScreenRect();
    const float width = font->GetTextWidth(window.name.c_str(), kLabelScale);
    const float height = font->GetHeight() * kLabelScale;
    const x::Color4_<float> saved = renderer->color;
    // The colour belongs to the shared renderer, so it is changed for the box alone and restored
    // before the text.
    renderer->color = kLabelBox;
    renderer->DrawQuad(rect.left, rect.top, rect.left + width, rect.top + height, 0, 0, 1, 1, nullptr);
    renderer->color = saved;
    font->DrawText(rect.left, rect.top, window.name.c_str(), kLabelScale);
}

} // namespace ui
