/*
 * Keeps the list of renderables and ties it to the device's frame: a static initialiser hands over
 * a plain function, which looks the renderer up when called and runs RenderAll.
 */
#include "engine/render/zoRenderer.h"

#include "engine/devices/zoFrameRenderables.h"
#include "engine/render/zoRenderQueueElement.h"

#include <algorithm>

namespace zo {

namespace {

x::ContextPtr<Renderer>& Context()
{
    static x::ContextPtr<Renderer> renderer;
    return renderer;
}

void RenderRendererRenderables()
{
    if (Renderer* renderer = GetRenderer())
        renderer->RenderAll();
}

// The bool exists for its initialiser, whose comma expression makes the registration call.
const bool hooked = (SetFrameRenderables(&RenderRendererRenderables), true);

} // namespace

void Renderer::DescribeClass(x::StdClass& cls) { cls.Register(u"Renderer", &x::NewObject<Renderer>); }

Renderer::~Renderer() = default;

void Renderer::AddRenderable(Renderable* renderable) { renderables_.push_back(renderable); }

void Renderer::RemoveRenderable(Renderable* renderable)
{
    auto found = std::find(renderables_.begin(), renderables_.end(), renderable);
    if (found != renderables_.end())
        renderables_.erase(found);
}

void Renderer::RenderAll()
{
    // A renderable that adds or removes one while it draws changes the next frame's list.
    const std::vector<Renderable*> now = renderables_;
    // Walking the copy keeps the iterators valid while renderables_ changes. The search in the
    // live list skips one removed earlier in this pass, whose pointer may no longer be valid.
    for (Renderable* renderable : now)
        if (std::find(renderables_.begin(), renderables_.end(), renderable) != renderables_.end())
            renderable->Render();
}

Renderer* GetRenderer() { return Context().Get(); }

} // namespace zo
