// The fountain of the state-particle picture test read from its description, its births
// raised so that 5,000 particles live (0.6 s in the first state, 1.2 s in the second),
// updated on its node (initializers, transitions, the force and colour curve, the
// integration) and drawn as facing quads through the shared particle mesh on the
// recording device, once a frame of a hundredth of a second.
// Goal: at least 500 frames a second on one core.
#include "bench/BenchRecordingDevice.h"
#include "bench/BenchScratch.h"
#include "base/xObjectXml.h"
#include "base/xRand.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/particles/zoParticleMesh.h"
#include "engine/particles/zoParticleState.h"
#include "engine/particles/zoParticleSystemNode.h"
#include "engine/particles/zoSuperParticleSystem.h"
#include "tests/engine/particles/StateParticlesDescription.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr float kFrameTime = 0.01f;
constexpr size_t kLive = 5000;

std::string Raised(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    return text;
}

struct Stage : benchstage::RecordingDevice {
    Stage()
    {
        const std::string folder = scratch.Path();
        if (chdir(folder.c_str()) != 0) {
            std::fprintf(stderr, "no folder for the description\n");
            std::exit(1);
        }
        std::string text = Raised(test::kFountainDescription, "Rate=\"60\"", "Rate=\"2790\"");
        text = Raised(text, "MaxParticles=\"400\"", "MaxParticles=\"5000\"");
        scratch.Write("fountain.xml", text);
        // The description's material names the client's own sprite effect.
        mkdir(scratch.Path("effects").c_str(), 0700);
        std::ifstream effect(VK_SOURCE_DIR "/data/effects/sprites.fx", std::ios::binary);
        std::ofstream(scratch.Path("effects/sprites.fx"), std::ios::binary) << effect.rdbuf();
        zo::CreateParticleGlobals();
        x::Rand::Shared().Seed(1);
        zo::FrameTime = kFrameTime;
        system = x::LoadObject<zo::SuperParticleSystem>(u"fountain.xml");
        if (!system) {
            std::fprintf(stderr, "the description did not load\n");
            std::exit(1);
        }
        node = new zo::ParticleSystemNode;
        node->system = system;
        node->SetControl(new zo::MatrixC);
        for (int frame = 0; frame < 200; ++frame)
            node->Update();
        for (const zo::StateRegistry::Entry& entry : system->GetRegistry()->GetStates())
            states.push_back(entry.state.GetPtr());
        script->calls.clear();
    }
    size_t Live() const
    {
        size_t n = 0;
        for (const zo::ParticleState* s : states)
            n += s->GetCount();
        return n;
    }

    bench::ScratchFolder scratch{"fountain"};
    x::H<zo::SuperParticleSystem> system;
    x::H<zo::ParticleSystemNode> node;
    std::vector<zo::ParticleState*> states;
};

void BM_DescribedFountainFrame(benchmark::State& state)
{
    static Stage stage;
    const size_t live = stage.Live();
    if (live < kLive * 98 / 100 || live > kLive * 102 / 100) {
        std::fprintf(stderr, "%zu particles live\n", live);
        std::exit(1);
    }
    for (auto _ : state) {
        stage.node->Update();
        zo::particleMesh->BeginFrame();
        zo::particleMesh->Begin();
        for (zo::ParticleState* s : stage.states)
            zo::RunMaterialPasses(s->GetMaterial(), [&] { s->Render(); });
        zo::particleMesh->End();
        benchmark::DoNotOptimize(zo::particlesDrawn);
        stage.script->calls.clear();
    }
    state.counters["particles"] = double(stage.Live());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DescribedFountainFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
