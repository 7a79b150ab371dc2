// The window tree's frame: 2,000 windows six deep, a hundred of them under the mouse,
// updated with an owner's event list and drawn with their frames on the recording
// device. Goal: at least 2,000 frames a second on one core.
#include "tests/support/LayoutHostRecording.h"
#include "ui/uiScreenLines.h"
#include "ui/uiWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWindows = 2000;
constexpr int kDepth = 6;
constexpr int kUnderMouse = 100;
const x::Vector2_<float> kMouse{320, 240};

// The frames' lines counted, as a line renderer would batch them.
class CountingLines : public ui::ScreenLines {
public:
    void Begin() override {}
    void AddScreenLine(const x::Vector3_<float>&, const x::Vector3_<float>&, const x::Color4_<float>&) override
    {
        ++count;
    }
    void End() override {}
    int64_t count = 0;
};

// Breadth first, five children a window down to the sixth level; the first hundred made
// cover the mouse, the rest lie in a strip beside it.
x::H<ui::Window> BuildTree()
{
    x::H<ui::Window> root(new ui::Window);
    std::vector<ui::Window*> level{root.GetPtr()};
    int made = 1;
    root->size.SetOffset({640, 480});
    for (int depth = 1; depth < kDepth && made < kWindows; ++depth) {
        std::vector<ui::Window*> next;
        const int fanOut = depth == kDepth - 1 ? 2 : 5;
        for (ui::Window* parent : level)
            for (int i = 0; i < fanOut && made < kWindows; ++i, ++made) {
                x::H<ui::Window> w(new ui::Window);
                w->id = made;
                w->drawFrame = true;
                if (made < kUnderMouse) {
                    w->pos.SetOffset({300, 220});
                    w->size.SetOffset({40, 40});
                } else {
                    w->pos.SetOffset({float(made % 600), 400});
                    w->size.SetOffset({4, 4});
                }
                parent->AddChild(w.GetPtr());
                next.push_back(w.GetPtr());
            }
        level.swap(next);
    }
    return root;
}

void BM_WindowTreeFrame(benchmark::State& state)
{
    if (!test::StartRecordingStage()) {
        state.SkipWithError("no recording device");
        return;
    }
    CountingLines lines;
    ui::SetScreenLines(&lines);
    x::H<ui::Window> root = BuildTree();
    zo::Mouse* mouse = zo::GetMouse();
    mouse->x = mouse->prevX = kMouse.x;
    mouse->y = mouse->prevY = kMouse.y;
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    int64_t overEvents = 0;
    for (auto _ : state) {
        ui::EventList list;
        root->Update(list);
        ui::ProcessEvents(list, [&](const ui::Event& e) {
            overEvents += e.code == ui::kEventMouseOver;
            return 0;
        });
        renderer->Begin();
        root->Render(0);
        renderer->End();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["underMouse"] = double(overEvents) / double(state.iterations());
    state.counters["lines"] = double(lines.count) / double(state.iterations());
    ui::SetScreenLines(nullptr);
}
BENCHMARK(BM_WindowTreeFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
