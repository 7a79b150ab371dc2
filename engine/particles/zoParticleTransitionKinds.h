#pragma once
#include "engine/particles/zoParticleDeflector.h"
#include "engine/particles/zoParticleSpawner.h"
#include "engine/particles/zoParticleTransition.h"

#include <cstdint>

namespace zo {

// Acts on the particles older than MaxAge (strictly), handing each to the spawner
// first.
class AgeTransition : public x::ImplementType<AgeTransition, ConditionalParticleTransition> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Update(StateParticleList& particles) override;

    float maxAge = 1.0f;
    x::H<ParticleSpawner> spawner;
};

// Acts on the particles that hit the deflector in their last step. While a spawner is
// set, hits are counted, children spawned on each hit or on one numbered hit, and the
// parent marked for removal after spawning when asked to or when it has had its number
// of hits; marked parents that stay in the state are removed after the walk.
class CollisionTransition : public x::ImplementType<CollisionTransition, ConditionalParticleTransition> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Update(StateParticleList& particles) override;
    void DebugRender(const x::Color4_<float>& colour) override;

    x::H<IParticleDeflector> deflector;
    x::H<ParticleSpawner> spawner;
    int32_t spawnOnCollisionNumber = 0;
    bool isDeleteParent = false;
    bool isSpawnOnEachCollision = true;
    int32_t maxCollisionNumber = 0;
};

} // namespace zo
