#pragma once
#include "devtools/zoPropertyPanel.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "platform/input/pfInput.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingInputHost.h"
#include "ui/uiWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace test {

// The scripted keyboard and mouse, a clock that moves one frame at a time and the
// environment whose switches the tools read. The process's property panel, which the
// selectors open, lives on from test to test as it lives on in a run.
class SelectorFixture : public ::testing::Test {
protected:
    static constexpr int32_t kLeft = 0, kRight = 1;

    void SetUp() override
    {
        environment = new zo::Environment;
        zo::SetEnvironment(environment.GetPtr());
        environment->Init();
        pf::GetInputHub().Reset();
        host.hasDevice = true;
        host.backBuffer = {0, 0, 640, 480};
        zo::CreateInput(false, false);
        zo::GetMouse()->mode = 1;
        Step();   // the devices acquire at their first read
    }
    void TearDown() override
    {
        ui::Window::ResetFocusAndCapture();
        zo::DestroyInput();
        pf::GetInputHub().Reset();
        zo::SetEnvironment(nullptr);
        environment = nullptr;
    }

    // The input of one frame: what the hub was told since the last, the mouse kept where
    // the test put it.
    void Step(double seconds = 1.0 / 60)
    {
        clock.AdvanceSeconds(seconds);
        zo::UpdateInput();
        zo::GetMouse()->x = mouse.x;
        zo::GetMouse()->y = mouse.y;
    }
    void Button(int32_t button, bool down) { pf::GetInputHub().MouseButton(button, down); }
    void Key(int32_t code, bool down) { pf::GetInputHub().Key(code, down); }
    void MoveMouse(float x, float y)
    {
        mouse = {x, y};
        zo::GetMouse()->x = x;
        zo::GetMouse()->y = y;
    }
    bool PanelShown() const { return environment->Bool(u"misc:showPropertyPanel").value_or(false); }

    x::H<zo::Environment> environment;
    test::ManualClock clock{1'000'000, 1'000'000'000};
    test::RecordingInputHost host;
    x::Vector2_<float> mouse;
};

} // namespace test
