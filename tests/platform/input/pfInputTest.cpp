/*
 * Drives the input devices without real hardware and checks what a program reads back. Key,
 * button, movement and focus changes enter the shared hub, either by direct calls or as SDL events
 * through FeedSdlEvent, and come out of a device as its current state or as buffered events. A
 * device needs a data format before it can be acquired, and sees only what happens after that. The
 * hub is one global object, so the fixture resets it around each test. The last test needs a real
 * X server, because it asks SDL itself for the mouse mode.
 */
#include "platform/input/pfInput.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/input/pfKeyNames.h"
#include "platform/input/pfSdlInput.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using pf::InputDeviceKind;

// Gives each test a clean hub and a fresh DirectInput object, with helpers to build a device and
// empty its buffer.
class InputHubTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so that focus, held keys or failures left by an earlier test
        // cannot reach this one.
        hub().Reset();
        ASSERT_EQ(pf::DirectInput8Create(input), pf::DI_OK);
    }
    void TearDown() override { hub().Reset(); }

    static pf::InputHub& hub() { return pf::GetInputHub(); }

    // Returns a device that is ready but not yet acquired, so a test can choose what happens
    // before Acquire.
    std::unique_ptr<pf::InputDevice8> Make(InputDeviceKind kind, uint32_t flags, uint32_t buffer = 64)
    {
        std::unique_ptr<pf::InputDevice8> device;
        EXPECT_EQ(input->CreateDevice(kind, device), pf::DI_OK);
        EXPECT_EQ(device->SetDataFormat(kind == InputDeviceKind::SysKeyboard ? pf::InputDataFormat::Keyboard
                                                                             : pf::InputDataFormat::Mouse2),
                  pf::DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, flags), pf::DI_OK);
        // A size of 0 skips the call and leaves the device unbuffered, which the DIERR_NOTBUFFERED
        // check relies on.
        if (buffer) {
            EXPECT_EQ(device->SetBufferSize(buffer), pf::DI_OK);
        }
        return device;
    }

    // Takes the waiting events in one read: the room for 128 is twice the default buffer of 64.
    // The count goes in as capacity and comes back as the number read, and the vector is cut to
    // it. The result code is handed out through last, since a read can deliver events and still
    // report an overflow.
    static std::vector<pf::DeviceObjectData> Drain(pf::InputDevice8& device, pf::InputResult* last = nullptr)
    {
        std::vector<pf::DeviceObjectData> out(128);
        uint32_t count = static_cast<uint32_t>(out.size());
        const pf::InputResult result = device.GetDeviceData(pf::kDeviceObjectDataSize, out.data(), count, 0);
        if (last)
            *last = result;
        out.resize(count);
        return out;
    }

    std::unique_ptr<pf::DirectInput8> input;
};

// The usual flags of these tests. The foreground flag ties the device to the focus, so
// SetFocus(false) takes its input away.
constexpr uint32_t kForeground = pf::kDisclNonExclusive | pf::kDisclForeground | pf::kDisclNoWinKey;

