/*
 * Checks the keyboard, the mouse and the creation of the input against a simulated device hub. A
 * test queues events or failures on Hub(), lets Frame() update the input, and reads the result
 * from Kb(), Ms() or K(). The host supplies what the input asks of the program, such as debug
 * mode, activity and the back buffer, so it must be set before the call that reads it. The input
 * objects are global and already made when a test starts; CreateInput replaces them.
 */
#include "InputFixture.h"
#include "engine/devices/zoInputDevice.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

namespace {

using Input = test::InputFixture;
using pf::InputDeviceKind;

TEST_F(Input, CreationLogsAndWiresTheBinder)
{
    EXPECT_EQ(pf::Utf16ToUtf8(host.log),
              "Creating DirectInput8...^2Ok\nInitializing Mouse...^2Ok\nInitializing Keyboard...^2Ok\n");
    // Asserted, as the lines below go through this pointer.
    ASSERT_NE(zo::GetInput(), nullptr);
    EXPECT_TRUE(zo::GetInput()->IsTextFromMessages());
    EXPECT_TRUE(Kb().IsBuffered());
    EXPECT_TRUE(Ms().IsBuffered());
    EXPECT_EQ(Ms().x, 0) << "no device yet to centre on";
    EXPECT_EQ(Kb().GetKey(pf::kKeyEscape).GetName(), u"Esc");
    EXPECT_EQ(Ms().GetKey(7).GetName(), u"Mouse8");

    zo::DestroyInput();
    EXPECT_EQ(zo::GetKeyboard(), nullptr);
    EXPECT_EQ(zo::GetMouse(), nullptr);
    EXPECT_EQ(zo::GetKeyBinder(), nullptr);
    EXPECT_EQ(zo::GetInput(), nullptr);
    // With the input destroyed, neither call has anything to work on, and both must simply return.
    zo::UpdateInput();
    zo::RunKeyBindings();

    zo::CreateInput(false, false);
    EXPECT_EQ(zo::GetKeyBinder(), nullptr);
    EXPECT_FALSE(zo::GetInput()->IsTextFromMessages());
}

TEST_F(Input, CooperativeLevels)
{
    // Debug gives 0x05 whatever the text setting. Outside debug 0x10 is added, and taking text
    // from messages changes the low digit from 5 to 6. Both devices get the same level.
    struct Case {
        bool debug;
        bool textFromMessages;
        uint32_t level;
    } cases[] = {{true, true, 0x05}, {true, false, 0x05}, {false, true, 0x16}, {false, false, 0x15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug * 2 + c.textFromMessages);
        host.debug = c.debug;
        // The level is chosen at creation, so host.debug is set first and the input is made anew
        // for each case.
        zo::CreateInput(true, c.textFromMessages);
        EXPECT_EQ(Hub().CooperativeLevel(InputDeviceKind::SysKeyboard), c.level);
        EXPECT_EQ(Hub().CooperativeLevel(InputDeviceKind::SysMouse), c.level);
    }
    host.debug = false;
    // The loop has replaced the input, so the environment is given the devices that exist now.
    zo::ConsoleDevices devices;
    zo::AddInputToConsole(devices);
    env->SetDevices(devices);
}

TEST_F(Input, AltShiftTogglesTheLayout)
{
    // The layout carries over from step to step: the first switch gives 1, the second 0, the third
    // 1, and the remaining steps must leave it there. A down of 0 means that no key is held.
    struct Step {
        int32_t down;   // held across the frame
        int32_t tap;    // pressed in the frame and let go after it
        int32_t layout;
    } steps[] = {
        {pf::kKeyLeftAlt, pf::kKeyLeftShift, 1},   // Shift under Alt
        {pf::kKeyLeftAlt, pf::kKeyRightShift, 0},
        {pf::kKeyRightAlt, pf::kKeyLeftShift, 1},
        {pf::kKeyLeftShift, pf::kKeyLeftAlt, 1},   // Alt under Shift: no switch
        {pf::kKeyRightShift, pf::kKeyRightAlt, 1},
        {0, pf::kKeyLeftShift, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tap);
        if (s.down) {
            Hub().Key(s.down, true);
            // The held key gets a frame of its own, so it is already down when the tap arrives;
            // the order of the two keys decides whether the layout switches.
            Frame();
        }
        Hub().Key(s.tap, true);
        Frame();
        EXPECT_EQ(Kb().GetLayout(), s.layout);
        Hub().Key(s.tap, false);
        if (s.down)
            Hub().Key(s.down, false);
        // Lets the releases arrive, so the next step starts with all keys up.
        Frame();
    }
    // The switch spends the Alt keys' held state for the frame.
    Hub().Key(pf::kKeyLeftAlt, true);
    Frame();
    Tap(pf::kKeyLeftShift, {pf::kKeyLeftAlt});
    EXPECT_FALSE(K(pf::kKeyLeftAlt).IsDown(false));
}

TEST_F(Input, LockKeysFollowTheSystem)
{
    // The three values belong to keys 58, 69 and 70, in that order.
    Hub().SetLockKeys({true, false, true});
    Frame();
    EXPECT_TRUE(K(58).IsToggled());
    EXPECT_FALSE(K(69).IsToggled());
    EXPECT_TRUE(K(70).IsToggled());
    Hub().SetLockKeys({false, true, false});
    // With the keyboard's reads failing, the new states can come only from asking the system.
    Hub().FailReads(InputDeviceKind::SysKeyboard, pf::DIERR_GENERIC, 2);
    Frame();
    EXPECT_FALSE(K(58).IsToggled()) << "whether or not the state was read";
    EXPECT_TRUE(K(69).IsToggled());
}

TEST_F(Input, MouseMovesClipsAndTurnsTheWheel)
{
    // Mode 1 clips to 640 by 480 and mode 0 to the back buffer, so 10000 ends at 640 and 5000 at
    // 960. The movement is scaled by the sensitivity (30 * 2 = 60), and flipY turns 4 into -4.
    // Mode 7 moves nothing.
    struct Case {
        int32_t mode;
        bool clip;
        bool device;
        bool flip;
        float sensitivity;
        int32_t moveX, moveY;
        float x, y;
    } cases[] = {
        {1, true, true, false, 1, -10000, 50, 0, 50},
        {1, true, true, false, 1, 10000, 10000, 640, 480},
        {1, false, true, false, 2, 30, -20, 60, -40},
        {1, true, false, false, 1, 30, 20, 0, 0},          // mode 1 needs the device
        {0, true, true, false, 1, 5000, -5000, 960, 0},    // the back buffer's rectangle
        {0, false, false, false, 1, 5000, -5000, 5000, -5000},
        {0, false, true, true, 1, 3, 4, 3, -4},
        {7, false, true, false, 1, 3, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.moveX);
        // The position adds up over frames, so each case starts from 0; that is also why a
        // position other than 0 means that the mouse has moved.
        Ms().x = Ms().y = 0;
        Ms().mode = c.mode;
        Ms().clip = c.clip;
        Ms().flipY = c.flip;
        Ms().sensitivity = c.sensitivity;
        host.hasDevice = c.device;
        Hub().MouseMove(c.moveX, c.moveY);
        Frame();
        EXPECT_EQ(Ms().x, c.x);
        EXPECT_EQ(Ms().y, c.y);
        EXPECT_EQ(Ms().HasMoved(), c.x != 0 || c.y != 0);
    }

    host.hasDevice = true;
    Ms().mode = 0;
    Ms().Centre();
    EXPECT_EQ(Ms().x, 480);
    EXPECT_EQ(Ms().y, 360);
    // The middle is halved in whole numbers: (10 + 15) / 2 gives 12 and (20 + 27) / 2 gives 23.
    host.backBuffer = {10, 20, 15, 27};
    Ms().Centre();
    EXPECT_EQ(Ms().x, 12);
    EXPECT_EQ(Ms().y, 23);

    // One notch away from the player is -1; toward the player +1.
    Ms().wheel = 0;
    Hub().MouseWheel(120);
    Frame();
    EXPECT_EQ(Ms().wheelDelta, -1.0f);
    EXPECT_EQ(Ms().wheel, -1.0f);
    // Three notches the other way: -360 / -120 = 3, so the sum goes from -1 to 2 and prevWheel
    // keeps the -1.
    Hub().MouseWheel(-360);
    Frame();
    EXPECT_FLOAT_EQ(Ms().wheelDelta, 3.0f);
    EXPECT_EQ(Ms().prevWheel, -1.0f);
    EXPECT_FLOAT_EQ(Ms().wheel, 2.0f);

    // Starts at 5 so that the 0 written by the handled message can be seen.
    intptr_t result = 5;
    EXPECT_TRUE(Ms().HandleWindowMessage(result, 0x20A, 0, 0));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Ms().HandleWindowMessage(result, 0x200, 0, 0));
}

