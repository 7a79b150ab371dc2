#pragma once
#include "engine/render/zoRenderPhase.h"

namespace zo {

// What the particle phase needs of the particle systems: the shared particle mesh with
// its effect, and the manager that lets each live system prepare its drawing. The
// particle library fills it in; null while there is no particle mesh.
class PipelineParticles {
public:
    virtual ~PipelineParticles() = default;
    virtual void TakeCameraOrientation() = 0;   // from the device's view transform
    virtual void BeginEffect() = 0;             // at its first pass, with the point states
    virtual void PrepareSystems() = 0;          // nothing without a manager
    virtual void EndEffect() = 0;
};

PipelineParticles* GetPipelineParticles();
void SetPipelineParticles(PipelineParticles* particles);   // not owned

// Draws its queue through the particle mesh instead of material passes.
class ParticlePhase : public x::ImplementType<ParticlePhase, RenderPhase> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Render() override;
};

} // namespace zo
