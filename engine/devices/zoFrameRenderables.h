#pragma once

namespace zo {

// What draws once a frame before a state's own scene (shadow maps, dynamic textures):
// the render library fills it in; nothing while it is not set.
using FrameRenderables = void (*)();
void SetFrameRenderables(FrameRenderables render);
void RenderFrameRenderables();

// What draws once a frame after a state's own scene, in its view: the debug lines queued
// while the scene was drawn. The render library fills it in.
using FrameOverlays = void (*)();
void SetFrameOverlays(FrameOverlays render);
void RenderFrameOverlays();

} // namespace zo
