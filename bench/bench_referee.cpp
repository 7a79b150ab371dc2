// The referee's judging of a practice shot on the real solver, on one core.
// BM_EvaluateShotSearchingTheD: a foul on the last red, which the six colours enclose in a
// ring, with the cue ball in hand in the D: the incoming player is snookered from every
// place of the D, so the whole search (the baulk line, the arc and the grid) runs, each
// place testing the line of sight past every ball of the solver's 22; goal: under 2 ms.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/frame/zoFrameTime.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_pocket.h"
#include "game/table/snooker_table.h"
#include "tests/support/TableSceneBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kRingColours = 6;
constexpr float kRingRadius = 0.0530f;   // six balls round one, all but touching: no line passes

void BM_EvaluateShotSearchingTheD(benchmark::State& state)
{
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    // The last red in a ring of the six colours just apart, the other reds potted below
    // the table, the cue ball in the D.
    test::TableSceneOptions o;
    o.cue = o.pointer = false;
    o.balls[0] = {0.1f, -1.15f};
    const test::BallSpot red{0.45f, 0.45f};
    o.balls[15] = red;
    for (int i = 0; i < kRingColours; ++i) {
        const float a = 6.2831853f * float(i) / kRingColours;
        o.balls[size_t(16 + i)] = {red.x + kRingRadius * std::sin(a), red.z + kRingRadius * std::cos(a)};
    }
    x::H<zo::Scene> scene = test::LoadTableScene(o);
    x::H<g::SnookerTable> table(new g::SnookerTable);
    table->solver = new g::SnookerSolver;
    test::SetUpTableConstants(*table->solver);
    for (g::SnookerPocket* pocket : test::TableObjects<g::SnookerPocket>(scene->GetRoot()))
        pocket->Bind(table->solver.GetPtr());
    for (g::SnookerBall* ball : test::TableObjects<g::SnookerBall>(scene->GetRoot())) {
        ball->Bind(table->solver.GetPtr());
        table->balls.emplace_back(ball);
    }
    for (int i = 1; i < 15; ++i) {
        const float below[3] = {0.0f, -1.0f, -10.0f - float(i)};
        table->solver->SetBallPosition(i, below);
        table->solver->SetBallPotted(i, true);
    }

    g::SnookerGameReferee referee;
    referee.SetTable(table.GetPtr());
    referee.NumPlayers = 2;
    referee.Local = true;
    referee.players[0].Name = u"ann";
    referee.players[1].Name = u"bob";
    referee.CueBall = 0;
    zo::FrameTime = 0;
    int64_t snookered = 0;
    for (auto _ : state) {
        referee.State = g::ERefereeState_ShotRunning;
        referee.EnableDragBall = true;
        referee.players[0].Score = referee.players[1].Score = 0;
        referee.shot.Player = 0;
        referee.shot.BallOnType = referee.shot.BookedBallType = 1;
        referee.shot.FirstBallType = -1;
        referee.shot.ShotBallcode = 0;
        referee.EvaluateShot();
        snookered += referee.shot.FreeBall ? 1 : 0;
    }
    // Every iteration must have run the whole search and found the snooker.
    state.counters["snookered"] = double(snookered) / double(std::max<int64_t>(1, state.iterations()));
    x::g_PackManager.Reset();
}

BENCHMARK(BM_EvaluateShotSearchingTheD)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
