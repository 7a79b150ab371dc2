#include "engine/devices/zoEdit.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/input/pfInput.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestProgram.h"
#include "tests/support/GfxFrames.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

// libdbus's buffer that SDL's X11 video leaves is suppressed once for this suite, beside
// the device's OpenGL tests.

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
    // The suite's one X server: SDL's video stays on it once the device's tests opened it.
    std::string error;
    if (!test::StartGraphicsDisplay(error))
        GTEST_SKIP() << "no X server: " << error;

    test::ScopedProgram<TypingProgram> program(u"Typing");
    program->CreateMainWindow(u"Typing", 0, 320, 200);
    ASSERT_NE(program->GetMainWindow(), nullptr);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    pf::GetInputHub().Reset();
    zo::CreateInput(true, true);
    zo::Edit edit;

    // Typing starts once the window has the keyboard's focus; asking for it again until
    // then, as the window may not be on the screen at the first request.
    SDL_Window* native = program->GetMainWindow()->Native();
    const auto focusBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!program->active && std::chrono::steady_clock::now() < focusBy) {
        SDL_RaiseWindow(native);
        SDL_SetWindowInputFocus(native);
        program->PumpMessages(false, false);
        SDL_Delay(50);
    }
    ASSERT_TRUE(program->active) << "the window never got the focus";
    zo::UpdateInput();   // the devices acquire at their first read

    test::ChildProcess xdotool;
    // "type" takes every word after it as text: the keys come from a second run.
    ASSERT_TRUE(xdotool.Start({"/bin/sh", "-c",
                               "xdotool type --delay 40 'Hi, 5!'; xdotool key --delay 60 F9 KP_Divide slash Escape"}));
    // Each press with the number of the update that saw it: a slow update may see two
    // keys at once, and then they come in code order.
    std::vector<std::pair<int32_t, int32_t>> pressed;
    int32_t update = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (!program->PumpMessages(false, false))
            break;
        if (program->active) {
            zo::UpdateInput();
            ++update;
            for (int32_t code = 0; code < 256; ++code) {
                if (zo::GetKeyboard()->GetKey(code).WasPressed(false))
                    pressed.emplace_back(update, code);
            }
            edit.Update();
        }
        if (!pressed.empty() && pressed.back().second == 1)
            break;
        SDL_Delay(5);
    }
    zo::DestroyInput();

    EXPECT_EQ(pf::Utf16ToUtf8(edit.text), "Hi, 5!//") << "both slash keys type a slash";
    // H, i, comma, space, 5 and 1 with Shift for the capital and the exclamation mark,
    // then the four keys, each in its order (or in one update with the one before).
    const std::vector<int32_t> typed = {35, 23, 51, 57, 6, 2, 67, 181, 53, 1};
    std::string seen;
    for (const auto& [at, code] : pressed)
        seen += std::to_string(at) + ":" + std::to_string(code) + " ";
    SCOPED_TRACE(seen);
    int32_t since = 0;
    for (int32_t code : typed) {
        SCOPED_TRACE(code);
        const auto found = std::find_if(pressed.begin(), pressed.end(),
                                        [&](const auto& p) { return p.first >= since && p.second == code; });
        ASSERT_NE(found, pressed.end());
        since = found->first;
    }
    EXPECT_NE(std::find_if(pressed.begin(), pressed.end(), [](const auto& p) { return p.second == 42; }),
              pressed.end())
        << "left Shift";
    EXPECT_EQ(pressed.back().second, 1) << "Escape last";
}

} // namespace
