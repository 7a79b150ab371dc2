// A frame of the frame profiler as a busy frame gives it: 500 sections opened and closed,
// 100 chains of 5 nested ones, then the frame's end and its report into the debug panel
// (whose text is emptied after each frame, as the frame does after presenting). Goal:
// at most 0.2 ms a frame; the program prints the figure beside the goal.
#include "devtools/zoDebugPanelImpl.h"
#include "devtools/zoPerformanceAnalyzerImpl.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/sff/zoDebugPanel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kChains = 100;
constexpr int kDepth = 5;
constexpr double kGoalMilliseconds = 0.2;

void BM_ProfilerFrame(benchmark::State& state)
{
    std::vector<std::u16string> names;
    for (int chain = 0; chain < kChains; ++chain)
        for (int level = 0; level < kDepth; ++level)
            names.push_back(u"Section " + std::u16string(1, char16_t(u'A' + chain % 26)) +
                            std::u16string(1, char16_t(u'a' + chain / 26)) + u"." +
                            std::u16string(1, char16_t(u'0' + level)));
    x::H<zo::DebugPanelImpl> panel(new zo::DebugPanelImpl);
    zo::SetDebugPanel(panel.GetPtr());
    zo::PerformanceAnalyzerImpl analyzer;
    // The program's frame time as a 60 Hz frame gives it: without one every average is
    // 0 / 0 and the half-second windows never slide.
    const float savedFrameTime = zo::FrameTime;
    zo::FrameTime = 1.0f / 60;
    size_t lines = 0;
    for (auto _ : state) {
        analyzer.BeginFrame();
        for (int chain = 0; chain < kChains; ++chain) {
            for (int level = 0; level < kDepth; ++level)
                analyzer.BeginSection(names[size_t(chain * kDepth + level)].c_str());
            for (int level = 0; level < kDepth; ++level)
                analyzer.EndSection();
        }
        analyzer.EndFrame();
        analyzer.Report();
        lines = panel->GetTexts().size();
        panel->Clear();
    }
    zo::FrameTime = savedFrameTime;
    zo::SetDebugPanel(nullptr);
    state.counters["sections_per_frame"] = kChains * kDepth;
    state.counters["report_lines"] = double(lines);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProfilerFrame)->Unit(benchmark::kMillisecond);

// Prints the mean frame beside the goal after the runs.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations == 0)
                continue;
            const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::printf("profiler frame: %.4f ms (goal at most %.1f ms): %s\n", ms, kGoalMilliseconds,
                        ms <= kGoalMilliseconds ? "met" : "missed");
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
