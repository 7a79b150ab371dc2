// The real quenlo's questions on an X server without core fonts, as a player meets them
// on a fresh system: seen on the screen, answered with Return; and where no window at all
// can be made, the default answer with a line that says so.
#include "platform/os/pfMessageBox.h"
#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FtpServer.h"
#include "tests/support/PngPictures.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The frame of the dialog's focused button: the box has been painted once it shows.
constexpr uint32_t kFocusFrame = 0x0078D7, kText = 0x000000;
constexpr int kPatienceMilliseconds = 60000;
constexpr char kCaption[] = "Snooker update manager";

class QuenloQuestion : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(QUENLO_PROGRAM, Install() / "quenlo");
        test::WriteStandInClient(Install() / "velkin");
        unsetenv(pf::kMessageBoxAnswersVariable);
    }

    fs::path Install() const { return fs::path(install_.Native()); }

    // Started as the player starts it, its standard error kept beside it.
    int Start()
    {
        test::CurrentFolder inside(Install());
        std::string error;
        int pid = -1;
        EXPECT_TRUE(pf::StartProcess(u"/bin/sh", {u"-c", u"exec ./quenlo 2>quenlo-errors.txt"}, error, &pid)) << error;
        return pid;
    }
    std::string Errors() const { return test::ReadBytes(Install() / "quenlo-errors.txt"); }

    // The display of a fresh system: no X font packages, so SDL's own boxes fail.
    bool OpenFontlessDisplay()
    {
        if (access("/usr/bin/xdotool", X_OK) != 0) {
            skip_ = "xdotool is not installed";
            return false;
        }
        display_ = std::make_unique<test::XvfbDisplay>(1024, 768, test::XFonts::BuiltInOnly);
        if (!display_->Running()) {
            skip_ = display_->Error();
            return false;
        }
        on_ = std::make_unique<test::ScopedEnv>("DISPLAY", display_->Name());
        driver_ = std::make_unique<test::ScopedEnv>("SDL_VIDEODRIVER", "x11");
        return true;
    }

    test::TempFolder install_;
    test::TempFolder serverRoot_;
    std::unique_ptr<test::XvfbDisplay> display_;
    std::unique_ptr<test::ScopedEnv> on_, driver_;
    std::string skip_;
};

TEST_F(QuenloQuestion, TheOfflineQuestionShowsWithoutXFontsAndReturnStartsTheClient)
{
    if (!OpenFontlessDisplay())
        GTEST_SKIP() << skip_;
    // No server settings: the update cannot proceed, and the player is asked.
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const int pid = Start();
    ASSERT_GT(pid, 0);
    // Whatever the person finds, the run is waited for (and ended when it hangs).
    const test::ScreenWindow box(display_->Name(), kCaption, 30);
    EXPECT_TRUE(box.Found()) << "no question on the screen; quenlo said: " << Errors();
    if (box.Found() && box.WaitForColour(kFocusFrame)) {
        // The text as the screen shows it: each glyph in its place.
        EXPECT_TRUE(test::MatchesReferencePicture(std::string(source) + "/tests/updater/frames/offline_question.png",
                                                  box.Pixels(), box.Width(), box.Height()));
        box.Press("Return");
    }
    EXPECT_EQ(test::ExitCodeWithin(pid, kPatienceMilliseconds), 0) << Errors();
    std::vector<std::string> arguments;
    ASSERT_TRUE(test::WaitForClientArguments(Install(), arguments)) << "the client was not started";
    EXPECT_TRUE(arguments.empty()) << "offline, the client is not told it is up to date";
    EXPECT_EQ(Errors().find("cannot be shown"), std::string::npos) << Errors();
}

TEST_F(QuenloQuestion, TheWorkersUpdateQuestionShowsOverTheSplashAndReturnUpdates)
{
    if (!OpenFontlessDisplay())
        GTEST_SKIP() << skip_;
    test::WriteBytes(Install() / "game.dat", "old game");
    test::WriteBytes(fs::path(serverRoot_.Native()) / "data" / "game.dat", "new game");
    test::WriteBytes(fs::path(serverRoot_.Native()) / "list.dat", test::UpdateListBuilder().Add(u"game.dat", "new game").Bytes());
    test::FtpServer server(fs::path(serverRoot_.Native()));
    ASSERT_TRUE(server.Running()) << server.Error();
    test::WriteServerSettings(Install() / "updateserver.xml", "127.0.0.1:" + std::to_string(server.Port()),
                              server.Options().user, server.Options().password, "");
    const int pid = Start();
    ASSERT_GT(pid, 0);
    const test::ScreenWindow box(display_->Name(), kCaption, 30);
    EXPECT_TRUE(box.Found()) << "no question on the screen; quenlo said: " << Errors();
    if (box.Found() && box.WaitForColour(kFocusFrame)) {
        EXPECT_TRUE(box.WaitForColour(kText)) << "the question shows no text";
        box.Press("Return");
    }
    EXPECT_EQ(test::ExitCodeWithin(pid, kPatienceMilliseconds), 0) << Errors();
    std::vector<std::string> arguments;
    ASSERT_TRUE(test::WaitForClientArguments(Install(), arguments)) << "the client was not started";
    EXPECT_EQ(arguments, std::vector<std::string>{"/__up2date__"});
    EXPECT_EQ(test::ReadBytes(Install() / "game.dat"), "new game");
}

TEST_F(QuenloQuestion, WithoutAnyWindowTheOfflineQuestionTakesItsDefaultAndSaysSo)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    test::ScopedEnv display("DISPLAY", "");
    unsetenv("DISPLAY");
    const int pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test::ExitCodeWithin(pid, kPatienceMilliseconds), 0) << Errors();
    const std::string errors = Errors();
    EXPECT_NE(errors.find("quenlo: message box [Snooker update manager] Cannot proceed with update."), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("cannot be shown"), std::string::npos) << errors;
    EXPECT_NE(errors.find("answered yes"), std::string::npos) << errors;
    std::vector<std::string> arguments;
    ASSERT_TRUE(test::WaitForClientArguments(Install(), arguments)) << "Yes, the default, starts the client offline";
    EXPECT_TRUE(arguments.empty());
}

} // namespace
