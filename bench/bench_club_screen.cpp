// The club screen as the player sees it, frame by frame: the client's own program started
// over the data its build writes, through its start-up to the login, then into the club
// "Bar" as the server's state change takes it there (the room, the painted sign, the club
// menu and its clock) at 960 by 720. Each frame is the client's whole frame: the message
// pump, input, sound, console and the club's update, scene, menu and present. The game
// advances 1/60 s a frame, so every run flies the same path whatever its speed. Timed: 300
// frames at rest at the entrance, then 360 frames of flights between the entrance and the
// tables, after a warm-up that flew there and back once.
//
// Counters: "rest_frames_per_s" and "flight_frames_per_s"; "flights" and "flying_frames"
// (frames with the camera between two places) of the timed flight frames; "lp_threads"
// (LP_NUM_THREADS, -1 for llvmpipe's default); "cores". Goal: 30 frames a second on
// llvmpipe with its default threads, at rest and in flight.
//
// After cmake --build build/bench --target bench_club_screen:
//   build/bench/bench/bench_club_screen                          llvmpipe, private Xvfb
//   LP_NUM_THREADS=1 build/bench/bench/bench_club_screen         llvmpipe, one thread
#include "base/xStr.h"
#include "bench/BenchClientRun.h"
#include "bench/BenchScratch.h"
#include "engine/frame/zoFrameTime.h"
#include "game/app/club/club_mode.h"
#include "game/app/controller/game.h"
#include "game/app/program/game_program.h"
#include "game/app/net/net_session.h"
#include "game/app/screens/state_club.h"
#include "platform/window/pfMainWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 960, kHeight = 720;
// llvmpipe compiles a shader at its first draw: a second in the club and a flight to the
// tables and back have drawn the screen with all of them.
constexpr int kWarmUpFrames = 120;
constexpr int kRestFrames = 300;
constexpr int kFlightFrames = 360;
constexpr double kFrameTime = 1.0 / 60;
// The login stands this many frames before the club is entered: its own first frames
// are no part of the measure.
constexpr int kLoginFrames = 10;
// A start-up that never reaches the login ends the run rather than hanging it.
constexpr int kMaxStartFrames = 6000;

// The client's program with the benchmark's part of each frame in front of the client's:
// into the club once the login stands, then the rest and the flights, and the clock.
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
        if (!quitting)
            Drive();
        g::GameProgram::Frame();
    }

    double restSeconds = 0, flightSeconds = 0;
    int flights = 0, flyingFrames = 0, inactiveFrames = 0;
    std::string failure;

private:
    enum Phase { Starting, WarmingUp, Resting, Flying };

    void Drive()
    {
        g::Game* game = g::GetGame();
        // The player's window has the focus, which SDL's offscreen driver never reports.
        if (!active && frame_ == 0)
            WindowProc({pf::WindowMessageKind::Activate, 1, nullptr});
        ++frame_;
        if (phase_ == Starting) {
            if (game && game->GetStateId() == g::kStateLogin)
                ++loginFrames_;
            if (loginFrames_ == kLoginFrames) {
                // Offline a state change switches at once, as the server's would online.
                game->SetClub(u"Bar", 0);
                game->SetState(g::kStateClub);
                Next(WarmingUp);
            } else if (frame_ > kMaxStartFrames) {
                Fail("the login never stood");
            }
            return;
        }
        auto* club = game ? dynamic_cast<g::ClubState*>(game->GetCurrentState()) : nullptr;
        if (!club) {
            Fail("the club state is not current");
            return;
        }
        const bool flying = club->GetMode() == g::Mode_Invalid;
        switch (phase_) {
        case WarmingUp:
            if (!flying && inPhase_ == kWarmUpFrames / 2)
                club->FlyTo(g::Mode_Tables);
            else if (!flying && club->GetMode() == g::Mode_Tables)
                club->FlyTo(g::Mode_Default);
            else if (!flying && inPhase_ > kWarmUpFrames / 2 && club->GetMode() == g::Mode_Default)
                Next(Resting);
            break;
        case Resting:
            inactiveFrames += !active;
            if (flying) {
                Fail("the camera flew while at rest");
                return;
            }
            if (inPhase_ == kRestFrames) {
                restSeconds = Elapsed();
                Next(Flying);
            }
            break;
        case Flying:
            inactiveFrames += !active;
            flyingFrames += flying;
            if (inPhase_ == kFlightFrames) {
                flightSeconds = Elapsed();
                Quit();
                return;
            }
            if (!flying) {
                club->FlyTo(club->GetMode() == g::Mode_Tables ? g::Mode_Default : g::Mode_Tables);
                ++flights;
            }
            break;
        case Starting:
            break;
        }
        ++inPhase_;
    }

    void Next(Phase phase)
    {
        phase_ = phase;
        inPhase_ = 0;
        start_ = std::chrono::steady_clock::now();
    }
    double Elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    void Fail(const char* why)
    {
        failure = why;
        Quit();
    }

    Phase phase_ = Starting;
    int frame_ = 0, loginFrames_ = 0, inPhase_ = 0;
    std::chrono::steady_clock::time_point start_;
};

void BM_ClubScreen(benchmark::State& state)
{
    if (!bench::UseSoftwareDisplay(state, kWidth, kHeight))
        return;
    setenv("ALSOFT_DRIVERS", "null", 0);
    bench::ScratchHome home("club-screen");
    // The login, as a player who is up to date sees it, rather than the practice table.
    zo::SetProgramArguments({u"/__up2date__"});

    x::H<BenchProgram> program;
    for (auto _ : state) {
        program = new BenchProgram;
        bench::RunInDataFolder(*program);
        if (!program->errorText.empty() || !program->failure.empty() || program->flightSeconds <= 0) {
            state.SkipWithError(!program->errorText.empty() ? x::ToNarrow(program->errorText).c_str()
                                : !program->failure.empty() ? program->failure.c_str()
                                                            : "the club screen never stood");
            break;
        }
        if (program->inactiveFrames > 0) {
            state.SkipWithError("the window lost the focus while timed");
            break;
        }
        state.SetIterationTime(program->restSeconds + program->flightSeconds);
    }
    if (program && program->restSeconds > 0 && program->flightSeconds > 0) {
        state.counters["rest_frames_per_s"] = kRestFrames / program->restSeconds;
        state.counters["flight_frames_per_s"] = kFlightFrames / program->flightSeconds;
        state.counters["flights"] = program->flights;
        state.counters["flying_frames"] = program->flyingFrames;
    }
    state.counters["lp_threads"] = bench::LlvmpipeThreads();
    state.counters["cores"] = std::thread::hardware_concurrency();
    state.SetLabel("llvmpipe");
    zo::SetProgram(nullptr);
}
BENCHMARK(BM_ClubScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
