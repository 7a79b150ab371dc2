#pragma once
#include "base/xFixedPool.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"

#include <cstdint>

namespace zo {

class ParticleState;

// The states one super particle system reaches through its births and transitions, in
// the depth-first order they were reached. It holds them; each counts how often it
// was added.
class StateRegistry : public x::RefCount {
public:
    struct Entry {
        x::H<ParticleState> state;
        uint32_t count = 0;
    };

    void AddState(ParticleState* state);
    void RemoveState(ParticleState* state);

    // Every state's transitions, then every state's operators, then one integration
    // step for every particle.
    void Update();
    void Submit();
    void SetTransform(const x::Matrix4x4& world);
    // Stored here and in every registered state.
    void SetDebugRender(bool on);
    bool GetDebugRender() const { return debugRender_; }

    const x::list<Entry>& GetStates() const { return states_; }
    // Drops every state's transitions, so that states leading to each other let go.
    void ReleaseTransitions();

private:
    x::list<Entry> states_;
    bool debugRender_ = false;
};

} // namespace zo
