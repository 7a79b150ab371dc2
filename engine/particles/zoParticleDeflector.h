#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "engine/particles/zoParamObject.h"
#include "engine/particles/zoStateParticle.h"

#include <vector>

namespace zo {

// Tests a particle's last step against something solid, answers the hit and, when it
// deflects, bounces the particle off; every hit scales the velocity by the restitution.
class IParticleDeflector : public x::ImplementType<IParticleDeflector> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual bool Collide(StateParticle& particle) = 0;
    virtual void DebugRender(const x::Color4_<float>& colour) { (void)colour; }

    bool deflect = false;
    float restitutionCoef = 1.0f;
};

// A deflector over one parametric volume.
class ParticleDeflector : public x::ImplementType<ParticleDeflector, IParticleDeflector> {
public:
    // The time the reflected particle moves on from the hit point, so that its next step
    // starts off the surface.
    static constexpr float kLeaveTime = 0.001f;

    static void DescribeClass(x::StdClass& cls);

    bool Collide(StateParticle& particle) override;
    void DebugRender(const x::Color4_<float>& colour) override;

    x::H<ParamObject> collider;
};

// Asks its members in turn; the first that is hit acts and ends the search. The group's
// own deflection fields are kept but unused.
class ParticleDeflectorGroup : public x::ImplementType<ParticleDeflectorGroup, IParticleDeflector> {
public:
    static void DescribeClass(x::StdClass& cls);

    bool Collide(StateParticle& particle) override;
    void DebugRender(const x::Color4_<float>& colour) override;

    std::vector<x::H<IParticleDeflector>> deflectors;

private:
    // A description may put a group inside itself; the inner visit then finds nothing.
    bool visiting_ = false;
};

} // namespace zo
