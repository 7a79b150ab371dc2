#pragma once
#include "base/xMatrix.h"
#include "engine/render/zoRenderQueueElement.h"

namespace zo {

// The base of every particle system: a render-queue element that the node carrying it,
// or the particle manager, moves, switches, updates and draws. The base does nothing.
class ParticleSystem : public x::ImplementType<ParticleSystem, RenderQueueElement> {
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = default;

    static void DescribeClass(x::StdClass& cls);

    using RenderQueueElement::Clone;
    // A system of the same kind to start anew; the base gives a new empty system.
    virtual x::H<ParticleSystem> Clone() { return x::H<ParticleSystem>(new ParticleSystem); }
    virtual void Update() {}
    // Into the render pipeline, whose phase calls Render once a pass.
    virtual void Submit();
    // Drawn at once, inside the particle phase (the manager's systems).
    virtual void DrawImmediate() {}
    virtual void GetParticleBounds(x::Box_<float>& out) { out = {}; }
    virtual void SetEmitting(bool emitting) { (void)emitting; }
    virtual void SetTransform(const x::Matrix4x4& world) { (void)world; }
    // Nothing more to do: the manager drops it.
    virtual bool IsFinished() { return false; }
};

} // namespace zo
