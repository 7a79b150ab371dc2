#pragma once
// Header-only: the programs that use it (the layout fuzzer, the window benchmark) link
// the toolkit themselves.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/frame/zoProgram.h"
#include "platform/gfx/pfGfxRecording.h"
#include "ui/2d/zoImageRenderer.h"

#include <cstdlib>

namespace test {

// What the layout host gives a window tree, without a display: a program with a
// hidden offscreen main window, the recording Direct3D and the engine's device on it,
// the image renderer and the input devices with the mouse on the virtual screen. Made
// once; it lives to the end of the process. Note: the program makes its own folder the
// current one.
inline bool StartRecordingStage()
{
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        zo::Program* program = new zo::Program(u"LayoutHost");
        program->windowed = true;
        program->CreateMainWindow(u"LayoutHost", 0, 640, 480);
        if (!program->GetMainWindow())
            return false;
        zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(pf::MakeDefaultRecordingScript())));
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
        zo::SetImageRenderer(new zo::ImageRenderer);
        zo::CreateInput(false, false);
        zo::GetMouse()->mode = 1;
        return zo::GetGfxDevice()->GetInterface() != nullptr;
    }();
    return ready;
}

} // namespace test