TEST_F(Input, MouseButtonsAndTheirEvents)
{
    Hub().MouseButton(1, true);
    Hub().MouseMove(4, 4);   // axis events in the buffer are no buttons
    Frame();
    EXPECT_TRUE(Ms().GetKey(1).WasPressed(false));
    EXPECT_TRUE(Ms().GetKey(1).IsDown(false));
    EXPECT_FALSE(Ms().GetKey(0).WasPressed(false));
    EXPECT_EQ(Ms().GetAnyKey().GetPressed(), 1);
    EXPECT_EQ(Ms().GetAnyKey().GetDownCount(), 1);
    Hub().MouseButton(1, false);
    Frame();
    EXPECT_TRUE(Ms().GetKey(1).WasReleased(true));
    EXPECT_FALSE(Ms().GetKey(1).IsDown(false));
}

TEST_F(Input, ReacquireOnlyWhileActive)
{
    // The window came back from another one: both devices must acquire again.
    Hub().SetFocus(false);
    Hub().SetFocus(true);
    Hub().Key(pf::kKeyA, true);
    // An inactive program acquires once, in the buffered read, and its state read gives up, so A
    // stays unseen. An active one acquires again in the state read, and the retry finds A, still
    // held in the hub. Both cases use up all three failures, so none is left for the next.
    struct Case {
        bool active;
        int32_t acquires;   // by the buffered read, then by the state read
        bool down;
    } cases[] = {{false, 1, false}, {true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        host.active = c.active;
        // Both buffered reads and the first state read find the device not acquired.
        Hub().FailReads(InputDeviceKind::SysKeyboard, pf::DIERR_NOTACQUIRED, 3);
        const int32_t before = Hub().AcquireCount(InputDeviceKind::SysKeyboard);
        Kb().Update();
        EXPECT_EQ(Hub().AcquireCount(InputDeviceKind::SysKeyboard) - before, c.acquires);
        EXPECT_EQ(K(30).IsDown(false), c.down);
        EXPECT_EQ(zo::GetLastDXResult(), c.active ? pf::DI_OK : pf::DIERR_NOTACQUIRED);
    }
}

TEST_F(Input, FailedReadMovesNothingAndKeepsKeys)
{
    Hub().Key(pf::kKeyA, true);
    Hub().MouseButton(0, true);
    Hub().MouseMove(10, 5);
    Hub().MouseWheel(120);
    Frame();
    // Makes sure the first move arrived, or an unchanged position below would prove nothing.
    ASSERT_EQ(Ms().x, 10);
    // Every read of the next frame fails, re-acquiring included.
    Hub().FailReads(InputDeviceKind::SysMouse, pf::DIERR_INPUTLOST, 4);
    Hub().FailReads(InputDeviceKind::SysKeyboard, pf::DIERR_INPUTLOST, 4);
    Frame();
    EXPECT_EQ(Ms().x, 10);
    EXPECT_EQ(Ms().y, 5);
    // The movement is cleared although the read failed; a kept value would move the mouse again.
    EXPECT_EQ(Ms().dx, 0);
    EXPECT_EQ(Ms().wheelDelta, 0);
    EXPECT_TRUE(Ms().GetKey(0).IsDown(false)) << "the last read's down states stay";
    EXPECT_TRUE(K(30).IsDown(false));
    EXPECT_EQ(zo::GetLastDXResult(), pf::DIERR_INPUTLOST);
}

} // namespace
