#include "engine/devices/zoFrameRenderables.h"

namespace zo {

namespace {

FrameRenderables frameRenderables = nullptr;

} // namespace

void SetFrameRenderables(FrameRenderables render) { frameRenderables = render; }

void RenderFrameRenderables()
{
    if (frameRenderables)
        frameRenderables();
}

} // namespace zo
