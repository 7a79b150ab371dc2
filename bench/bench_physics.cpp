// The break-off shot simulated to rest on the full table, in frames of 16 ms, on one core.
// Counters: "sim_per_wall" is simulated seconds per wall second (goal: at least 1000, a
// 10-second shot in under 10 ms), "ticks_per_s" the simulation steps per wall second and
// "shot_s" the simulated length of the shot.
#include "tests/support/PhysicsTable.h"

#include <benchmark/benchmark.h>

namespace {

const test::Shot kBreakOff = {0.13f, 1.10f, 0.3f, 0.0f, 0.8f, 12345};

void BM_BreakOffToRest(benchmark::State& state)
{
    double simulated = 0.0;
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g::SnookerSolver solver;
        test::SetUpTable(solver);
        test::RackBalls(solver);
        solver.Start();
        test::StrikeShot(solver, 0, kBreakOff);
        state.ResumeTiming();
        const int frames = test::RunToRest(solver, 0.016f, 100000);
        benchmark::DoNotOptimize(frames);
        state.PauseTiming();
        const double seconds = (frames * 0.016 * 65536.0 - solver.GetTimeAccumulator().raw) / 65536.0;
        simulated += seconds;
        ticks += static_cast<int64_t>(seconds * 65536.0 / solver.GetTimeTickFixed().raw);
        state.ResumeTiming();
    }
    state.counters["sim_per_wall"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["shot_s"] = simulated / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BreakOffToRest)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
