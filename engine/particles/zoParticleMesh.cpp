#include "engine/particles/zoParticleMesh.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoMaterial.h"

#include <bit>
#include <cmath>

namespace zo {

x::H<ParticleMesh> particleMesh;
uint32_t particlesDrawn = 0;

namespace {

const x::Vector3_<float> kUnitCornerUL{-1, 1, 0};
const x::Vector3_<float> kUnitCornerUR{1, 1, 0};
// The device's largest point size: the graphics layer reports none of its own, and 64
// pixels is what every OpenGL 4.5 implementation draws.
constexpr pf::D3DRENDERSTATETYPE kPointSizeMax = static_cast<pf::D3DRENDERSTATETYPE>(166);
constexpr float kMaxPointSize = 64.0f;

x::Vector3_<float> Row(const x::Matrix4x4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

void Put(VertexC& v, const x::Vector3_<float>& p, uint32_t colour, float u, float t)
{
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.colour = colour;
    v.u = u;
    v.v = t;
}

} // namespace

ParticleMesh::ParticleMesh()
{
    RestoreDeviceObjects();
}

ParticleMesh::~ParticleMesh() = default;

void ParticleMesh::ReleaseDeviceObjects()
{
    quadBuffer_.Reset();
    pointBuffer_.Reset();
}

void ParticleMesh::RestoreDeviceObjects()
{
    ReleaseDeviceObjects();
    GfxDevice* device = GetGfxDevice();
    if (!device || !device->GetInterface())
        return;
    quadBuffer_ = new DynamicBuffer<VertexBuffer, VertexC>(kQuadVertices);
    pointBuffer_ = new DynamicBuffer<VertexBuffer, PointVertex>(kPointVertices, pf::D3DUSAGE_POINTS);
}

void ParticleMesh::BeginFrame()
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    cameraMatrix_ = device->state.view;
    cameraMatrix_.Invert();
    x::Matrix4x4::TransformDirection(cornerUL_, kUnitCornerUL, cameraMatrix_);
    x::Matrix4x4::TransformDirection(cornerUR_, kUnitCornerUR, cameraMatrix_);
}

void ParticleMesh::Begin()
{
    if (effect) {
        effect->Begin(true);
        effect->NextPass();
    }
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    if (device->GetInterface())
        device->GetInterface()->SetRenderState(kPointSizeMax, std::bit_cast<uint32_t>(kMaxPointSize));
    device->state.SetWorldMatrix(x::Matrix4x4::Identity);
}

void ParticleMesh::End()
{
    if (effect)
        effect->End();
}

void ParticleMesh::DrawParticles(const ParticleList& particles, bool rotate)
{
    GfxDevice* device = GetGfxDevice();
    if (particles.empty() || !device || !quadBuffer_)
        return;
    device->SetFVF(VertexC::kFVF);
    device->SetVertexBuffer(0, &quadBuffer_->GetVertexBuffer(), sizeof(VertexC));
    const x::Vector3_<float> right = Row(cameraMatrix_, 0);
    const x::Vector3_<float> up = Row(cameraMatrix_, 1);
    auto next = particles.begin();
    size_t left = particles.size();
    while (left > 0) {
        const int32_t count = int32_t(std::min<size_t>(left, kQuadsPerLock));
        VertexC* v = quadBuffer_->Lock(4 * count);
        if (!v)
            return;
        for (int32_t i = 0; i < count; ++i, ++next, v += 4) {
            const Particle& p = *next;
            const float s = p.radius;
            x::Vector3_<float> k1, k2;
            if (rotate) {
                const float c = std::cos(p.angle);
                const float n = std::sin(p.angle);
                k1 = s * ((c + n) * up + (n - c) * right);
                k2 = s * ((c - n) * up + (c + n) * right);
            } else {
                k1 = s * cornerUL_;
                k2 = s * cornerUR_;
            }
            const uint32_t colour = ColorToARGB(p.color);
            Put(v[0], p.position + k1, colour, 0, 1);
            Put(v[1], p.position + k2, colour, 1, 1);
            Put(v[2], p.position - k1, colour, 1, 0);
            Put(v[3], p.position - k2, colour, 0, 0);
            ++particlesDrawn;
        }
        const int32_t first = quadBuffer_->Unlock();
        for (int32_t i = 0; i < count; ++i)
            quadBuffer_->Draw(pf::D3DPT_TRIANGLEFAN, first + 4 * i, 2);
        left -= size_t(count);
    }
}

void ParticleMesh::DrawStateParticles(const StateParticleList& particles)
{
    GfxDevice* device = GetGfxDevice();
    if (particles.empty() || !device || !quadBuffer_)
        return;
    device->SetFVF(VertexC::kFVF);
    device->SetVertexBuffer(0, &quadBuffer_->GetVertexBuffer(), sizeof(VertexC));
    if (particles.size() > size_t(kQuadsPerLock))
        return;
    const int32_t count = int32_t(particles.size());
    VertexC* v = quadBuffer_->Lock(4 * count);
    if (!v)
        return;
    const x::Vector3_<float> right = Row(cameraMatrix_, 0);
    const x::Vector3_<float> up = Row(cameraMatrix_, 1);
    for (const StateParticle& p : particles) {
        const float s = p.scale[0];
        const float c = std::cos(p.orientation.z);
        const float n = std::sin(p.orientation.z);
        const x::Vector3_<float> k1 = s * ((c + n) * up + (n - c) * right);
        const x::Vector3_<float> k2 = s * ((c - n) * up + (c + n) * right);
        const uint32_t colour = ColorToARGB(p.color);
        Put(v[0], p.position + k1, colour, 0, 1);
        Put(v[1], p.position + k2, colour, 1, 1);
        Put(v[2], p.position - k1, colour, 1, 0);
        Put(v[3], p.position - k2, colour, 0, 0);
        v += 4;
        ++particlesDrawn;
    }
    const int32_t first = quadBuffer_->Unlock();
    for (int32_t i = 0; i < count; ++i)
        quadBuffer_->Draw(pf::D3DPT_TRIANGLEFAN, first + 4 * i, 2);
}

void RunMaterialPasses(Material* material, const std::function<void()>& draw)
{
    if (!material) {
        draw();
        return;
    }
    material->Begin();
    while (material->NextPass())
        draw();
    material->End();
}

} // namespace zo
