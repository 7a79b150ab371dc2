/*
 * Forwards the program states' 2D calls to the image renderer and draws their text in the console
 * font, doing nothing while the renderer or font is absent. One shared object serves as the
 * connected service.
 */
#include "ui/2d/zoStateImages.h"

#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"

namespace zo {

void RendererStateImages::Begin()
{
    if (ImageRenderer* renderer = GetImageRenderer())
        renderer->Begin();
}

void RendererStateImages::End()
{
    if (ImageRenderer* renderer = GetImageRenderer())
        renderer->End();
}

void RendererStateImages::DrawConsoleText(float x, float y, const std::u16string& text, float scale)
{
    GlobalData* data = g_GlobalData.Get();
    Font* font = data ? data->consoleFont.GetPtr() : nullptr;
    if (!font)
        return;
    font->color = {1, 1, 1, 1};
    font->DrawText(x, y, text.c_str(), scale);
}

namespace {

RendererStateImages& TheStateImages()
{
    // Created on first use and the same object ever after, so disconnecting can compare addresses.
    static RendererStateImages images;
    return images;
}

} // namespace

void ConnectStateImages() { GetStateServices().images = &TheStateImages(); }

void DisconnectStateImages()
{
    // A different service installed in the meantime is left in place.
    if (GetStateServices().images == &TheStateImages())
        GetStateServices().images = nullptr;
}

} // namespace zo
