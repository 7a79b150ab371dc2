#pragma once
#include "base/xFixedPool.h"
#include "base/xSmartPtr.h"
#include "engine/particles/zoParticleSystem.h"

#include <cstddef>

namespace zo {

// The free-standing systems (those the surface effects start): updated once a frame,
// dropped when they report finished, drawn first in the particle phase.
class ParticleManager : public x::RefCount {
public:
    void Add(const x::H<ParticleSystem>& system);
    void Update();
    void DrawAll();

    size_t GetCount() const { return systems_.size(); }
    const x::list<x::H<ParticleSystem>>& GetSystems() const { return systems_; }

private:
    x::list<x::H<ParticleSystem>> systems_;
};

// Empty while no program state exists.
extern x::H<ParticleManager> particleManager;

// What a program state does with the particle layer. Create makes the mesh (with
// "effects\sprites.fx"), then the manager, replacing both, and hands the mesh to the
// render pipeline's particle phase; Release empties the mesh, then the manager.
void CreateParticleGlobals();
void ReleaseParticleGlobals();
// At the end of the frame's update phase, paused or not.
void UpdateParticleGlobals();

// Puts these three into the program state's scene services (and takes them away), with
// the particles drawn last frame as its live count.
void ConnectParticleStateServices();
void DisconnectParticleStateServices();

} // namespace zo
