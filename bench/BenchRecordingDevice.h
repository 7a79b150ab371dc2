#pragma once
// The recording graphics device the engine benchmarks draw on: the console environment,
// a windowed program of 64 by 64 (its per-user folders in a scratch folder) and the
// engine's device on the recording backend.
#include "bench/BenchScratch.h"
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/frame/zoProgram.h"
#include "platform/gfx/pfGfxRecording.h"
#include "script/console/zoEnvironment.h"

#include <cstdlib>
#include <memory>

namespace benchstage {

struct RecordingDevice {
    RecordingDevice()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        script = pf::MakeDefaultRecordingScript();
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        program = new zo::Program(u"Bench");   // it makes itself the process's program
        program->windowed = true;
        program->CreateMainWindow(u"Bench", 0, 64, 64);
        zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(script)));
        zo::GetGfx()->Enumerate();
        zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
    }

    bench::ScratchHome home{"program"};
    std::shared_ptr<pf::RecordingScript> script;
    x::H<zo::Environment> environment;
    zo::Program* program = nullptr;   // the process's program until exit
};

} // namespace benchstage
