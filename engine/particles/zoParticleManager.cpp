/*
 * Owns the process-wide particle mesh and manager, and ties them to the render pipeline and to the
 * program state. Each frame the manager updates its systems and drops the finished ones, and the
 * pipeline later calls back through an adapter to draw those left. Both sides reach the globals
 * through small static objects that look them up on every call, so the globals can be replaced or
 * emptied between calls.
 */
#include "engine/particles/zoParticleManager.h"

#include "base/xFormat.h"
#include "engine/frame/zoPerformanceScope.h"
#include "engine/particles/zoParticleMesh.h"
#include "engine/render/zoParticlePhase.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoCameraManipulators.h"

namespace zo {

x::H<ParticleManager> particleManager;

namespace {

// The particle phase's view of the process-wide mesh and manager.
class MeshForPipeline : public PipelineParticles {
public:
    void TakeCameraOrientation() override
    {
        if (particleMesh)
            particleMesh->BeginFrame();
    }
    void BeginEffect() override
    {
        if (particleMesh)
            particleMesh->Begin();
    }
    void PrepareSystems() override
    {
        if (particleManager)
            particleManager->DrawAll();
    }
    void EndEffect() override
    {
        if (particleMesh)
            particleMesh->End();
    }
};

MeshForPipeline meshForPipeline;

} // namespace

// An empty handle is dropped here, which lets Update and DrawAll use each entry without a test.
void ParticleManager::Add(const x::H<ParticleSystem>& system)
{
    if (system)
        systems_.push_back(system);
}

void ParticleManager::Update()
{
    PerformanceScope scope(u"ParticleUpdate");
    // Cleared before any system runs; the drawing that follows counts up again, so until this
    // point the number is that of the last frame.
    particlesDrawn = 0;
    for (auto it = systems_.begin(); it != systems_.end();) {
        // Held here, so a system that drops itself from elsewhere lives to the end of its turn.
        x::H<ParticleSystem> system = *it;
        system->Update();
        // Asked after the update, so a system that finishes this frame is not drawn again from
        // this list.
        if (system->IsFinished())
            it = systems_.erase(it);
        else
            ++it;
    }
    if (DebugPanel* panel = GetDebugPanel())
        panel->AddText(x::FormatString(u"nParticleSystems=%d", int32_t(systems_.size())));
}

void ParticleManager::DrawAll()
{
    if (!particleMesh)
        return;
    for (const x::H<ParticleSystem>& system : systems_)
        system->DrawImmediate();
}

void CreateParticleGlobals()
{
    particleMesh = new ParticleMesh;
    // A missing sprite effect leaves the quads to the device's own states.
    LoadEffect(particleMesh->effect, u"effects\\sprites.fx", false, false);
    particleManager = new ParticleManager;
    // Connected last, when the mesh and the manager both exist.
    SetPipelineParticles(&meshForPipeline);
}

void ReleaseParticleGlobals()
{
    // Disconnected first, so the pipeline no longer holds the adapter while the globals are
    // emptied.
    SetPipelineParticles(nullptr);
    particleMesh.Reset();
    particleManager.Reset();
}

void UpdateParticleGlobals()
{
    if (particleManager)
        particleManager->Update();
}

namespace {

class ParticleStateServices : public StateParticles {
public:
    void Create() override { CreateParticleGlobals(); }
    void Release() override { ReleaseParticleGlobals(); }
    void Update() override { UpdateParticleGlobals(); }
    int32_t GetLive() const override { return static_cast<int32_t>(particlesDrawn); }
};

ParticleStateServices g_stateServices;

} // namespace

void ConnectParticleStateServices() { SetStateParticles(&g_stateServices); }
void DisconnectParticleStateServices() { SetStateParticles(nullptr); }

} // namespace zo
