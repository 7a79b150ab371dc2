// Random bytes as a layout file of the toolkit's classes. Either the layout is refused
// with its logged reason or the tree it gives runs one update, with its events read by
// an owner's loop, and one drawing on the recording device, frames and clips included.
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/LayoutHostRecording.h"
#include "ui/uiClip.h"
#include "ui/uiLayout.h"
#include "ui/uiProgressData.h"
#include "ui/uiScreenLines.h"
#include "ui/uiWindow.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CountingLines : public ui::ScreenLines {
public:
    void Begin() override { ++open; }
    void AddScreenLine(const x::Vector3_<float>&, const x::Vector3_<float>&, const x::Color4_<float>&) override
    {
        if (open != 1)
            std::abort();   // a line outside a batch
    }
    void End() override { --open; }
    int open = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CountingLines lines;
    static const bool ready = [] {
        x::LogOutput = &x::NoLogOutput;
        if (!test::StartRecordingStage())
            std::abort();
        fuzz::DataFolder();   // after the program, which moves to its own folder
        fuzz::UseDataPack();
        ui::SetScreenLines(&lines);
        return true;
    }();
    (void)ready;
    fuzz::WriteFile("layout.xml", data, size);
    // The same bytes as a splash screen's timing file: refused, or queues that drain.
    try {
        if (x::H<ui::ProgressData> timing = x::LoadObject<ui::ProgressData>(u"layout.xml")) {
            for (auto& [name, queue] : timing->recorded)
                while (!queue.empty())
                    timing->PopRecorded(name);
            timing->DivideAll(0.0f);
        }
    } catch (const x::Exception&) {
    }
    x::H<ui::Window> root = ui::LoadLayout(u"layout.xml");
    if (!root)
        return 0;
    ui::Window::SetDrawAllFrames(size % 2 == 1);
    ui::Window::ResetFocusAndCapture();
    if (size > 0)
        root->SetFocus();
    ui::EventList list;
    root->Update(list);
    ui::ProcessEvents(list, [](const ui::Event& e) { return e.code == ui::kEventPress ? -1 : 0; });
    zo::GetImageRenderer()->Begin();
    root->Render(0);
    zo::GetImageRenderer()->End();
    if (lines.open != 0 || ui::ClipRect.active)
        std::abort();
    root = nullptr;
    if (ui::FocusWindow || ui::CaptureWindow)
        std::abort();   // a dead window left behind as a holder
    return 0;
}
