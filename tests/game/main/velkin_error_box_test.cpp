// velkin's own error box on an X server without core fonts, as a player on a fresh
// system meets it: seen on the screen, answered with Return; and where no window at all
// can be made, the default answer, a line in the run log and an exit code that is not 0.
#include "tests/support/ChildProcess.h"
#include "tests/support/PngPictures.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFocusFrame = 0x0078D7;
constexpr int kPatienceMilliseconds = 60000;
// velkin's own code for a run whose last message no one could see.
constexpr int kExitMessageUnseen = 3;

class VelkinErrorBox : public testing::Test {
protected:
    void SetUp() override
    {
        // The program alone, without its data: the start-up ends with a critical error.
        const fs::path program = fs::path(bare_.Native()) / "velkin";
        std::error_code linked;
        fs::create_hard_link(VELKIN_PROGRAM, program, linked);
        if (linked)
            fs::copy_file(VELKIN_PROGRAM, program);
        program_ = program.string();
        // The player's real boxes, not the suite's scripted answers; the video options of a
        // first start are taken as they come.
        unsetenv("VK_MESSAGE_BOX_ANSWERS");
    }

    velkintest::PlayerHome home_;
    test::ScopedEnv options_{"VK_DIALOG_ANSWERS", "ok"};
    test::TempFolder bare_;
    std::string program_;
};

TEST_F(VelkinErrorBox, TheCriticalErrorShowsWithoutXFontsAndReturnEndsTheRun)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    test::XvfbDisplay display(1024, 768, test::XFonts::BuiltInOnly);
    ASSERT_TRUE(display.Running()) << display.Error();
    test::ScopedEnv on("DISPLAY", display.Name()), oneThread("LP_NUM_THREADS", "0"), driver("SDL_VIDEODRIVER", "x11");
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const int pid = velkintest::Start({}, program_);
    ASSERT_GT(pid, 0);
    // Whatever the person finds, the run is waited for (and ended when it hangs).
    const test::ScreenWindow box(display.Name(), "Critical Error", 60);
    EXPECT_TRUE(box.Found()) << "no error box on the screen: " << home_.RunLogs();
    if (box.Found() && box.WaitForColour(kFocusFrame)) {
        // The error's text as the screen shows it, broken into lines that fit.
        EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/game/main/frames/critical_error.png",
                                                  box.Pixels(), box.Width(), box.Height()));
        box.Press("Return");
    }
    // A critical error ends the run with 1.
    EXPECT_EQ(test::ExitCodeWithin(pid, kPatienceMilliseconds), 1);
    EXPECT_EQ(home_.RunLogs().find("cannot be shown"), std::string::npos) << home_.RunLogs();
}

TEST_F(VelkinErrorBox, WithoutAnyWindowTheErrorTakesItsDefaultAndTheExitCodeSaysSo)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen"), display("DISPLAY", "");
    unsetenv("DISPLAY");
    const int pid = velkintest::Start({}, program_);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test::ExitCodeWithin(pid, kPatienceMilliseconds), kExitMessageUnseen);
    const std::string log = home_.RunLogs();
    EXPECT_NE(log.find("message box [Critical Error]"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot be shown"), std::string::npos) << log;
    EXPECT_NE(log.find("answered ok"), std::string::npos) << log;
}

} // namespace
