// The HUD's frame: 40 of its controls (bars, check counters, labels) set, updated and
// drawn with their outlines on the recording device, beside as many of the toolkit's
// plain progress bars. Goal: the HUD takes at most 1.5 times the toolkit bars' time.
#include "game/hud/hud_check_counter.h"
#include "game/hud/hud_label.h"
#include "game/hud/hud_progress.h"
#include "tests/support/LayoutHostRecording.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"
#include "ui/uiScreenLines.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times one frame over two trees of equal size, so that the two reported times can be set directly
// against each other. Each benchmark starts the recording stage first, then builds its tree
// outside the timed loop and hands RunFrames a callback that gives the root's children their new
// values. RunFrames sets, updates and renders once per iteration, while a line counter installed
// for the run tallies the outlines.
constexpr int kControls = 40;

// The outlines counted, as a line renderer would batch them.
class HudBenchLines : public ui::ScreenLines {
public:
    void Begin() override {}
    void AddScreenLine(const x::Vector3_<float>&, const x::Vector3_<float>&, const x::Color4_<float>&) override
    {
        ++count;
    }
    void End() override {}
    // Runs on over all frames without a reset; RunFrames divides it by the iterations to report
    // lines per frame.
    int64_t count = 0;
};

x::H<zo::Image> BenchPicture(float width, float height) { return new zo::Image({0, 0, width, height}, nullptr); }

template <class T>
T* PlaceBench(ui::Window& root, int i)
{
    // Once added, the control is held by the root's childs, so the raw pointer returned outlives
    // this handle but not the root.
    x::H<T> w(new T);
    // Four columns of 160 and rows of 48: control 39 lands at (480, 432), so all 40 fit the 640 by
    // 480 root without overlapping.
    w->pos.SetOffset({float(i % 4) * 160, float(i / 4) * 48});
    w->size.SetOffset({150, 20});
    root.AddChild(w.GetPtr());
    return w.GetPtr();
}

// A third each of bars, check rows of five and labels.
x::H<ui::Window> BuildHud()
{
    x::H<ui::Window> root(new ui::Window);
    root->size.SetOffset({640, 480});
    for (int i = 0; i < kControls; ++i) {
        if (i % 3 == 0) {
            auto* bar = PlaceBench<g::GProgress>(*root, i);
            bar->imageSlider = BenchPicture(150, 20);
            // The bars sit at multiples of 3, so 7 of the 14 (0, 6, 12 and so on) are two-sided.
            bar->twoSide = i % 2 == 0;
        } else if (i % 3 == 1) {
            auto* counter = PlaceBench<g::GCheckCounter>(*root, i);
            counter->imageOn = BenchPicture(16, 16);
            counter->imageOff = BenchPicture(16, 16);
            counter->maxChecks = 5;
            counter->interval = 4;
        } else {
            auto* label = PlaceBench<g::GLabel>(*root, i);
            label->AddChild(x::H<ui::GfxLabel>(new ui::GfxLabel).GetPtr());
        }
    }
    return root;
}

x::H<ui::Window> BuildToolkitBars()
{
    x::H<ui::Window> root(new ui::Window);
    root->size.SetOffset({640, 480});
    for (int i = 0; i < kControls; ++i) {
        auto* bar = PlaceBench<ui::GfxProgress>(*root, i);
        bar->imageSlider = BenchPicture(150, 20);
        bar->twoSide = i % 2 == 0;
    }
    return root;
}

// One frame: every control given a new value, the tree updated, then drawn.
template <class SetValues>
void RunFrames(benchmark::State& state, ui::Window& root, SetValues setValues)
{
    HudBenchLines lines;
    ui::SetScreenLines(&lines);
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    int frame = 0;
    for (auto _ : state) {
        // Frame 37 gives 0.37; after 0.99 the value starts again at 0, so no two frames in a row
        // get the same one.
        setValues(float(frame++ % 100) / 100);
        ui::EventList list;
        root.Update(list);
        list.clear();
        renderer->Begin();
        root.Render(0);
        renderer->End();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = double(lines.count) / double(state.iterations());
    // The counter was installed by address and dies with this function, so it must be taken out
    // before the return.
    ui::SetScreenLines(nullptr);
}

void BM_HudControlsFrame(benchmark::State& state)
{
    if (!test::StartRecordingStage()) {
        state.SkipWithError("no recording device");
        return;
    }
    x::H<ui::Window> root = BuildHud();
    RunFrames(state, *root, [&](float v) {
        for (const x::H<ui::Window>& child : root->childs) {
            // The cast is unchecked: whatever BuildHud puts directly under the root must derive
            // from HudControl.
            auto* control = static_cast<g::HudControl*>(child.GetPtr());
            control->SetValue(v);
            // Truncated: 0.37 gives a count of 3, and 0.73 gives 7, which is above the counters'
            // maxChecks of 5.
            control->SetCount(int32_t(v * 10));
            control->SetString(u"break 147");
        }
    });
}
BENCHMARK(BM_HudControlsFrame)->Unit(benchmark::kMicrosecond);

void BM_ToolkitBarsFrame(benchmark::State& state)
{
    if (!test::StartRecordingStage()) {
        state.SkipWithError("no recording device");
        return;
    }
    x::H<ui::Window> root = BuildToolkitBars();
    RunFrames(state, *root, [&](float v) {
        for (const x::H<ui::Window>& child : root->childs)
            static_cast<ui::GfxProgress*>(child.GetPtr())->SetValue(v);
    });
}
BENCHMARK(BM_ToolkitBarsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
