#pragma once
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoCamera.h"
#include "platform/input/pfInput.h"
#include "platform/input/pfKeyCodes.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordingInputHost.h"

#include <gtest/gtest.h>

#include <string>

namespace cameratest {

using V3 = x::Vector3_<float>;

// The console with its variables, the keyboard and mouse over the scripted input hub and
// the camera of the frame: what the camera manipulators read and move.
class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = new zo::Environment;
        zo::SetEnvironment(env.GetPtr());
        env->Init();
        pf::GetInputHub().Reset();
        zo::CreateInput(false, false);
        zo::UpdateInput();   // the devices acquire at their first read
        zo::Camera::current = new zo::Camera;
        zo::FrameTime = 0.1f;
    }
    void TearDown() override
    {
        zo::Camera::current = nullptr;
        zo::DestroyInput();
        pf::GetInputHub().Reset();
        zo::SetEnvironment(nullptr);
        env = nullptr;
        zo::FrameTime = 0.04f;
    }

    void SetBool(const char16_t* name, bool value)
    {
        auto* var = env->FindVar<x::script::BoolVar>(name);
        ASSERT_NE(var, nullptr);
        var->Set(value);
    }
    void SetReal(const char16_t* name, double value)
    {
        auto* var = env->FindVar<x::script::RealVar>(name);
        ASSERT_NE(var, nullptr);
        var->Set(value);
    }
    // The keys and buttons held from now on, the mouse's movement of the next poll.
    static void Hold(int32_t code, bool down = true) { pf::GetInputHub().Key(code, down); }
    static void HoldButton(int32_t button, bool down = true) { pf::GetInputHub().MouseButton(button, down); }
    static void Move(int32_t dx, int32_t dy) { pf::GetInputHub().MouseMove(dx, dy); }
    static void Wheel(int32_t units) { pf::GetInputHub().MouseWheel(units); }
    static void Poll() { zo::UpdateInput(); }

    test::RecordingInputHost host;
    x::H<zo::Environment> env;
};

// The camera suites compare through the shared helpers, with a looser tolerance.
inline void ExpectNear(const V3& a, const V3& b, float tolerance = 1e-4f) { test::ExpectNear(a, b, tolerance); }
inline void ExpectNear(const x::Matrix4x4& a, const x::Matrix4x4& b, float tolerance = 1e-4f)
{
    test::ExpectNear(a, b, tolerance);
}

inline V3 Eye(const x::Matrix4x4& view)
{
    x::Matrix4x4 inverse;
    view.GetInverse(inverse);
    return {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

} // namespace cameratest
