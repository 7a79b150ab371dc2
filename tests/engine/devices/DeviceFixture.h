/*
 * Runs the device layer over a recording Direct3D backend, so that a test can script the backend's
 * answers and read back the calls it got. SetUp makes the script and the environment; OpenWindow,
 * MakeGfx and MakeDevice follow in that order, or MakeAll does the three at once. The backend
 * shares the script with the fixture, so changes a test makes later still take effect. TearDown
 * clears the globals, device first.
 */
#pragma once
#include "engine/devices/zoGfx.h"
#include "engine/devices/zoGfxDevice.h"
#include "platform/gfx/pfGfxRecording.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

// A program whose run log is a list of lines.
class LoggingProgram : public zo::Program {
public:
    explicit LoggingProgram(const std::u16string& name) : zo::Program(name) {}
    // A timed line gets the fixed mark "[t] " and no clock value, so tests can compare whole
    // lines.
    void Log(const char16_t* text, bool withTime) override { lines.push_back((withTime ? u"[t] " : u"") + std::u16string(text)); }
    using zo::Program::Log;

    // The lines holding `part`, in order.
    std::vector<std::u16string> Holding(const std::u16string& part) const
    {
        std::vector<std::u16string> out;
        for (const std::u16string& line : lines)
            if (line.find(part) != std::u16string::npos)
                out.push_back(line);
        return out;
    }

    std::vector<std::u16string> lines;
};

inline std::string Narrow(const std::u16string& text)
{
    // Cuts each UTF-16 unit down to one char, which is right for ASCII text only.
    return std::string(text.begin(), text.end());
}

// The program, its main window (SDL's offscreen driver), the console environment and the
// Direct3D object over the recording backend; the device is made on demand.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the window is made, since SDL reads the variable when its video part
        // starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        script = pf::MakeDefaultRecordingScript();
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
    }
    void TearDown() override
    {
        // The reverse of the order of making: the device goes before the Direct3D object, and both
        // before the environment.
        zo::SetGfxDevice(nullptr);
        zo::SetGfx(nullptr);
        zo::SetEnvironment(nullptr);
        environment = nullptr;
    }

    void OpenWindow(bool windowed, int width = 960, int height = 720)
    {
        program->windowed = windowed;
        program->CreateMainWindow(u"Test", 0, width, height);
        // A failed ASSERT leaves this function only; the calling test runs on.
        ASSERT_NE(program->GetMainWindow(), nullptr);
    }
    void MakeGfx()
    {
        zo::SetGfx(new zo::Gfx(pf::MakeRecordingDirect3D(script)));
        zo::GetGfx()->Enumerate();
    }
    void MakeDevice(bool wantsStencil = true)
    {
        zo::SetGfxDevice(new zo::GfxDevice(2, wantsStencil, false));
    }
    // Window, Direct3D object and device in one step.
    void MakeAll(bool windowed = true)
    {
        OpenWindow(windowed);
        MakeGfx();
        MakeDevice();
    }
    zo::GfxDevice& Device() { return *zo::GetGfxDevice(); }
    void SetBool(const std::u16string& name, bool value)
    {
        auto* var = environment->FindVar<x::script::BoolVar>(name);
        ASSERT_NE(var, nullptr) << Narrow(name);
        var->Set(value);
    }
    void SetInt(const std::u16string& name, int32_t value)
    {
        auto* var = environment->FindVar<x::script::IntVar>(name);
        ASSERT_NE(var, nullptr) << Narrow(name);
        var->Set(value);
    }

    // Declared first, so it is destroyed last, after the environment and the script.
    ScopedProgram<LoggingProgram> program;
    std::shared_ptr<pf::RecordingScript> script;
    x::H<zo::Environment> environment;
};

} // namespace test