TEST_F(InputHubTest, AcquireAnswersAndFocusLoss)
{
    auto keyboard = Make(InputDeviceKind::SysKeyboard, kForeground);
    uint8_t state[256];
    // Not acquired at first; acquiring twice answers S_FALSE the second time.
    EXPECT_EQ(keyboard->GetDeviceState(256, state), pf::DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), pf::DI_OK);
    EXPECT_EQ(keyboard->Acquire(), pf::S_FALSE);
    EXPECT_EQ(keyboard->GetDeviceState(256, state), pf::DI_OK);

    // The window loses the focus: the next read says the input was lost, later ones that
    // the device is not acquired, and acquiring fails until the focus comes back.
    hub().Key(30, true);
    // Key 30 is still down at this point and no release is ever sent, so the zero read after the
    // device is acquired again can only come from the focus loss.
    hub().SetFocus(false);
    EXPECT_EQ(keyboard->GetDeviceState(256, state), pf::DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(256, state), pf::DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), pf::DIERR_OTHERAPPHASPRIO);
    hub().SetFocus(true);
    EXPECT_EQ(keyboard->Acquire(), pf::DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(256, state), pf::DI_OK);
    EXPECT_EQ(state[30], 0) << "keys held when the focus went are let go";

    // A background device keeps its input; bad arguments are refused.
    auto background = Make(InputDeviceKind::SysKeyboard, pf::kDisclNonExclusive | pf::kDisclBackground);
    // Acquired while the hub still has the focus; the read after the loss shows that a background
    // device is not dropped with it.
    EXPECT_EQ(background->Acquire(), pf::DI_OK);
    hub().SetFocus(false);
    EXPECT_EQ(background->GetDeviceState(256, state), pf::DI_OK);
    // The size must fit the data format: 256 bytes for a keyboard, so 20 is refused.
    EXPECT_EQ(background->GetDeviceState(20, state), pf::DIERR_INVALIDPARAM);
    EXPECT_EQ(background->SetCooperativeLevel(nullptr, pf::kDisclExclusive | pf::kDisclNonExclusive),
              pf::DIERR_INVALIDPARAM);
    std::unique_ptr<pf::InputDevice8> raw;
    // Made without the helper, because the helper would already have set a data format.
    input->CreateDevice(InputDeviceKind::SysMouse, raw);
    EXPECT_EQ(raw->Acquire(), pf::DIERR_INVALIDPARAM) << "no data format yet";
    EXPECT_EQ(raw->SetDataFormat(pf::InputDataFormat::Keyboard), pf::DIERR_INVALIDPARAM);
}

TEST_F(InputHubTest, BufferedEventsKeepTheOldestSixtyFour)
{
    auto keyboard = Make(InputDeviceKind::SysKeyboard, kForeground);
    hub().Key(30, true);   // before the device is acquired: never seen
    ASSERT_EQ(keyboard->Acquire(), pf::DI_OK);
    // 40 presses and 40 releases make 80 events for a buffer of 64, so the last 16 do not fit.
    for (int i = 0; i < 40; ++i) {
        hub().Key(2 + i % 10, true);
        hub().Key(2 + i % 10, false);
    }
    pf::InputResult result = 0;
    std::vector<pf::DeviceObjectData> events = Drain(*keyboard, &result);
    EXPECT_EQ(result, pf::DI_BUFFEROVERFLOW);
    ASSERT_EQ(events.size(), 64u);
    EXPECT_EQ(events[0].ofs, 2u);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[1].data, 0u);
    // Events alternate press and release, so index 63 is the release of round 31, and its key is 2
    // + 31 % 10 = 3. Had the newest been kept instead, the last event would belong to round 39,
    // key 11.
    EXPECT_EQ(events[63].ofs, 2u + 31 % 10);
    EXPECT_LT(events[0].sequence, events[1].sequence);
    // The first read both emptied the buffer and cleared the overflow, so the second answers DI_OK
    // with nothing in it.
    events = Drain(*keyboard, &result);
    EXPECT_EQ(result, pf::DI_OK);
    EXPECT_TRUE(events.empty());

    // Peeking leaves the event; an unbuffered device refuses buffered reads.
    hub().Key(57, true);
    pf::DeviceObjectData one;
    // The count is passed by reference as capacity and result, so it is set again before each
    // direct call.
    uint32_t count = 1;
    EXPECT_EQ(keyboard->GetDeviceData(pf::kDeviceObjectDataSize, &one, count, pf::kDiGddPeek), pf::DI_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Drain(*keyboard).size(), 1u);
    count = 1;
    // The size of one record is checked too: 16 is not kDeviceObjectDataSize.
    EXPECT_EQ(keyboard->GetDeviceData(16, &one, count, 0), pf::DIERR_INVALIDPARAM);
    auto unbuffered = Make(InputDeviceKind::SysKeyboard, kForeground, 0);
    unbuffered->Acquire();
    count = 1;
    EXPECT_EQ(unbuffered->GetDeviceData(pf::kDeviceObjectDataSize, &one, count, 0), pf::DIERR_NOTBUFFERED);
}

