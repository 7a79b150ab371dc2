// 50 smoke systems of 200 live particles each, updated (age, motion, growth, turn, fade,
// death and emission) and drawn (one lock per system, one fan per particle) through the
// shared particle mesh on the recording device, as the particle manager runs them once
// a frame. Goal: at least 500 frames a second on one core. The recording device keeps a
// line per call; the lines are dropped every frame, inside the timing.
#include "bench/BenchRecordingDevice.h"
#include "base/xRand.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/particles/zoParticleManager.h"
#include "engine/particles/zoParticleMesh.h"
#include "engine/particles/zoSmokeParticleSystem.h"
#include "platform/gfx/pfGfxRecording.h"
#include "script/console/zoEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kSystems = 50;
constexpr int kParticles = 200;
// A particle every hundredth of a second living two seconds: 200 alive at a frame of 0.01.
constexpr float kFrameTime = 0.01f;

struct Stage : benchstage::RecordingDevice {
    Stage()
    {
        zo::CreateParticleGlobals();
        x::Rand::Shared().Seed(1);
        zo::FrameTime = kFrameTime;
        for (int i = 0; i < kSystems; ++i) {
            x::H<zo::SmokeParticleSystem> smoke(new zo::SmokeParticleSystem);
            smoke->SetEmitSpeed(kFrameTime);
            smoke->lifeTime = kParticles * kFrameTime;
            smoke->initRadius = 0.2f;
            smoke->radiusSpeed = 1;
            smoke->angleSpeed = 1;
            smoke->randomizeAngle = true;
            smoke->positionVariation = 0.5f;
            smoke->direction = {0, 1, 0};
            smoke->acceleration = {0.1f, -0.2f, 0};
            smoke->SetColors({0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1});
            smoke->SetFadeInTime(0.2f);
            smoke->SetInitAlpha(0);
            smoke->SetFadeInAlpha(1);
            smoke->SetFadeOutAlpha(0);
            smoke->SetFadeOutTime(0.8f);
            smoke->SetPosition({float(i), 0, 0});
            smoke->SetEmitting(true);
            zo::particleManager->Add(smoke);
            systems.push_back(smoke);
        }
        // Run up to the steady state: every system at its full count.
        for (int frame = 0; frame < kParticles + 10; ++frame)
            zo::particleManager->Update();
        script->calls.clear();
    }

    std::vector<x::H<zo::SmokeParticleSystem>> systems;
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

void BM_SmokeFrame(benchmark::State& state)
{
    Stage& stage = TheStage();
    size_t live = 0;
    for (const auto& s : stage.systems)
        live += s->particles.size();
    if (live < size_t(kSystems) * (kParticles - 2)) {
        std::fprintf(stderr, "only %zu particles live\n", live);
        std::exit(1);
    }
    for (auto _ : state) {
        zo::particleManager->Update();
        zo::particleMesh->BeginFrame();
        zo::particleMesh->Begin();
        zo::particleManager->DrawAll();
        zo::particleMesh->End();
        benchmark::DoNotOptimize(zo::particlesDrawn);
        stage.script->calls.clear();
    }
    state.counters["particles"] = double(live);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmokeFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
