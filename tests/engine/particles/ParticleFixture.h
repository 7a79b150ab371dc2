#pragma once
#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/particles/zoParticleMesh.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <string>
#include <vector>

namespace test {

// The recording device over a small window, the process's particle mesh on it, the
// shared random generator seeded and a frame time of a tenth of a second.
class ParticleFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OpenWindow(true, 64, 64);
        MakeGfx();
        MakeDevice();
        zo::particleMesh = new zo::ParticleMesh;
        zo::particleManager = new zo::ParticleManager;
        zo::particlesDrawn = 0;
        x::Rand::Shared().Seed(1);
        zo::FrameTime = 0.1f;
        script->calls.clear();
    }
    void TearDown() override
    {
        zo::particleMesh.Reset();
        zo::particleManager.Reset();
        zo::FrameTime = 0;
        DeviceFixture::TearDown();
    }
    // The locks of the device as "offset,size,flags)".
    std::vector<std::string> Locks() const
    {
        std::vector<std::string> out;
        for (const std::string& call : script->Calls("Lock("))
            out.push_back(call.substr(call.find(',') + 1));
        return out;
    }
    const zo::VertexC* Vertices(int32_t first = 0)
    {
        void* data = nullptr;
        zo::particleMesh->GetQuadBuffer()->GetVertexBuffer().GetInterface()->Lock(0, 0, &data, 0);
        return static_cast<const zo::VertexC*>(data) + first;
    }
    static zo::ParticleList Particles(size_t n)
    {
        zo::ParticleList list;
        for (size_t i = 0; i < n; ++i) {
            zo::Particle p;
            p.position = {float(i), 0, 0};
            list.push_back(p);
        }
        return list;
    }
};

} // namespace test
