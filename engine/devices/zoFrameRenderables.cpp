/*
 * Keeps two function pointers that let the frame code call drawing steps without knowing their
 * library; setting one replaces the previous, and null turns it off.
 */
#include "engine/devices/zoFrameRenderables.h"

namespace zo {

namespace {

FrameRenderables frameRenderables = nullptr;
FrameOverlays frameOverlays = nullptr;

} // namespace

void SetFrameRenderables(FrameRenderables render) { frameRenderables = render; }

void RenderFrameRenderables()
{
    if (frameRenderables)
        frameRenderables();
}

void SetFrameOverlays(FrameOverlays render) { frameOverlays = render; }

void RenderFrameOverlays()
{
    if (frameOverlays)
        frameOverlays();
}

} // namespace zo
