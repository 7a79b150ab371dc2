/*
 * Links states together: a transition holds the state it feeds and hands its registry on to it,
 * whichever of the two is set first. For conditional transitions it also carries out the common
 * ending, re-aging a particle and then moving or erasing it.
 */
#include "engine/particles/zoParticleTransition.h"

namespace zo {

void ParticleTransition::DescribeClass(x::StdClass& cls)
{
    using T = ParticleTransition;
    cls.RegisterAbstract(u"ParticleTransition");
    cls.AddProtectedChildHandle(u"DestState", &T::GetDestState, &T::SetDestState, u"");
}

void ParticleTransition::SetDestState(ParticleState* state)
{
    destState_ = state;
    if (state)
        state->SetRegistry(registry_.Get());
}

void ParticleTransition::SetRegistry(StateRegistry* registry)
{
    registry_ = registry;
    if (ParticleState* state = destState_.GetPtr())
        state->SetRegistry(registry);
}

void ConditionalParticleTransition::DescribeClass(x::StdClass& cls)
{
    using T = ConditionalParticleTransition;
    cls.RegisterAbstract(u"ConditionalParticleTransition");
    cls.AddPublicProperty(u"RemoveParticle", &T::removeParticle, u"");
    cls.AddPublicProperty(u"RestartParticleAge", &T::restartParticleAge, u"");
}

bool ConditionalParticleTransition::Meet(StateParticleList& particles, StateParticleList::iterator& at)
{
    // Re-aging comes before the copy is taken, so a moved particle arrives with age 0.
    if (restartParticleAge)
        at->age = 0;
    if (!removeParticle)
        return false;
    // Without a destination the particle is simply erased, which is how a transition ends a
    // particle's life.
    if (ParticleState* dest = GetDestState()) {
        const StateParticle moving = *at;   // the destination may be this very list
        dest->AddParticle(moving);
    }
    at = particles.erase(at);
    return true;
}

} // namespace zo
