// One super particle system of 20,000 particles in five states of 4,000, at a frame of a
// hundredth of a second: 4,000 births a second feed the first state, and particles age
// from state to state, one second in each; the second state bounces them off a plane,
// the third leaves a time trail into the last, which is full and drops its oldest. Every
// frame walks each state once per transition and integrates every particle.
// Goal: at least 10 million particle updates a second on one core.
#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/particles/zoParamPlane.h"
#include "engine/particles/zoParticleBirth.h"
#include "engine/particles/zoParticleDeflector.h"
#include "engine/particles/zoParticleTransitionKinds.h"
#include "engine/particles/zoParticleTransitionTrail.h"
#include "engine/particles/zoSuperParticleSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kStates = 5;
constexpr uint32_t kPerState = 4000;
constexpr float kFrameTime = 0.01f;

x::H<zo::AgeTransition> AgeOn(zo::ParticleState* to, float maxAge)
{
    x::H<zo::AgeTransition> t(new zo::AgeTransition);
    t->maxAge = maxAge;
    t->removeParticle = true;
    t->SetDestState(to);
    return t;
}

float U() { return float(x::Rand::Shared().Next()) / 32767.0f; }

struct Ladder {
    x::H<zo::SuperParticleSystem> system{new zo::SuperParticleSystem};
    x::H<zo::ParticleState> states[kStates];

    Ladder()
    {
        x::Rand::Shared().Seed(1);
        zo::FrameTime = kFrameTime;
        for (int i = 0; i < kStates; ++i) {
            states[i] = new zo::ParticleState;
            // Room to spare but in the last, which is the sink.
            states[i]->SetMaxParticles(i + 1 < kStates ? 2 * kPerState : kPerState);
        }
        x::H<zo::CollisionTransition> bounce(new zo::CollisionTransition);
        x::H<zo::ParticleDeflector> floor(new zo::ParticleDeflector);
        floor->collider = new zo::ParamPlane;
        floor->deflect = true;
        floor->restitutionCoef = 0.9f;
        bounce->deflector = floor;
        states[1]->OnAddTransition(bounce.GetPtr());
        x::H<zo::TrailSpawn> trail(new zo::TrailSpawn);
        trail->SetDestState(states[kStates - 1].GetPtr());
        states[2]->OnAddTransition(trail.GetPtr());
        for (int i = 0; i < kStates; ++i)
            states[i]->OnAddTransition(
                AgeOn(i + 1 < kStates ? states[i + 1].GetPtr() : nullptr, float(i + 1)).GetPtr());
        x::H<zo::TimeBirth> birth(new zo::TimeBirth);
        birth->SetRate(kPerState);
        birth->SetDestState(states[0].GetPtr());
        system->OnAddBirth(birth.GetPtr());
        for (int i = 0; i < kStates; ++i) {
            for (uint32_t k = 0; k < kPerState; ++k) {
                zo::StateParticle p;
                p.Reset();
                p.age = float(i) + float(k) / kPerState;
                p.position = {U() * 10 - 5, U() * 2, U() * 10 - 5};
                p.velocity = {U() - 0.5f, -U() * 4, U() - 0.5f};
                states[i]->AddParticle(p);
            }
        }
    }
    size_t Live() const
    {
        size_t n = 0;
        for (const auto& s : states)
            n += s->GetCount();
        return n;
    }
};

void BM_StateParticlesFrame(benchmark::State& state)
{
    Ladder ladder;
    if (ladder.Live() != kStates * kPerState) {
        std::fprintf(stderr, "the states did not fill\n");
        std::abort();
    }
    size_t updated = 0;
    for (auto _ : state) {
        updated += ladder.Live();
        ladder.system->Update();
    }
    state.SetItemsProcessed(int64_t(updated));
    state.counters["particles"] = double(ladder.Live());
    state.counters["updates/s"] = benchmark::Counter(double(updated), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StateParticlesFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
