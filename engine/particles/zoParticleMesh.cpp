/*
 * Draws particles as camera-facing quads built on the CPU in world space. BeginFrame takes the
 * camera's axes from the view matrix, Begin sets up the effect and device states, the two draw
 * methods fill the shared vertex buffer, and End closes the effect. The draw methods depend on the
 * axes of the last BeginFrame and on the identity world matrix set by Begin, so that order
 * matters. Without a device the buffers stay empty and the draw methods return at once.
 */
#include "engine/particles/zoParticleMesh.h"

#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoMaterial.h"

#include <bit>
#include <cmath>

namespace zo {

x::H<ParticleMesh> particleMesh;
uint32_t particlesDrawn = 0;

namespace {

// Two neighbouring corners are enough: the other two are their negatives, as the quad is centred
// on the particle.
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
    // The old buffers go first, so that after a restore without a device none is left over.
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
    // The inverse of the view matrix goes from camera to world space, so its rows 0 and 1 are the
    // camera's right and up axes in the world. The draw methods read them from here.
    cameraMatrix_ = device->state.view;
    cameraMatrix_.Invert();
    x::Matrix4x4::TransformDirection(cornerUL_, kUnitCornerUL, cameraMatrix_);
    x::Matrix4x4::TransformDirection(cornerUR_, kUnitCornerUR, cameraMatrix_);
}

void ParticleMesh::Begin()
{
    if (effect) {
        // Only one pass is opened, and it stays open for all drawing until End.
        effect->Begin(true);
        effect->NextPass();
    }
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // Render states are 32-bit integers, and this one expects the bits of a float, so a plain
    // conversion to an integer would set a wrong size.
    if (device->GetInterface())
        device->GetInterface()->SetRenderState(kPointSizeMax, std::bit_cast<uint32_t>(kMaxPointSize));
    // The quads' vertices are already in world space; any other world matrix would move them a
    // second time.
    device->state.SetWorldMatrix(x::Matrix4x4::Identity);
}

void ParticleMesh::End()
{
    if (effect)
        effect->End();
}

namespace {

// The quads of a list, as many locks as it takes: each particle's centre, colour and the
// two corner offsets come from `corners`, which fills k1 and k2 and answers the record's
// centre and colour.
template <class List, class Corners>
void DrawQuads(DynamicBuffer<VertexBuffer, VertexC>& buffer, const List& particles, Corners corners)
{
    auto next = particles.begin();
    size_t left = particles.size();
    while (left > 0) {
        // With 5000 quads a lock, a list of 12000 goes out as 5000, 5000 and 2000.
        const int32_t count = int32_t(std::min<size_t>(left, ParticleMesh::kQuadsPerLock));
        VertexC* v = buffer.Lock(4 * count);
        // A failed lock gives up the rest of the list; batches drawn before it stay drawn and
        // counted.
        if (!v)
            return;
        for (int32_t i = 0; i < count; ++i, ++next, v += 4) {
            x::Vector3_<float> k1, k2;
            const auto [position, colour] = corners(*next, k1, k2);
            // The order k1, k2, -k1, -k2 walks round the border, as a triangle fan needs; swapping
            // two of them would fold the quad.
            Put(v[0], position + k1, colour, 0, 1);
            Put(v[1], position + k2, colour, 1, 1);
            Put(v[2], position - k1, colour, 1, 0);
            Put(v[3], position - k2, colour, 0, 0);
            ++particlesDrawn;
        }
        const int32_t first = buffer.Unlock();
        // Drawn only after the unlock, which tells where the batch starts in the buffer. Fans
        // cannot be joined in one call, so each quad takes its own: quad 3 starts at first + 12.
        for (int32_t i = 0; i < count; ++i)
            buffer.Draw(pf::D3DPT_TRIANGLEFAN, first + 4 * i, 2);
        left -= size_t(count);
    }
}

// The corners of a quad of half size s turned by a about the view axis.
void Rotated(float s, float a, const x::Vector3_<float>& right, const x::Vector3_<float>& up,
             x::Vector3_<float>& k1, x::Vector3_<float>& k2)
{
    const float c = std::cos(a);
    const float n = std::sin(a);
    // At an angle of 0 this gives up - right and up + right, the same corners as the unrotated
    // quad. A quarter turn (c = 0, n = 1) carries the upper left corner to the upper right, so
    // positive angles turn clockwise on the screen.
    k1 = s * ((c + n) * up + (n - c) * right);
    k2 = s * ((c - n) * up + (c + n) * right);
}

} // namespace

void ParticleMesh::DrawParticles(const ParticleList& particles, bool rotate)
{
    GfxDevice* device = GetGfxDevice();
    if (particles.empty() || !device || !quadBuffer_)
        return;
    device->SetFVF(VertexC::kFVF);
    device->SetVertexBuffer(0, &quadBuffer_->GetVertexBuffer(), sizeof(VertexC));
    const x::Vector3_<float> right = Row(cameraMatrix_, 0);
    const x::Vector3_<float> up = Row(cameraMatrix_, 1);
    DrawQuads(*quadBuffer_, particles, [&](const Particle& p, x::Vector3_<float>& k1, x::Vector3_<float>& k2) {
        if (rotate) {
            Rotated(p.radius, p.angle, right, up, k1, k2);
        } else {
            // The corners were turned to the camera once in BeginFrame, which spares a sine and
            // cosine for each particle.
            k1 = p.radius * cornerUL_;
            k2 = p.radius * cornerUR_;
        }
        return std::pair{p.position, ColorToARGB(p.color)};
    });
}

void ParticleMesh::DrawStateParticles(const StateParticleList& particles)
{
    GfxDevice* device = GetGfxDevice();
    if (particles.empty() || !device || !quadBuffer_)
        return;
    device->SetFVF(VertexC::kFVF);
    device->SetVertexBuffer(0, &quadBuffer_->GetVertexBuffer(), sizeof(VertexC));
    const x::Vector3_<float> right = Row(cameraMatrix_, 0);
    const x::Vector3_<float> up = Row(cameraMatrix_, 1);
    DrawQuads(*quadBuffer_, particles,
              [&](const StateParticle& p, x::Vector3_<float>& k1, x::Vector3_<float>& k2) {
                  // Only the first scale factor counts, as half the side of a square quad; the
                  // other factors have no effect here.
                  Rotated(p.scale[0], p.orientation.z, right, up, k1, k2);
                  return std::pair{p.position, ColorToARGB(p.color)};
              });
}

void RunMaterialPasses(Material* material, const std::function<void()>& draw)
{
    if (!material) {
        draw();
        return;
    }
    material->Begin();
    // A material that offers no pass draws nothing, unlike an empty material, which draws once.
    while (material->NextPass())
        draw();
    material->End();
}

} // namespace zo
