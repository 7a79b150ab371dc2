#pragma once
#include "base/xClassBuilder.h"
#include "base/xVariation.h"
#include "engine/particles/zoStateParticle.h"

namespace zo {

class ParticleState;

// Makes children of a parent particle in a destination state.
class IParticleSpawner : public x::ImplementType<IParticleSpawner> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Spawn(ParticleState* destination, const StateParticle& parent) = 0;
};

// By chance, a drawn number of children, each with a share of the parent's speed in a
// direction scattered around the parent's, and a share of its scale.
class ParticleSpawner : public x::ImplementType<ParticleSpawner, IParticleSpawner> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Spawn(ParticleState* destination, const StateParticle& parent) override;

    float GetSpawnable() const { return spawnable_; }
    // Held within 0 to 1.
    void SetSpawnable(float chance);
    // In degrees, held within 0 to 180; kept in radians.
    float GetDivergenceSpeed() const;
    void SetDivergenceSpeed(float degrees);
    float GetDivergenceRadians() const { return divergence_; }

    x::PartialVariation<int32_t> offspring{1, 0};
    x::PartialVariation<float> inheritSpeed{1, 0};
    x::PartialVariation<float> inheritScale{1, 0};

private:
    float spawnable_ = 1;
    float divergence_ = 0;
};

} // namespace zo
