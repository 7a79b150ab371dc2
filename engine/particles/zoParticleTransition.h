#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "engine/particles/zoParticleState.h"
#include "engine/particles/zoStateParticle.h"
#include "engine/particles/zoStateRegistry.h"

namespace zo {

// What the births of a system and the transitions of its states share: the state they
// feed, and the registry of the owning system, which they pass on to that state.
class ParticleTransition : public x::ImplementType<ParticleTransition> {
public:
    static void DescribeClass(x::StdClass& cls);

    ParticleState* GetDestState() const { return destState_.GetPtr(); }
    // The state joins this transition's registry; a state left behind stays where it is.
    void SetDestState(ParticleState* state);
    StateRegistry* GetRegistry() const { return registry_.Get(); }
    void SetRegistry(StateRegistry* registry);

private:
    x::H<ParticleState> destState_;
    x::WH<StateRegistry> registry_;
};

// A transition of a state: once a frame it walks the state's particles and acts on
// those that meet its condition, re-aging them and moving them to its destination.
class ConditionalParticleTransition : public x::ImplementType<ConditionalParticleTransition, ParticleTransition> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Update(StateParticleList& particles) = 0;
    virtual void DebugRender(const x::Color4_<float>& colour) { (void)colour; }

    bool removeParticle = false;
    bool restartParticleAge = false;

protected:
    // Re-aging, then moving: true when the particle left the list (it is then erased and
    // `at` points past it).
    bool Meet(StateParticleList& particles, StateParticleList::iterator& at);
};

} // namespace zo
