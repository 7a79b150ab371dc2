#pragma once
// Header-only: the suites that use it link the device layer themselves.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"

#include <memory>

// The engine's graphics device on OpenGL under the test display (StartGraphicsDisplay).
namespace test {

// A test program whose main window is a windowed OpenGL window of width by height.
inline std::unique_ptr<ScopedProgram<>> MakeGlProgram(int width, int height)
{
    auto program = std::make_unique<ScopedProgram<>>();
    (*program)->windowed = true;
    pf::SetMainWindowOpenGL(true);
    (*program)->CreateMainWindow(u"Test", 0, width, height);
    pf::SetMainWindowOpenGL(false);
    return program;
}

// The Direct3D object with its adapters, and the engine's device on the main window.
inline zo::GfxDevice* CreateEngineDevice()
{
    zo::SetGfx(new zo::Gfx());
    zo::GetGfx()->Enumerate();
    zo::SetGfxDevice(new zo::GfxDevice(2, true, false));
    return zo::GetGfxDevice();
}

inline void ReleaseEngineDevice()
{
    zo::SetGfxDevice(nullptr);
    zo::SetGfx(nullptr);
}

} // namespace test
