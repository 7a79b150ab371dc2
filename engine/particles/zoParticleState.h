#pragma once
#include "base/xClassBuilder.h"
#include "base/xFixedPool.h"
#include "base/xMatrix.h"
#include "engine/particles/zoStateParticle.h"
#include "engine/render/zoRenderQueueElement.h"

#include <cstdint>

namespace zo {

class ConditionalParticleTransition;
class ParticleInitializer;
class ParticleOperator;
class ParticleShape;
class StateRegistry;

// One state of a super particle system: its particles up to a limit, the initializers
// that set up a particle entering it, the transitions and operators that act on its
// particles once a frame, and the shape that draws them. A state takes part in a frame
// only while it belongs to a registry, which it joins when a birth or a transition of a
// registered state reaches it.
class ParticleState : public x::ImplementType<ParticleState, RenderQueueElement> {
public:
    // The most particles a state keeps whatever its description says: every particle
    // of a frame is walked several times, and a description must not ask for more
    // memory than a scene can spare.
    static constexpr uint32_t kMaxParticlesLimit = 1u << 16;

    ParticleState();
    ~ParticleState() override;
    ParticleState(const ParticleState&) = delete;

    static void DescribeClass(x::StdClass& cls);

    uint32_t GetMaxParticles() const { return maxParticles_; }
    // Drops the oldest particles beyond the new limit.
    void SetMaxParticles(uint32_t limit);

    // A copy of the particle, set up by the initializers; at the limit the oldest one
    // makes room, and a state with no room at all takes nothing.
    void AddParticle(const StateParticle& particle);
    // The same, then placed at the fraction of the frame at which it was born.
    void EmitParticle(const StateParticle& particle, float fraction);
    void Clear();
    // Of `wanted` particles that a trail or a spawner would make here, how many it may
    // make this frame: once a limit's worth has arrived, more would only push each
    // other out, so a frame takes no more than that. The count starts again at every
    // integration step.
    uint32_t TakeRoom(uint64_t wanted);

    StateRegistry* GetRegistry() const { return registry_.Get(); }
    // Joins the registry (leaving the old one) and passes it on through the transitions;
    // the registry the state already has ends the walk, so cycles stop.
    void SetRegistry(StateRegistry* registry);
    void SetDebugRender(bool on) { debugRender_ = on; }
    bool GetDebugRender() const { return debugRender_; }

    void OnAddTransition(ConditionalParticleTransition* transition);
    ParticleShape* GetShape() const { return shape_.GetPtr(); }
    void SetShape(ParticleShape* shape);

    // The frame's passes, run by the registry for every state in turn.
    void UpdateTransitions();
    void UpdateOperators();
    void Integrate(float dt);
    void SetTransform(const x::Matrix4x4& world);
    // Into the render pipeline, with the shape prepared.
    void Submit();

    Material* GetMaterial() override;
    // The shape's drawing, then the debug gizmos: initializers yellow, operators blue,
    // transitions red.
    void Render() override;
    void DebugRender();

    StateParticleList& GetParticles() { return particles_; }
    const StateParticleList& GetParticles() const { return particles_; }
    size_t GetCount() const { return particles_.size(); }

    x::list<x::H<ParticleInitializer>> initializers;
    x::list<x::H<ConditionalParticleTransition>> transitions;
    x::list<x::H<ParticleOperator>> operators;

private:
    void Admit(StateParticleList& from);

    uint32_t maxParticles_ = 0;
    x::H<ParticleShape> shape_;
    StateParticleList particles_;
    // While a transition walks this state, what it adds here waits, set up, until the
    // walk is over: a walk sees only the particles it began with, and the oldest ones
    // are not dropped under it.
    StateParticleList arrivals_;
    bool walking_ = false;
    uint32_t madeThisFrame_ = 0;
    x::WH<StateRegistry> registry_;
    bool debugRender_ = false;
};

} // namespace zo
