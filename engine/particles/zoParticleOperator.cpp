/*
 * Changes the live particles of a state through animation curves and forces. Scale and colour are
 * worked out afresh from each particle's age, while ForceOperator hands the whole list to each of
 * its forces. An operator with no curve or no forces leaves the particles as they are.
 */
#include "engine/particles/zoParticleOperator.h"

#include "engine/particles/zoParticleForce.h"

namespace zo {

void ParticleOperator::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"ParticleOperator"); }

void ScaleOperator::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ScaleOperator", &x::NewObject<ScaleOperator>);
    cls.AddChildHandle(u"Anim", &ScaleOperator::anim, u"Scale change animation");
}

void ScaleOperator::Update(StateParticleList& particles)
{
    if (!anim)
        return;
    for (StateParticle& particle : particles) {
        x::Vector3_<float> v;
        anim->Evaluate(v, particle.age);
        // Always scaled from the untouched fourth factor, so the curve does not build up from
        // frame to frame: a base of 2 and a curve value of 0.5 give 1 every time.
        const float base = particle.scale[3];
        particle.scale[0] = base * v.x;
        particle.scale[1] = base * v.y;
        particle.scale[2] = base * v.z;
    }
}

void ColorOperator::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ColorOperator", &x::NewObject<ColorOperator>);
    cls.AddChildHandle(u"Anim", &ColorOperator::anim, u"Color change animation");
}

void ColorOperator::Update(StateParticleList& particles)
{
    if (!anim)
        return;
    for (StateParticle& particle : particles)
        anim->Evaluate(particle.color, particle.age);
}

// Defined here, where Force is a complete type; the header only declares it, and the list's
// handles need the full class to release it.
ForceOperator::ForceOperator() = default;
ForceOperator::~ForceOperator() = default;

void ForceOperator::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ForceOperator", &x::NewObject<ForceOperator>);
    cls.AddChildHandleList(u"Forces", &ForceOperator::forces, &ForceOperator::OnAddForce, u"");
}

// The force must not be null, as its transform is written here. The transform is set before
// UpdateWorld, so that call starts from the identity.
void ForceOperator::OnAddForce(Force* force)
{
    x::H<Force> held(force);
    forces.push_back(held);
    force->transform = x::Matrix4x4::Identity;
    force->UpdateWorld();
}

void ForceOperator::Update(StateParticleList& particles)
{
    for (const x::H<Force>& force : forces)
        if (force)
            force->Apply(particles);
}

void ForceOperator::DebugRender(const x::Color4_<float>& colour)
{
    for (const x::H<Force>& force : forces)
        if (force)
            force->DebugRender(colour);
}

} // namespace zo
