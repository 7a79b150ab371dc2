// An options screen: twenty check boxes, twenty value choosers, twenty key-binding
// buttons and a binder of ten actions, all bound, updated with an owner's event list and
// drawn on the recording device. Every binding control lists its keys from both devices
// at each update, which is what the screen costs. Goal: at least 1,000 frames a second
// on one core.
#include "BenchUiStage.h"
#include "engine/devices/zoKeyboard.h"
#include "script/console/zoStringEnumVar.h"
#include "script/console/zoVar.h"
#include "ui/uiGfxActionBinder.h"
#include "ui/uiGfxActionButton.h"
#include "ui/uiGfxCustomCheckbox.h"
#include "ui/uiGfxCustomStringList.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kEach = 20;
constexpr int kActions = 10;

// Makes a control of type T, which needs a text member with a font, and links it under root. The
// handle ends here, so the returned pointer is good only as long as the tree holds the control.
template <class T>
T* Place(ui::Window& root, float x, float y, const x::H<zo::Font>& font)
{
    x::H<T> w(new T);
    w->SetPos({x, y}, false);
    w->SetSize({140, 20});
    w->text.font = font;
    root.AddChild(w.GetPtr());
    w->SetParent(&root);
    return w.GetPtr();
}

// Keeps the variables beside the windows bound to them: one flag for each check box, one choice
// shared by all the value choosers.
struct Screen {
    x::H<ui::Window> root;
    std::vector<x::H<x::script::Var>> flags;
    x::H<zo::StringEnumVar> choice;
};

Screen Build(const x::H<zo::Font>& font)
{
    Screen s;
    s.root = new ui::Window;
    s.root->size.SetOffset({640, 480});
    s.choice = new zo::StringEnumVar;
    for (const char16_t* v : {u"low", u"medium", u"high"})
        s.choice->AddValue(v);
    for (int i = 0; i < kEach; ++i) {
        // Rows are 22 apart for controls 20 high; the last, i = 19, starts at 428 and ends at 448,
        // inside the root's 480. The columns at 10, 160 and 310 are 140 wide and end at 450, left
        // of the binder at 460.
        const float y = 10 + float(i) * 22;
        auto* box = Place<ui::GfxCustomCheckbox>(*s.root, 10, y, font);
        box->strOn = u"on";
        box->strOff = u"off";
        box->imageOn = new zo::Image({0, 0, 16, 16}, nullptr);
        box->imageOff = new zo::Image({0, 0, 16, 16}, nullptr);
        // Even rows start on and odd rows off, so both the on and the off state are on the screen.
        s.flags.emplace_back(new zo::BoolVar(i % 2 == 0));
        box->variable = s.flags.back();
        Place<ui::GfxCustomStringList>(*s.root, 160, y, font)->variable = s.choice;
        auto* action = Place<ui::GfxActionButton>(*s.root, 310, y, font);
        // Gives each button a script name of its own, "actiona" to "actiont"; the letters would
        // run out if kEach passed 26.
        action->script = u"action" + std::u16string(1, char16_t(u'a' + i));
        action->orStr = u" or ";
    }
    x::H<ui::GfxActionBinder> binder(new ui::GfxActionBinder);
    binder->SetPos({460, 10}, false);
    binder->SetSize({170, 400});
    binder->text.font = font;
    binder->image = new zo::Image({0, 0, 170, 400}, nullptr);
    for (int a = 0; a < kActions; ++a) {
        ui::GfxActionBinder::ActionInfo info;
        // Regions count from 0, not from the binder's place on the screen. Ten of them, 40 apart
        // and 36 high, fit its height of 400: the last spans 360 to 396.
        info.region = {0, float(a) * 40, 170, float(a) * 40 + 36};
        info.textOffest = {4, float(a) * 40 + 10};
        info.script = u"binder" + std::u16string(1, char16_t(u'a' + a));
        binder->actions.push_back(info);
    }
    s.root->AddChild(binder.GetPtr());
    binder->SetParent(s.root.GetPtr());
    return s;
}

void BM_OptionsScreenFrame(benchmark::State& state)
{
    static benchstage::UiStage stage;
    if (!zo::GetGfxDevice()->GetInterface()) {
        state.SkipWithError("no recording device");
        return;
    }
    x::H<zo::Font> font = benchstage::BoxFont();
    Screen screen = Build(font);
    zo::Mouse* mouse = zo::GetMouse();
    // Over the binder, which spans 460 to 630 by 10 to 410, and at rest, since the previous
    // position is the same.
    mouse->x = mouse->prevX = 500;
    mouse->y = mouse->prevY = 100;
    zo::ImageRenderer* renderer = zo::GetImageRenderer();
    for (auto _ : state) {
        // A new list each frame, so events don't pile up; this benchmark collects them but doesn't
        // process them.
        ui::EventList list;
        screen.root->Update(list);
        renderer->Begin();
        screen.root->Render(0);
        // Both Render calls share one Begin and End, so the frame rate covers the two together.
        screen.root->Render(1);
        renderer->End();
        stage.device.script->calls.clear();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Runs before screen goes out of scope, while its windows are still there.
    ui::Window::ResetFocusAndCapture();
}
BENCHMARK(BM_OptionsScreenFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
