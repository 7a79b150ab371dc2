// Random bytes as one of the particle layer's object files: the first byte chooses the
// surface properties, a texture folder's bindings or a particle-system description, the
// rest is the file. Each is loaded as the program loads it; a loaded system is switched
// on, updated once with a seeded generator, cloned and updated again. Bad input ends in
// the loaders' errors, nothing else.
#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleSystem.h"
#include "engine/particles/zoSuperParticleSystem.h"
#include "engine/particles/zoSurfaceProps.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Asks for sound and particles at the origin, heading up.
class Contact : public zo::SoundEffectInitiator, public zo::ParticleEffectInitiator {
public:
    void GetSoundParams(x::Vector3_<float>& at, int32_t& value, bool& flag, bool& play) override
    {
        at = {0, 0, 0};
        value = 0;
        flag = true;
        play = true;
    }
    void GetParticleParams(x::Vector3_<float>& at, x::Vector3_<float>& heading) override
    {
        at = {0, 0, 0};
        heading = {0, 1, 0};
    }
};

void RunSystem(zo::ParticleSystem& system)
{
    system.SetEmitting(true);
    system.SetTransform(x::Matrix4x4::Identity);
    system.Update();
    x::Box_<float> bounds;
    system.GetParticleBounds(bounds);
    (void)system.IsFinished();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool pack = (fuzz::UseDataPack(), true);
    (void)pack;
    if (size < 1 || size > 1 << 15)
        return 0;
    x::Rand::Shared().Seed(1);
    zo::FrameTime = 0.1f;
    const uint8_t kind = data[0] % 3;
    try {
        if (kind == 0) {
            fuzz::WriteFile("textures/SurfaceProperties.xml", data + 1, size - 1);
            zo::SurfacePropsManager manager;
            Contact contact;
            for (int32_t a = -1; a < 4; ++a)
                for (int32_t b = -1; b < 4; ++b)
                    manager.Play(static_cast<zo::SoundEffectInitiator*>(&contact), a, b);
            if (manager.GetSurfaceName(manager.GetSurfaceId(u"cloth")).empty()) {
                std::fprintf(stderr, "a surface without a name\n");
                std::abort();
            }
        } else if (kind == 1) {
            fuzz::WriteFile("textures/table/BindSurfaces.xml", data + 1, size - 1);
            zo::SurfacePropsMap map;
            (void)map.GetSurfaceId(u"textures\\Table\\Cloth.DDS");
            (void)map.GetSurfaceId(u"textures\\table\\rail.dds");
        } else {
            fuzz::WriteFile("particles/fuzz.xml", data + 1, size - 1);
            x::H<x::ManipulatedObject> loaded = x::LoadObject(u"particles\\fuzz.xml");
            if (auto* system = x::DynamicCast<zo::ParticleSystem>(loaded.GetPtr())) {
                RunSystem(*system);
                x::H<zo::ParticleSystem> copy = system->Clone();
                if (!copy) {
                    std::fprintf(stderr, "a system without a clone\n");
                    std::abort();
                }
                RunSystem(*copy);
            }
            // A system of states runs a few more frames of varied length, moved each time,
            // and draws its states with their debug gizmos.
            if (auto* super = x::DynamicCast<zo::SuperParticleSystem>(loaded.GetPtr())) {
                super->SetDebugRenderEnable(true);
                for (int frame = 0; frame < 6; ++frame) {
                    zo::FrameTime = 0.05f * float(frame % 3);
                    x::Matrix4x4 world;
                    world.m[3][0] = float(frame);
                    super->SetTransform(world);
                    super->Update();
                    super->Submit();
                    if (zo::StateRegistry* registry = super->GetRegistry())
                        for (const zo::StateRegistry::Entry& entry : registry->GetStates())
                            entry.state->Render();
                }
            }
        }
    } catch (const x::Exception& e) {
        if (e.GetText().empty()) {
            std::fprintf(stderr, "an error without a text\n");
            std::abort();
        }
    }
    return 0;
}
