#pragma once
#include "base/xFixedPool.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoVertexBuffer.h"
#include "engine/frame/zoResource.h"
#include "engine/particles/zoParticle.h"
#include "engine/particles/zoStateParticle.h"
#include "engine/render/zoEffect.h"

#include <cstdint>
#include <functional>

namespace zo {

class Material;

using ParticleList = x::list<Particle>;

// The drawing resource all particle systems and sprites share: camera-facing quads in one
// ring of dynamic vertices, the sprite effect around them, and the camera's corner
// directions taken once a frame. Released and restored with the device.
class ParticleMesh : public x::RefCount, public CustomResource {
public:
    using PointVertex = zo::PointVertex;

    static constexpr int32_t kQuadVertices = 20000;
    static constexpr int32_t kPointVertices = 5000;
    // One lock holds this many quads (the ring's whole capacity); longer lists take
    // several locks.
    static constexpr int32_t kQuadsPerLock = kQuadVertices / 4;

    ParticleMesh();
    ~ParticleMesh() override;
    ParticleMesh(const ParticleMesh&) = delete;
    ParticleMesh& operator=(const ParticleMesh&) = delete;

    void BeginFrame();
    void Begin();
    void End();
    void DrawParticles(const ParticleList& particles, bool rotate);
    // Always turned by each particle's third angle.
    void DrawStateParticles(const StateParticleList& particles);

    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    DynamicBuffer<VertexBuffer, VertexC>* GetQuadBuffer() const { return quadBuffer_.GetPtr(); }
    DynamicBuffer<VertexBuffer, PointVertex>* GetPointBuffer() const { return pointBuffer_.GetPtr(); }
    const x::Matrix4x4& GetCameraMatrix() const { return cameraMatrix_; }
    const x::Vector3_<float>& GetCornerUL() const { return cornerUL_; }
    const x::Vector3_<float>& GetCornerUR() const { return cornerUR_; }

    x::H<Effect> effect;

private:
    x::Vector3_<float> cornerUL_;
    x::Vector3_<float> cornerUR_;
    x::H<DynamicBuffer<VertexBuffer, VertexC>> quadBuffer_;
    x::H<DynamicBuffer<VertexBuffer, PointVertex>> pointBuffer_;
    x::Matrix4x4 cameraMatrix_;
};

// Empty while no program state exists: every particle drawing then does nothing.
extern x::H<ParticleMesh> particleMesh;
// Particles drawn since the manager's last update.
extern uint32_t particlesDrawn;

// The callback once without a material; else once for every pass of the material.
void RunMaterialPasses(Material* material, const std::function<void()>& draw);

} // namespace zo
