#pragma once
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyBinder.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfInput.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingInputHost.h"

#include <gtest/gtest.h>

#include <vector>
#include <string>

namespace test {

// The process's keyboard, mouse and binder over the scripted input hub, with a clock the
// test moves and a console environment for bound scripts. Each frame is one UpdateInput.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(true); }
    void TearDown() override { Stop(); }

    void Start(bool textFromMessages);
    void Stop();

    static pf::InputHub& Hub() { return pf::GetInputHub(); }
    static zo::Keyboard& Kb() { return *zo::GetKeyboard(); }
    static zo::Mouse& Ms() { return *zo::GetMouse(); }
    static zo::Key& K(int32_t code) { return Kb().GetKey(code); }

    // Moves the clock on by one frame and polls the devices.
    void Frame(double seconds = 1.0 / 60);
    // Presses and releases the key within one frame, the modifiers held around it.
    void Tap(int32_t code, const std::vector<int32_t>& held = {});

    // Runs script text in the environment's module; "" or the error.
    std::u16string Run(const std::u16string& text);
    // The console variable "maxFPS", which the bound scripts count up.
    int Count();

    LogCapture log;
    ManualClock clock{1'000'000, 1'000'000'000};   // at 1000 s: no press is near an older one
    RecordingInputHost host;
    x::H<zo::Environment> env;
};

} // namespace test