TEST_F(InputHubTest, MouseMovementAccumulatesUntilRead)
{
    auto mouse = Make(InputDeviceKind::SysMouse, kForeground);
    ASSERT_EQ(mouse->Acquire(), pf::DI_OK);
    // The two moves add up to 5 + 2 = 7 and -3 + 1 = -2. The second read below finds 0, because
    // reading takes the movement away, while a held button stays at 0x80.
    hub().MouseMove(5, -3);
    hub().MouseMove(2, 1);
    hub().MouseWheel(-240);
    hub().MouseButton(1, true);
    pf::MouseState2 state;
    ASSERT_EQ(mouse->GetDeviceState(pf::kMouseState2Size, &state), pf::DI_OK);
    EXPECT_EQ(state.lX, 7);
    EXPECT_EQ(state.lY, -2);
    EXPECT_EQ(state.lZ, -240);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(pf::kMouseState2Size, &state), pf::DI_OK);
    EXPECT_EQ(state.lX, 0) << "movement is relative to the last read";
    EXPECT_EQ(state.buttons[1], 0x80);

    // Axes and buttons in the buffer, at their field offsets.
    std::vector<pf::DeviceObjectData> events = Drain(*mouse);
    std::vector<uint32_t> offsets;
    for (const pf::DeviceObjectData& e : events)
        offsets.push_back(e.ofs);
    // Both moves stay separate here as an x, y pair at 0 and 4, followed by the wheel at 8 and
    // button 1 at 12 + 1 = 13. Reading the state twice has not removed them: state and buffer are
    // independent.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 4, 0, 4, 8, 13}));
    // Data is unsigned in the record, so a negative movement must be cast back to a signed value.
    EXPECT_EQ(static_cast<int32_t>(events[4].data), -240);

    // The failure set here applies to one read only; the next works again without a new Acquire.
    hub().FailReads(InputDeviceKind::SysMouse, pf::DIERR_INPUTLOST);
    EXPECT_EQ(mouse->GetDeviceState(pf::kMouseState2Size, &state), pf::DIERR_INPUTLOST);
    EXPECT_EQ(mouse->GetDeviceState(pf::kMouseState2Size, &state), pf::DI_OK);
}

// Walks the key codes and checks that each one with a name survives the trip to a scancode and
// back. Two codes sharing a scancode would fail here, since the way back can return only one of
// them.
TEST(SdlInputTable, EveryNamedKeyHasOneScancode)
{
    int named = 0;
    for (int32_t code = 0; code < pf::kKeyboardKeyCount; ++code) {
        if (pf::KeyboardKeyName(code).empty())
            continue;
        ++named;
        SCOPED_TRACE(code);
        const int32_t scancode = pf::KeyCodeToScancode(code);
        EXPECT_NE(scancode, 0);
        EXPECT_EQ(pf::ScancodeToKeyCode(scancode), code);
    }
    EXPECT_EQ(named, 106);
    // Fixed pairs catch a table that is consistent both ways but wrong. Mute has no key code and
    // gives 0.
    struct Case {
        SDL_Scancode scancode;
        int32_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_SLASH, 53}, {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RALT, 184}, {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_MUTE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(pf::ScancodeToKeyCode(c.scancode), c.code);
    }
}

