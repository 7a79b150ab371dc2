/*
 * Draws the phase's queue through a separately registered particle mesh, between the start and end
 * of its effect, and does nothing while none is registered.
 */
#include "engine/render/zoParticlePhase.h"

namespace zo {

namespace {

PipelineParticles* particles = nullptr;

} // namespace

PipelineParticles* GetPipelineParticles() { return particles; }

void SetPipelineParticles(PipelineParticles* value) { particles = value; }

void ParticlePhase::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ParticlePhase", &x::NewObject<ParticlePhase>);
}

void ParticlePhase::Render()
{
    PipelineParticles* mesh = particles;
    if (!mesh)
        return;
    mesh->TakeCameraOrientation();
    mesh->BeginEffect();
    try {
        mesh->PrepareSystems();
        GetQueue()->Render(false);
    } catch (...) {
        // The effect must be closed before the exception leaves, because Pipeline::Render catches
        // it and draws the phases again.
        mesh->EndEffect();
        throw;
    }
    mesh->EndEffect();
}

} // namespace zo
