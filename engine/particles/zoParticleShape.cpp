/*
 * Turns a state's particle list into drawing calls in one of two ways: quads sent through the
 * shared particle mesh under the shape's material, or crosses of lines handed to the debug panel.
 * Neither way keeps anything between calls, so each pass draws what the list holds at that moment.
 * The base class carries the material handle and draws nothing itself.
 */
#include "engine/particles/zoParticleShape.h"

#include "engine/particles/zoParticleMesh.h"
#include "engine/scene/sff/zoDebugPanel.h"

namespace zo {

void ParticleShape::DescribeClass(x::StdClass& cls)
{
    cls.RegisterAbstract(u"ParticleShape");
    cls.AddChildHandle(u"Material", &ParticleShape::material);
}

void FacingShape::DescribeClass(x::StdClass& cls) { cls.Register(u"FacingShape", &x::NewObject<FacingShape>); }

void FacingShape::Render(StateParticleList& particles)
{
    // An empty list leaves the device as it is, material and all.
    if (!material || particles.empty() || !particleMesh)
        return;
    material->Apply();
    particleMesh->DrawStateParticles(particles);
}

void TickShape::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"TickShape", &x::NewObject<TickShape>);
    cls.AddPublicProperty(u"Size", &TickShape::size, u"");
}

void TickShape::Render(StateParticleList& particles)
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    for (const StateParticle& particle : particles) {
        const x::Vector3_<float>& p = particle.position;
        // Half lengths, because each line runs both ways from the centre: with size 1 and an x
        // scale of 2, hx is 1 and the line is 2 long.
        const float hx = particle.scale[0] * size * 0.5f;
        const float hy = particle.scale[1] * size * 0.5f;
        const float hz = particle.scale[2] * size * 0.5f;
        panel->AddLine(p - x::Vector3_<float>{hx, 0, 0}, p + x::Vector3_<float>{hx, 0, 0}, particle.color);
        panel->AddLine(p - x::Vector3_<float>{0, hy, 0}, p + x::Vector3_<float>{0, hy, 0}, particle.color);
        panel->AddLine(p - x::Vector3_<float>{0, 0, hz}, p + x::Vector3_<float>{0, 0, hz}, particle.color);
    }
}

} // namespace zo