TEST_F(InputHubTest, SdlEventsReachTheDevices)
{
    auto keyboard = Make(InputDeviceKind::SysKeyboard, kForeground);
    auto mouse = Make(InputDeviceKind::SysMouse, kForeground);
    keyboard->Acquire();
    mouse->Acquire();

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_KP_DIVIDE;
    // The lock states are taken from the modifiers carried by the key event, not from presses of
    // the lock keys.
    e.key.keysym.mod = KMOD_CAPS | KMOD_SCROLL;
    EXPECT_TRUE(pf::FeedSdlEvent(hub(), e));
    e.key.repeat = 1;   // the system's repeat is no second press
    pf::FeedSdlEvent(hub(), e);
    EXPECT_TRUE(hub().GetLockKeys().capsLock);
    EXPECT_FALSE(hub().GetLockKeys().numLock);
    EXPECT_TRUE(hub().GetLockKeys().scrollLock);

    // One wheel step counts 120, and a flipped direction changes the sign: 120 from the first
    // event and -240 from the second leave -120.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    pf::FeedSdlEvent(hub(), wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.y = 2;
    pf::FeedSdlEvent(hub(), wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers middle before right, while the device puts middle at index 2 and right at index
    // 1.
    button.button.button = SDL_BUTTON_MIDDLE;
    pf::FeedSdlEvent(hub(), button);

    std::vector<pf::DeviceObjectData> keys = Drain(*keyboard);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].ofs, 181u);
    pf::MouseState2 state;
    ASSERT_EQ(mouse->GetDeviceState(pf::kMouseState2Size, &state), pf::DI_OK);
    EXPECT_EQ(state.lZ, 120 - 240);
    EXPECT_EQ(state.buttons[2], 0x80);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(pf::FeedSdlEvent(hub(), focus));
    EXPECT_EQ(mouse->GetDeviceState(pf::kMouseState2Size, &state), pf::DIERR_INPUTLOST);

    // Typed text comes as UTF-16 units, a character outside the first plane as two.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a\xD0\xB9\xF0\x9F\x8E\xB1");   // a, й, a billiard ball
    // One unit each for the first two characters and a surrogate pair for the third make the four
    // units checked next.
    EXPECT_EQ(pf::TypedTextUnits(text), u"a\u0439\U0001F3B1");
    EXPECT_EQ(pf::TypedTextUnits(text).size(), 4u);
    // Typed text is not input for the hub, so the event is reported as not taken.
    EXPECT_FALSE(pf::FeedSdlEvent(hub(), text));
    EXPECT_EQ(pf::TypedTextUnits(wheel), u"");
    EXPECT_EQ(pf::SdlButtonToMouseButton(SDL_BUTTON_RIGHT), 1);
    EXPECT_EQ(pf::SdlButtonToMouseButton(SDL_BUTTON_X2), 4);
    EXPECT_EQ(pf::SdlButtonToMouseButton(9), -1);
}

// The system's relative mouse mode follows the focus of a program that asked for it, on
// a real X server: a program that did not ask never gets it.
TEST_F(InputHubTest, RelativeMouseModeIsOnOnlyWhileAWindowThatWantsItHasTheFocus)
{
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    // SDL picks its driver and display when video starts, so both variables must be set before
    // SDL_InitSubSystem.
    test::ScopedEnv on("DISPLAY", display.Name()), driver("SDL_VIDEODRIVER", "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // SDL knows its window has the focus once the server's notice came through its pump.
    ASSERT_TRUE(test::WaitUntil([&] {
        // The request is repeated on each try, as one sent before the window is ready may have no
        // effect.
        SDL_SetWindowInputFocus(window);
        SDL_PumpEvents();
        return SDL_GetKeyboardFocus() == window;
    })) << "the window never got the focus";

    // The steps run in order on one window and build on each other: "focus back" expects relative
    // mode only because the second step asked for it and nothing has withdrawn that since.
    struct Step {
        const char* what;
        int wanted;            // -1: left as it is
        Uint8 focusEvent;      // 0: none
        bool relative;
    } steps[] = {
        {"focus without asking", -1, SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {"asked while focused", 1, 0, true},
        {"focus lost", -1, SDL_WINDOWEVENT_FOCUS_LOST, false},
        {"focus back", -1, SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {"no longer asked", 0, 0, false},
        {"focus again without asking", -1, SDL_WINDOWEVENT_FOCUS_GAINED, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.focusEvent) {
            SDL_Event e{};
            // The focus event is built by hand and fed directly, so each change is seen at once,
            // without waiting for the server.
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = SDL_GetWindowID(window);
            e.window.event = step.focusEvent;
            EXPECT_TRUE(pf::FeedSdlEvent(hub(), e));
        }
        if (step.wanted >= 0)
            pf::SetRelativeMouseWanted(step.wanted == 1);
        EXPECT_EQ(SDL_GetRelativeMouseMode() == SDL_TRUE, step.relative);
    }
    // The wish is kept outside the fixture, so it is withdrawn here for whatever runs next.
    pf::SetRelativeMouseWanted(false);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
