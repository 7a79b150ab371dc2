/*
 * Holds a counted list of particle states and runs them in lockstep. AddState and RemoveState must
 * be paired, since a state leaves only when its count runs out; the other calls pass on to every
 * entry.
 */
#include "engine/particles/zoStateRegistry.h"

#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleState.h"
#include "engine/particles/zoParticleTransition.h"

namespace zo {

void StateRegistry::AddState(ParticleState* state)
{
    for (Entry& entry : states_) {
        if (entry.state == state) {
            ++entry.count;
            return;
        }
    }
    states_.push_back({x::H<ParticleState>(state), 1});
    // A newcomer takes over the current debug setting, as SetDebugRender reaches only states
    // already listed.
    state->SetDebugRender(debugRender_);
}

void StateRegistry::RemoveState(ParticleState* state)
{
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        if (it->state != state)
            continue;
        if (it->count <= 1) {
            x::H<ParticleState> last = std::move(it->state);   // released after the unlink
            states_.erase(it);
        } else {
            --it->count;
        }
        return;
    }
}

void StateRegistry::Update()
{
    // Each phase finishes for all states before the next begins, so particles that a transition
    // moves into another state still get that state's operators and integration in the same
    // update.
    for (Entry& entry : states_)
        entry.state->UpdateTransitions();
    for (Entry& entry : states_)
        entry.state->UpdateOperators();
    for (Entry& entry : states_)
        entry.state->Integrate(FrameTime);
}

void StateRegistry::Submit()
{
    for (Entry& entry : states_)
        entry.state->Submit();
}

void StateRegistry::SetTransform(const x::Matrix4x4& world)
{
    for (Entry& entry : states_)
        entry.state->SetTransform(world);
}

void StateRegistry::SetDebugRender(bool on)
{
    debugRender_ = on;
    for (Entry& entry : states_)
        entry.state->SetDebugRender(on);
}

void StateRegistry::ReleaseTransitions()
{
    // The states stay held by their entries while their transitions go.
    for (Entry& entry : states_)
        entry.state->transitions.clear();
}

} // namespace zo
