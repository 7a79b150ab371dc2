// The editor's object tree: a tree view of 100 expanded nodes of 20 leaves each (2,100
// rows, 6 in view), updated and drawn on the recording device with the mouse over it;
// and a node's 500 children added in sorted order. Goals: at least 500 frames a second
// and the 500 sorted insertions under 50 ms, on one core.
#include "BenchUiStage.h"
#include "ui/uiGfxListView.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::u16string Text(const std::string& s) { return std::u16string(s.begin(), s.end()); }

ui::GfxTreeNode* Node(const x::H<zo::Font>& font, const std::string& text, bool leaf)
{
    auto* node = new ui::GfxTreeNode(Text(text), leaf);
    node->text.font = font;
    return node;
}

void BM_TreeViewFrame(benchmark::State& state)
{
    static benchstage::UiStage stage;
    if (!zo::GetGfxDevice()->GetInterface()) {
        state.SkipWithError("no recording device");
        return;
    }
    x::H<zo::Font> font = benchstage::BoxFont();
    x::H<ui::Window> root(new ui::Window);
    root->size.SetOffset({640, 480});
    x::H<ui::GfxTreeView> view(new ui::GfxTreeView(1));
    root->AddChild(view.GetPtr());
    view->SetPos({20, 20}, false);
    view->SetSize({300, 98});
    for (int n = 0; n < 100; ++n) {
        ui::GfxTreeNode* top = Node(font, "node " + std::to_string(n), false);
        view->InsertNode(top, -1);
        for (int c = 0; c < 20; ++c)
            top->AddChild(Node(font, "leaf " + std::to_string(c), true), false);
        top->Expand();
    }
    zo::Mouse* mouse = zo::GetMouse();
    mouse->x = mouse->prevX = 100;
    mouse->y = mouse->prevY = 60;
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    for (auto _ : state) {
        ui::EventList list;
        root->Update(list);
        renderer->Begin();
        root->Render(0);
        renderer->End();
        stage.device.script->calls.clear();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    ui::Window::ResetFocusAndCapture();
}
BENCHMARK(BM_TreeViewFrame)->Unit(benchmark::kMicrosecond);

void BM_SortedChildren(benchmark::State& state)
{
    x::H<zo::Font> font = benchstage::BoxFont();
    for (auto _ : state) {
        x::H<ui::GfxTreeView> view(new ui::GfxTreeView(1));
        view->SetSize({300, 98});
        ui::GfxTreeNode* top = Node(font, "top", false);
        view->InsertNode(top, -1);
        for (int c = 0; c < 500; ++c)
            top->AddChild(Node(font, "child " + std::to_string((c * 7919) % 500), c % 3 == 0), false);
        benchmark::DoNotOptimize(top->childCount);
        ui::Window::ResetFocusAndCapture();
    }
}
BENCHMARK(BM_SortedChildren)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
