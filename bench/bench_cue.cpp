// The cue and the balls of a table scene on the real solver, on one core.
// BM_AimingFrame: one frame of the aiming cue with the 21 other balls on the table (the
// clearance over every ball and the cushion, the waggle and the sight camera, then the
// guide lines with the dispersion fan on the recording device); goal: 20,000 frames a
// second. BM_RespotFullTable: the longest re-spot search, a colour on a table so full
// that every stage (its spot, the colour spots, the line toward the top cushion, the
// whole spiral) is tried and nothing is found; goal: under 16 ms.
#include "bench/BenchRecordingDevice.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoLineRenderer.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "game/table/snooker_pocket.h"
#include "tests/support/TableSceneBuilder.h"

#include <benchmark/benchmark.h>

namespace {

struct BoundTable {
    explicit BoundTable(const test::TableSceneOptions& options) : scene(test::LoadTableScene(options))
    {
        test::SetUpTableConstants(*solver);
        for (g::SnookerPocket* pocket : test::TableObjects<g::SnookerPocket>(scene->GetRoot()))
            pocket->Bind(solver.GetPtr());
        balls = test::TableObjects<g::SnookerBall>(scene->GetRoot());
    }
    void BindBalls()
    {
        for (g::SnookerBall* ball : balls)
            ball->Bind(solver.GetPtr());
    }

    x::H<zo::Scene> scene;
    x::H<g::SnookerSolver> solver{new g::SnookerSolver};
    std::vector<g::SnookerBall*> balls;
};

void BM_AimingFrame(benchmark::State& state)
{
    benchstage::RecordingDevice device;
    zo::SetLineRenderer(new zo::LineRenderer);
    BoundTable table({});
    table.BindBalls();
    g::SnookerCue* cue = test::TableObjects<g::SnookerCue>(table.scene->GetRoot()).front();
    cue->Bind(table.solver.GetPtr(), nullptr);
    cue->showDispersionLines = true;
    cue->SelectBall(0);
    cue->SetCueData(0, 0.0f, g::SnookerCue::kMinPitch);   // up the table into the reds
    zo::FrameTime = 1.0f / 60;
    for (auto _ : state) {
        cue->Update();
        cue->PreRender();
        device.script->calls.clear();
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    zo::SetLineRenderer(nullptr);
}

BENCHMARK(BM_AimingFrame)->UseRealTime();

void BM_RespotFullTable(benchmark::State& state)
{
    test::TableSceneOptions o;
    o.balls.clear();
    o.types.clear();
    const float step = 2 * test::kBallRadius + 0.0003f;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            o.balls.push_back({(col - 2) * step, (row - 2) * step});
            o.types.push_back(row == 2 && col == 2 ? 7 : 1);
        }
    o.cue = o.pointer = false;
    BoundTable table(o);
    table.solver->SetTableWidth(5 * step + 0.001f);
    table.solver->SetTableLength(5 * step + 0.001f);
    table.BindBalls();
    g::SnookerBall* black = table.balls[12];
    for (auto _ : state)
        benchmark::DoNotOptimize(black->Respot(black->GetSolverIndex()));
}

BENCHMARK(BM_RespotFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
