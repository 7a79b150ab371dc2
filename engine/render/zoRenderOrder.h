#pragma once
#include <cstdint>
#include <string>

namespace zo {

// The render order names of techniques and the pipeline's phases ("Opaque",
// "Transparent", a "renderPhase" annotation's text), numbered in the order first asked
// for: the first name is 0.
int32_t GetRenderOrderId(const std::u16string& name);
// Empty for an id no name has.
std::u16string GetRenderOrderName(int32_t id);

// Whether the render pipeline exists: only then does an "alphaBlend" technique draw in
// the transparent order. The pipeline sets its probe; false while none is set.
using RenderPipelineProbe = bool (*)();
bool HasRenderPipeline();
void SetRenderPipelineProbe(RenderPipelineProbe probe);

} // namespace zo
