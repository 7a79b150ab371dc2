/*
 * Collision answers for particles, singly or as a group. A deflector intersects the step from
 * prevPosition to position with its collider, then changes the particle in place and reports the
 * hit. A group passes the particle to its members and marks itself as being visited, so that a
 * cycle of groups ends instead of recursing for ever.
 */
#include "engine/particles/zoParticleDeflector.h"

namespace zo {

void IParticleDeflector::DescribeClass(x::StdClass& cls)
{
    using D = IParticleDeflector;
    cls.RegisterAbstract(u"IParticleDeflector");
    cls.AddPublicProperty(u"Deflect", &D::deflect, u"");
    cls.AddPublicProperty(u"RestitutionCoef", &D::restitutionCoef, u"");
}

void ParticleDeflector::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParticleDeflector", &x::NewObject<ParticleDeflector>);
    cls.AddChildHandle(u"Collider", &ParticleDeflector::collider, u"");
}

bool ParticleDeflector::Collide(StateParticle& particle)
{
    if (!collider)
        return false;
    x::Vector3_<float> hit, normal;
    if (!collider->Intersect(particle.prevPosition, particle.position, hit, normal))
        return false;
    if (deflect) {
        // Turns round the part of the velocity along the unit normal: (1,-2,0) against (0,1,0)
        // becomes (1,2,0).
        particle.velocity -= 2 * x::Dot(particle.velocity, normal) * normal;
        particle.position = hit + kLeaveTime * particle.velocity;
        // Both ends of the step move off the surface; an old prevPosition behind it would make the
        // next test cross the same surface again.
        particle.prevPosition = particle.position;
    }
    particle.velocity *= restitutionCoef;
    return true;
}

void ParticleDeflector::DebugRender(const x::Color4_<float>& colour)
{
    if (collider)
        collider->DebugRender(colour);
}

void ParticleDeflectorGroup::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParticleDeflectorGroup", &x::NewObject<ParticleDeflectorGroup>);
    cls.AddChildHandleList(u"Deflectors", &ParticleDeflectorGroup::deflectors, u"");
}

bool ParticleDeflectorGroup::Collide(StateParticle& particle)
{
    if (visiting_)
        return false;
    visiting_ = true;
    bool hit = false;
    // List order decides, not distance: an earlier member wins even if a later one was struck
    // sooner along the step. Null members are passed over.
    for (size_t i = 0; i < deflectors.size() && !hit; ++i)
        if (x::H<IParticleDeflector> member = deflectors[i])
            hit = member->Collide(particle);
    visiting_ = false;
    return hit;
}

void ParticleDeflectorGroup::DebugRender(const x::Color4_<float>& colour)
{
    if (visiting_)
        return;
    visiting_ = true;
    for (size_t i = 0; i < deflectors.size(); ++i)
        if (x::H<IParticleDeflector> member = deflectors[i])
            member->DebugRender(colour);
    visiting_ = false;
}

} // namespace zo
