// The free-fly camera in a program state's window on a real X server: xdotool holds W and
// moves the mouse, and the camera of the frame flies and turns.
#include "engine/devices/zoGameState.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFreeFlyCameraManipulator.h"
#include "platform/input/pfInput.h"
#include "platform/input/pfKeyCodes.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GfxFrames.h"
#include "tests/support/TestProgram.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

class WindowProgram : public zo::Program {
public:
    using zo::Program::Program;
    // The message goes to the input layer before the base class handles it. This is how the X
    // events that xdotool causes reach the keyboard which the loop below reads.
    int32_t WindowProc(const pf::WindowMessage& message) override
    {
        zo::FeedInputMessage(message);
        return zo::Program::WindowProc(message);
    }
    uint32_t GetBackgroundFps() override { return 200; }
};

TEST(CameraXdotool, HeldKeyFliesAndTheMouseTurns)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    std::string error;
    if (!test::StartGraphicsDisplay(error))
        GTEST_SKIP() << "no X server: " << error;

    test::ScopedProgram<WindowProgram> program(u"FreeFly");
    program->CreateMainWindow(u"FreeFly", 0, 96, 96);
    ASSERT_NE(program->GetMainWindow(), nullptr);
    // xdotool talks to the X server, so a window made by another SDL video driver would not get
    // its keys.
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    SDL_Window* native = program->GetMainWindow()->Native();
    // With the 96 by 96 window at the screen's origin, the pointer position 48 48 used below is
    // its middle.
    SDL_SetWindowPosition(native, 0, 0);

    x::H<zo::Environment> env(new zo::Environment);
    zo::SetEnvironment(env.GetPtr());
    env->Init();
    env->FindVar<x::script::BoolVar>(u"misc:freeFly")->Set(true);
    pf::GetInputHub().Reset();
    zo::CreateInput(false, false);
    zo::ConnectSceneStateServices();
    {
        // The inner scope ends the state's life before the services are disconnected and the input
        // is destroyed.
        zo::GameState state;
        zo::FreeFlyCameraManipulator& ff = *zo::GetFreeFlyCameraManipulator();

        const auto focusBy = Clock::now() + std::chrono::seconds(10);
        // Raising and focusing are only requests to the X server, so they are repeated, with
        // messages pumped in between, until the program reports itself active or ten seconds are
        // over.
        while (!program->active && Clock::now() < focusBy) {
            SDL_RaiseWindow(native);
            SDL_SetWindowInputFocus(native);
            program->PumpMessages(false, false);
            SDL_Delay(50);
        }
        ASSERT_TRUE(program->active) << "the window never got the focus";

        // What a person does, one step at a time, each once the program has taken the
        // one before: W held for a while, let go, then the mouse moved to the right.
        test::CommandOutput("timeout 10 xdotool mousemove --sync 48 48");
        test::ChildProcess person;
        enum class Step { PressW, HoldW, ReleaseW, Turn, Done } step = Step::PressW;
        const auto act = [&](const char* command) { return person.Start({"/bin/sh", "-c", command}); };
        double heldSeconds = 0, longestFrame = 0;
        Clock::time_point firstHeld{}, lastHeld{};
        x::Vector3_<float> before{}, after{};
        bool held = false, flew = false;
        float yawBeforeTurn = 0;
        Clock::time_point last = Clock::now();
        const auto end = Clock::now() + std::chrono::seconds(30);
        // The deadline keeps a lost key or mouse event from hanging the test; the checks after the
        // loop then report what did not happen.
        while (step != Step::Done && Clock::now() < end) {
            if (!program->PumpMessages(false, false))
                break;
            const Clock::time_point now = Clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            zo::UpdateInput();
            const bool down = zo::GetKeyboard()->GetKey(pf::kKeyW).IsDown(false);
            // The start position is read before the first frame with W down runs, so that frame's
            // movement counts towards the distance.
            if (down && !held) {
                before = zo::Camera::current->GetEye();
                firstHeld = now;
            }
            zo::FrameTime = static_cast<float>(dt);
            state.Frame();
            if (down) {
                // The first held frame adds its whole time here, although firstHeld is taken only
                // at its end. With 51 held frames of 10 ms this sum is 0.51 s, while lastHeld
                // minus firstHeld is 0.50 s.
                heldSeconds += dt;
                longestFrame = std::max(longestFrame, dt);
                lastHeld = now;
            } else if (held) {
                // Runs once, on the first frame with W up again. The yaw is noted here because the
                // mouse has not been moved yet.
                after = zo::Camera::current->GetEye();
                flew = true;
                yawBeforeTurn = ff.angles.y;
            }
            held = down;
            switch (step) {
            case Step::PressW:
                ASSERT_TRUE(act("xdotool keydown w"));
                step = Step::HoldW;
                break;
            case Step::HoldW:
                // Long enough that the flight is many frames.
                if (down && std::chrono::duration<double>(now - firstHeld).count() > 0.5) {
                    ASSERT_TRUE(act("xdotool keyup w"));
                    step = Step::ReleaseW;
                }
                break;
            case Step::ReleaseW:
                // Waiting for the release to be seen keeps the mouse turn out of the measured
                // flight, which would otherwise bend.
                if (flew) {
                    ASSERT_TRUE(act("xdotool mousemove_relative --sync 30 0"));
                    step = Step::Turn;
                }
                break;
            case Step::Turn:
                if (ff.angles.y != yawBeforeTurn)
                    step = Step::Done;
                break;
            case Step::Done: break;
            }
            SDL_Delay(5);
        }
        ASSERT_TRUE(flew) << "W never came and went";
        const double wall = std::chrono::duration<double>(lastHeld - firstHeld).count();
        // The key is let go only after more than 0.5 s of holding, so 0.3 s leaves room.
        EXPECT_GT(wall, 0.3);
        const float distance = (after - before).Length();
        // Every frame with W down moved the eye by the velocity times its frame time.
        EXPECT_NEAR(distance, 3.25 * heldSeconds, 1e-3);
        // The wall clock span misses the first held frame's time, so the two may differ by one
        // frame's flight: at 10 ms that is 3.25 * 0.01 = 0.0325 units. This check ties the summed
        // frame times to real time.
        EXPECT_NEAR(distance, 3.25 * wall, 3.25 * longestFrame + 0.01);
        EXPECT_GT(ff.angles.y, yawBeforeTurn) << "moving right turns the camera right";
        EXPECT_NEAR(ff.angles.z, 0, 1e-6);
    }
    zo::DisconnectSceneStateServices();
    zo::DestroyInput();
    pf::GetInputHub().Reset();
    zo::SetEnvironment(nullptr);
}

} // namespace
