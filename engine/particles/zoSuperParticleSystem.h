#pragma once
#include "base/xFixedPool.h"
#include "engine/particles/zoParticleBirth.h"
#include "engine/particles/zoParticleSystem.h"
#include "engine/particles/zoStateRegistry.h"

namespace zo {

// The data-driven particle system: births feed states, and the states reached from the
// births gather in the system's registry, which updates, transforms and draws them.
class SuperParticleSystem : public x::ImplementType<SuperParticleSystem, ParticleSystem> {
public:
    SuperParticleSystem() = default;
    // Lets go of the states' transitions, so that states leading to each other are freed.
    ~SuperParticleSystem() override;
    SuperParticleSystem(const SuperParticleSystem&) = delete;

    static void DescribeClass(x::StdClass& cls);

    // The births, then the registry's passes.
    void Update() override;
    void Submit() override;
    void SetEmitting(bool emitting) override { emitting_ = emitting; }
    void SetTransform(const x::Matrix4x4& world) override;

    // The first birth brings the registry.
    void OnAddBirth(ParticleBirth* birth);
    bool GetDebugRenderEnable() const { return debugRenderEnable_; }
    void SetDebugRenderEnable(bool on);
    bool IsEmitting() const { return emitting_; }

    StateRegistry* GetRegistry() const { return registry_.GetPtr(); }
    const x::list<x::H<ParticleBirth>>& GetBirths() const { return births_; }

private:
    x::list<x::H<ParticleBirth>> births_;
    bool debugRenderEnable_ = false;
    x::H<StateRegistry> registry_;
    bool emitting_ = false;
};

} // namespace zo
