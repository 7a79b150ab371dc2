// The practice screen as the player sees it, frame by frame: the client's own program
// started over the data its build writes, through its start-up to the practice table
// (table, room at "Full population", HUD), at 960 by 720, while a full-power break-off
// runs. Each frame is the client's whole frame: the message pump, input, sound, console
// and the game state's update, scene, HUD and present. The game advances 1/60 s a frame,
// so every run draws the same shot whatever its speed; when the balls come to rest the
// rack is set again and broken again. Timed: 600 frames after a warm-up.
//
// Counters: "frames_per_s"; "break_offs" and "moving_frames" (frames with a ball rolling)
// of the timed ones; "lp_threads" (LP_NUM_THREADS, -1 for llvmpipe's default); "cores".
// Goals: 30 frames a second on llvmpipe with its default threads; 1,000 on the recording
// backend on one core.
//
// The graphics are chosen as the client chooses them, before its device is made, so each
// figure is a run of its own (after cmake --build build/bench --target bench_table_frame):
//   build/bench/bench/bench_table_frame                          llvmpipe, private Xvfb
//   LP_NUM_THREADS=1 build/bench/bench/bench_table_frame         llvmpipe, one thread
//   VK_GRAPHICS=recording taskset -c 2 build/bench/bench/bench_table_frame
#include "base/xStr.h"
#include "bench/BenchClientRun.h"
#include "bench/BenchScratch.h"
#include "engine/frame/zoFrameTime.h"
#include "game/app/controller/game.h"
#include "game/app/program/game_program.h"
#include "game/app/net/net_session.h"
#include "game/app/screens/state_object.h"
#include "game/referee/snooker_game_referee.h"
#include "game/table/frame_state_host.h"
#include "game/table/snooker_shot_data.h"
#include "game/table/snooker_table.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/PhysicsTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 960, kHeight = 720;
// llvmpipe compiles a shader at its first draw: two seconds of play have drawn the screen
// with all of them.
constexpr int kWarmUpFrames = 120;
constexpr int kTimedFrames = 600;
constexpr double kFrameTime = 1.0 / 60;
// Thin on the right of the rack's apex, at full power with a touch of side: the balls
// roll for some 390 frames, so the timed frames hold a second break-off.
constexpr float kApexOffset = 0.03f, kSide = 0.2f, kPower = 1.0f;
constexpr uint32_t kShotSeed = 20240611u;
constexpr int32_t kApexRed = 1;

bool Recording()
{
    const char* graphics = std::getenv("VK_GRAPHICS");
    return graphics && std::strcmp(graphics, "recording") == 0;
}

// The client's program with the benchmark's part of each frame in front of the client's:
// the break-off whenever no shot runs, and the clock.
class BenchProgram : public g::GameProgram {
public:
    // The program's clock and meters run as ever; the game sees a fixed frame.
    void UpdateTime() override
    {
        g::GameProgram::UpdateTime();
        totalTime -= zo::FrameTime;
        zo::FrameTimeD = kFrameTime;
        zo::FrameTime = zo::UIFrameTime = static_cast<float>(kFrameTime);
        totalTime += zo::FrameTime;
    }
    void Frame() override
    {
        if (auto* referee = dynamic_cast<g::SnookerGameReferee*>(g::GameReferee); referee && !quitting)
            Drive(*referee);
        g::GameProgram::Frame();
    }

    double seconds = 0;
    int breakOffs = 0, movingFrames = 0, inactiveFrames = 0;

private:
    void Drive(g::SnookerGameReferee& referee)
    {
        g::SnookerTable* table = referee.GetTable();
        if (!table || !table->solver) {
            Quit();
            return;
        }
        const bool timing = frame_ >= kWarmUpFrames;
        if (frame_ == kWarmUpFrames)
            start_ = std::chrono::steady_clock::now();
        if (frame_ == kWarmUpFrames + kTimedFrames) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
            Quit();
            return;
        }
        // The player's window has the focus, which SDL's offscreen driver never reports.
        if (frame_ == 0 && !active)
            WindowProc({pf::WindowMessageKind::Activate, 1, nullptr});
        // Play offline, as the player presses it at the login screen.
        if (g::Game* game = g::GetGame(); game && game->GetStateId() == g::kStateLogin)
            game->StartOfflineGame(true);
        ++frame_;
        if (referee.GetState() != g::ERefereeState_ShotRunning) {
            BreakOff(referee, *table->solver);
            breakOffs += timing;
        }
        movingFrames += timing && table->solver->IsAnyBallMoving();
        // A window without the focus runs at the background rate.
        inactiveFrames += timing && !active;
    }

    // The rack set again, the frame started with the cue ball in the D, and the stroke
    // played by the cue as a received shot is, judged by the referee once its balls rest.
    static void BreakOff(g::SnookerGameReferee& referee, g::SnookerSolver& solver)
    {
        referee.Rerack();
        referee.StartFrame(true);
        float apex[3];
        solver.GetBallPosition(kApexRed, apex);
        const test::Stroke s =
            test::StrokeOf(solver, referee.GetCueBall(), {apex[0] + kApexOffset, apex[2], kSide, 0.0f, kPower, kShotSeed});
        g::SnookerShotData data;
        data.ballIndex = referee.GetCueBall();
        data.contact[0] = s.hit.x.raw, data.contact[1] = s.hit.y.raw, data.contact[2] = s.hit.z.raw;
        data.direction[0] = s.direction.x.raw, data.direction[1] = s.direction.y.raw,
        data.direction[2] = s.direction.z.raw;
        data.power = s.power.raw;
        data.seed = static_cast<int32_t>(s.seed);
        referee.SetShotData(data);
        referee.SetPlayShotMode();
        referee.SetState(g::ERefereeState_ShotRunning);
        referee.SetEnableDragBall(false);
        referee.UpdateStatus();
    }

    int frame_ = 0;
    std::chrono::steady_clock::time_point start_;
};

void BM_PracticeFrame(benchmark::State& state)
{
    const bool recording = Recording();
    if (recording)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    else if (!bench::UseSoftwareDisplay(state, kWidth, kHeight))
        return;
    setenv("ALSOFT_DRIVERS", "null", 0);
    bench::ScratchHome home("table-frame");
    // Up to date, as a player who plays offline is: the login screen, then the practice.
    zo::SetProgramArguments({u"/__up2date__", u"game:snookerEnv = \"Full population\";"});

    x::H<BenchProgram> program;
    for (auto _ : state) {
        program = new BenchProgram;
        bench::RunInDataFolder(*program);
        if (!program->errorText.empty() || program->seconds <= 0) {
            state.SkipWithError(program->errorText.empty() ? "the practice screen never stood"
                                                            : x::ToNarrow(program->errorText).c_str());
            break;
        }
        if (program->inactiveFrames > 0) {
            state.SkipWithError("the window lost the focus while timed");
            break;
        }
        state.SetIterationTime(program->seconds);
    }
    if (program && program->seconds > 0) {
        state.counters["frames_per_s"] = kTimedFrames / program->seconds;
        state.counters["break_offs"] = program->breakOffs;
        state.counters["moving_frames"] = program->movingFrames;
    }
    if (!recording)
        state.counters["lp_threads"] = bench::LlvmpipeThreads();
    state.counters["cores"] = std::thread::hardware_concurrency();
    state.SetLabel(recording ? "recording" : "llvmpipe");
    zo::SetProgram(nullptr);
}
BENCHMARK(BM_PracticeFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
