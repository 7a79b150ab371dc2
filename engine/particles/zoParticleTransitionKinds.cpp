/*
 * Two conditions under which a state's particles are acted on, one by age and one by collision.
 * Both walk the list in the same way: test the particle, let the spawner make children in the
 * destination state, then let Meet re-age, move or erase it. The iterator is advanced by hand only
 * when Meet reports that the particle stayed, since an erase already moves it on.
 */
#include "engine/particles/zoParticleTransitionKinds.h"

#include <cstdint>

namespace zo {

void AgeTransition::DescribeClass(x::StdClass& cls)
{
    using T = AgeTransition;
    cls.Register(u"AgeTransition", &x::NewObject<T>);
    cls.AddPublicProperty(u"MaxAge", &T::maxAge, u"In seconds");
    cls.AddChildHandle(u"Spawner", &T::spawner, u"");
}

void AgeTransition::Update(StateParticleList& particles)
{
    // Only the particles present when the walk began.
    size_t left = particles.size();
    for (auto it = particles.begin(); left > 0 && it != particles.end(); --left) {
        // The test is strict: with maxAge 1, a particle of age exactly 1 is passed over.
        if (!(it->age > maxAge)) {
            ++it;
            continue;
        }
        if (spawner) {
            // The spawner gets a copy, as the destination can be the state being walked and the
            // parent must not depend on its list.
            const StateParticle parent = *it;
            spawner->Spawn(GetDestState(), parent);
        }
        if (!Meet(particles, it))
            ++it;
    }
}

void CollisionTransition::DescribeClass(x::StdClass& cls)
{
    using T = CollisionTransition;
    cls.Register(u"CollisionTransition", &x::NewObject<T>);
    cls.AddChildHandle(u"Deflector", &T::deflector, u"");
    cls.AddChildHandle(u"Spawner", &T::spawner, u"");
    cls.AddPublicProperty(u"SpawnOnCollisionNumber", &T::spawnOnCollisionNumber,
                          u"Spawn children on specified collision number");
    cls.AddPublicProperty(u"IsDeleteParent", &T::isDeleteParent, u"Need to delete parent");
    cls.AddPublicProperty(u"IsSpawnOnEachCollision", &T::isSpawnOnEachCollision, u"Spawn children on each collision");
    cls.AddPublicProperty(u"MaxCollisionNumber", &T::maxCollisionNumber, u"Max number of collisions (0 - infinite)");
}

void CollisionTransition::Update(StateParticleList& particles)
{
    if (!deflector)
        return;
    size_t left = particles.size();
    for (auto it = particles.begin(); left > 0 && it != particles.end(); --left) {
        if (!deflector->Collide(*it)) {
            ++it;
            continue;
        }
        if (spawner) {
            // The count is compared before it grows: the first counted hit is hit 0.
            if (isSpawnOnEachCollision || it->collisionCount == spawnOnCollisionNumber) {
                const StateParticle parent = *it;
                spawner->Spawn(GetDestState(), parent);
                if (isDeleteParent || it->collisionCount >= maxCollisionNumber)
                    it->MarkForRemoval();
            }
            // The count stops at the largest value, since overflowing a signed integer is
            // undefined.
            if (it->collisionCount < INT32_MAX)
                ++it->collisionCount;
        }
        if (!Meet(particles, it))
            ++it;
    }
    // Runs after the walk, when no iterator into the list is still in use.
    particles.remove_if([](const StateParticle& p) { return p.IsMarkedForRemoval(); });
}

void CollisionTransition::DebugRender(const x::Color4_<float>& colour)
{
    if (deflector)
        deflector->DebugRender(colour);
}

} // namespace zo
