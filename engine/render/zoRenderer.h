#pragma once
#include "base/xContext.h"

#include <vector>

namespace zo {

class Renderable;

// The renderables that draw once a frame before the state's own scene: shadow-casting
// lights and dynamic textures add themselves when made and leave when destroyed.
class Renderer : public x::ManipulatedSingleton<Renderer> {
public:
    static void DescribeClass(x::StdClass& cls);

    ~Renderer() override;

    void AddRenderable(Renderable* renderable);   // not owned
    // The first entry equal to the pointer.
    void RemoveRenderable(Renderable* renderable);
    const std::vector<Renderable*>& GetRenderables() const { return renderables_; }
    // Each renderable in the order added; one added or removed meanwhile takes effect
    // next frame.
    void RenderAll();

private:
    std::vector<Renderable*> renderables_;
};

// The process's renderer context; made on first use.
Renderer* GetRenderer();

} // namespace zo
