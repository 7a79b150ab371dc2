#include "engine/devices/zoEdit.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestProgram.h"
#include "tests/support/UpdaterDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

// SDL's X11 video opens a session-bus connection whose read buffer libdbus keeps until
// the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// The program as the game runs it: its window procedure hands every message to the input.
class TypingProgram : public zo::Program {
public:
    using zo::Program::Program;
    int32_t WindowProc(const pf::WindowMessage& message) override
    {
        zo::FeedInputMessage(message);
        return zo::Program::WindowProc(message);
    }
    uint32_t GetBackgroundFps() override { return 200; }   // the pump never waits long
};

// Keys pressed on a real X server by xdotool reach the keyboard as DirectInput codes, and
// the typed text reaches a line editor through the window's character messages.
TEST(Typing, XdotoolKeysAndTextArrive)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    test::UpdaterDisplay display(640, 480);
    if (!display.Running())
        GTEST_SKIP() << "no X server: " << display.Error();
    test::ScopedEnv displayName("DISPLAY", display.Name());
    test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");

    test::ScopedProgram<TypingProgram> program(u"Typing");
    program->CreateMainWindow(u"Typing", 0, 320, 200);
    ASSERT_NE(program->GetMainWindow(), nullptr);
    SDL_RaiseWindow(program->GetMainWindow()->Native());
    SDL_SetWindowInputFocus(program->GetMainWindow()->Native());
    zo::CreateInput(true, true);
    zo::Edit edit;

    test::ChildProcess xdotool;
    // "type" takes every word after it as text: the keys come from a second run.
    ASSERT_TRUE(xdotool.Start({"/bin/sh", "-c",
                               "sleep 0.5; xdotool type --delay 40 'Hi, 5!'; "
                               "xdotool key --delay 60 F9 KP_Divide slash Escape"}));
    std::vector<int32_t> pressed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (!program->PumpMessages(false, false))
            break;
        if (program->active) {
            zo::UpdateInput();
            for (int32_t code = 0; code < 256; ++code) {
                if (zo::GetKeyboard()->GetKey(code).WasPressed(false))
                    pressed.push_back(code);
            }
            edit.Update();
        }
        if (!pressed.empty() && pressed.back() == 1)
            break;
        SDL_Delay(5);
    }
    zo::DestroyInput();

    EXPECT_EQ(pf::Utf16ToUtf8(edit.text), "Hi, 5!//") << "both slash keys type a slash";
    // H, i, comma, space, 5 and 1 with Shift for the capital and the exclamation mark.
    const std::vector<int32_t> typed = {35, 23, 51, 57, 6, 2};
    auto at = pressed.begin();
    for (int32_t code : typed) {
        SCOPED_TRACE(code);
        at = std::find(at, pressed.end(), code);
        ASSERT_NE(at, pressed.end());
    }
    EXPECT_NE(std::find(pressed.begin(), pressed.end(), 42), pressed.end()) << "left Shift";
    const std::vector<int32_t> keys = {67, 181, 53, 1};
    ASSERT_GE(pressed.size(), keys.size());
    EXPECT_EQ(std::vector<int32_t>(pressed.end() - 4, pressed.end()), keys);
}

} // namespace
