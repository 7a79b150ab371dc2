// A club-like screen: a table of 200 rows of five labelled columns with its scroll bar,
// thirty buttons and a combo box, updated with an owner's event list and drawn on the
// recording device, the mouse resting over the table. Goal: at least 1,000 frames a
// second on one core.
#include "BenchUiStage.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kRows = 200;
constexpr int kColumns = 5;
constexpr int kButtons = 30;

// Widens each char to one UTF-16 unit without decoding, which holds for ASCII only; the callers
// here pass nothing else.
std::u16string Text(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The local handles end with their blocks, so the tree has to hold each row, cell and control by
// then; the caller gets only the root.
x::H<ui::Window> BuildClub(const x::H<zo::Font>& font)
{
    x::H<ui::Window> root(new ui::Window);
    root->size.SetOffset({640, 480});
    x::H<ui::GfxList> table(new ui::GfxList);
    table->SetPos({20, 60}, false);
    table->SetSize({600, 300});
    // One left edge for each of kColumns, 120 apart: the last column runs from 480 to the table's
    // width of 600.
    table->columnX = {0, 120, 240, 360, 480};
    for (int r = 0; r < kRows; ++r) {
        x::H<ui::GfxList::Node> row(new ui::GfxList::Node);
        for (int c = 0; c < kColumns; ++c) {
            x::H<ui::GfxLabel> cell(new ui::GfxLabel);
            cell->text.font = font;
            cell->SetText(Text("player " + std::to_string(r) + "." + std::to_string(c)));
            row->AddChild(cell.GetPtr());
            cell->SetParent(row.GetPtr());
        }
        table->AddNode(row.GetPtr(), false);
    }
    // Called once after all the rows are in, not once a row.
    table->UpdateList();
    table->UpdateRect();
    root->AddChild(table.GetPtr());
    table->SetParent(root.GetPtr());
    for (int b = 0; b < kButtons; ++b) {
        x::H<ui::GfxButton> button(new ui::GfxButton);
        // Ten buttons a row on a pitch of 60 by 30: button 23 is in column 3 of row 2, at x = 200,
        // y = 440. The 56 by 26 size leaves gaps of 4.
        button->SetPos({20 + float(b % 10) * 60, 380 + float(b / 10) * 30}, false);
        button->SetSize({56, 26});
        button->image = new zo::Image({0, 0, 56, 26}, nullptr);
        button->text.font = font;
        button->SetText(Text("B" + std::to_string(b)));
        root->AddChild(button.GetPtr());
        button->SetParent(root.GetPtr());
    }
    x::H<ui::GfxComboBox> combo(new ui::GfxComboBox);
    combo->SetPos({20, 20}, false);
    combo->edit->text.font = font;
    combo->SetSize({200, 24});
    for (const char* item : {"all", "friends", "tournament"})
        combo->AddItem(Text(item));
    combo->SetText(u"all");
    root->AddChild(combo.GetPtr());
    combo->SetParent(root.GetPtr());
    return root;
}

void BM_ClubScreenFrame(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the number
    // of iterations; the stage is made once and the screen anew at each call.
    static benchstage::UiStage stage;
    if (!zo::GetGfxDevice()->GetInterface()) {
        state.SkipWithError("no recording device");
        return;
    }
    x::H<zo::Font> font = benchstage::BoxFont();
    x::H<ui::Window> root = BuildClub(font);
    zo::Mouse* mouse = zo::GetMouse();
    // Position and previous position are equal, so the mouse rests; (200, 150) lies inside the
    // table, which spans 20 to 620 by 60 to 360.
    mouse->x = mouse->prevX = 200;
    mouse->y = mouse->prevY = 150;
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    int64_t events = 0;
    for (auto _ : state) {
        ui::EventList list;
        root->Update(list);
        ui::ProcessEvents(list, [&](const ui::Event&) {
            ++events;
            return 0;
        });
        renderer->Begin();
        root->Render(0);
        renderer->End();
        // Without this the record would grow with every frame. It is emptied inside the timed
        // loop, so its cost counts in the frame.
        stage.device.script->calls.clear();   // the record of the calls, not the calls
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["events"] = double(events) / double(state.iterations());
    // Done while the windows still exist: root lets go of them only on return.
    ui::Window::ResetFocusAndCapture();
}
BENCHMARK(BM_ClubScreenFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
