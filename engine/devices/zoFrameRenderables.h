#pragma once

namespace zo {

// What draws once a frame before a state's own scene (shadow maps, dynamic textures):
// the render library fills it in; nothing while it is not set.
using FrameRenderables = void (*)();
void SetFrameRenderables(FrameRenderables render);
void RenderFrameRenderables();

} // namespace zo
