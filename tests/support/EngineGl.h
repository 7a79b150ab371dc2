#pragma once
// Header-only: the suites that use it link the device layer themselves.
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "platform/window/pfMainWindow.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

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

// The engine's device on an OpenGL window of size by size; skipped without a display.
template <int size>
class EngineGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!StartGraphicsDisplay(error))
            GTEST_SKIP() << error;
        program_ = MakeGlProgram(size, size);
        ASSERT_NE((*program_)->GetMainWindow(), nullptr);
        device_ = CreateEngineDevice();
    }
    void TearDown() override
    {
        ReleaseEngineDevice();
        program_.reset();
    }
    // Skipped or failed set-ups end a suite's own at once.
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }
    pf::IDirect3DDevice9* D3D() { return device_->GetInterface(); }

    std::unique_ptr<ScopedProgram<>> program_;
    zo::GfxDevice* device_ = nullptr;
};

} // namespace test
