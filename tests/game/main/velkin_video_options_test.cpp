// The video options dialog in the real velkin: shown at the first start and for "/config",
// answered by the scripted front end headless and worked with xdotool in the real window;
// the chosen mode is what "game.cfg" holds afterwards.
#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The dialog's face and the frame of its control with the focus.
constexpr uint32_t kOptionsFace = 0xF0F0F0, kOptionsFocus = 0x0078D7;

// The line of "game.cfg" that sets the variable (UTF-16 narrowed), or "" without one.
std::string CfgLine(const fs::path& path, const std::string& name)
{
    std::istringstream lines(velkintest::ReadUtf16File(path));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0)
            return line;
    return "";
}

class VelkinVideoOptions : public testing::Test {
protected:
    // Runs velkin to its end with the dialog's steps; its exit code.
    int Run(const std::string& steps, std::vector<std::u16string> arguments)
    {
        test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen"), dialog("VK_DIALOG_ANSWERS", steps);
        arguments.push_back(u"Quit();");
        return velkintest::ExitCodeWithin(velkintest::Start(arguments), 30000);
    }
    fs::path Cfg() const { return home_.UserFolder() / "game.cfg"; }

    velkintest::PlayerHome home_;
};

TEST_F(VelkinVideoOptions, TheFirstStartAsksAndTheChosenModeIsSavedAndReadBack)
{
    ASSERT_EQ(Run("1031=1024 x 768,ok", {u"/debug"}), 0);
    EXPECT_NE(CfgLine(Cfg(), "gfx:mode").find("1024 x 768"), std::string::npos) << CfgLine(Cfg(), "gfx:mode");
    EXPECT_NE(CfgLine(Cfg(), "language").find("english"), std::string::npos) << CfgLine(Cfg(), "language");

    // The settings read back, so the next start does not ask: the answers go unused.
    ASSERT_EQ(Run("1031=640 x 480,ok", {u"/debug"}), 0);
    EXPECT_NE(CfgLine(Cfg(), "gfx:mode").find("1024 x 768"), std::string::npos) << CfgLine(Cfg(), "gfx:mode");

    // "/config" asks again, and OK without a change keeps the saved mode.
    ASSERT_EQ(Run("ok", {u"/debug", u"/config"}), 0);
    EXPECT_NE(CfgLine(Cfg(), "gfx:mode").find("1024 x 768"), std::string::npos) << CfgLine(Cfg(), "gfx:mode");
    ASSERT_EQ(Run("1031=640 x 480,ok", {u"/debug", u"/config"}), 0);
    EXPECT_NE(CfgLine(Cfg(), "gfx:mode").find("640 x 480"), std::string::npos) << CfgLine(Cfg(), "gfx:mode");
}

TEST_F(VelkinVideoOptions, ExitLeavesTheStartUpWithoutWritingTheSettings)
{
    ASSERT_EQ(Run("1031=1024 x 768,1030", {u"/debug"}), 0);
    EXPECT_FALSE(fs::exists(Cfg()));
}

// Both files as the player left them: a rewrite would hold every variable and at most
// the last 100 commands.
TEST_F(VelkinVideoOptions, ExitKeepsTheSettingsAndTheHistoryByteForByte)
{
    const auto writeUtf16 = [](const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << '\xFF' << '\xFE';
        for (char c : text)
            out << c << '\0';
    };
    std::string history;
    for (int i = 0; i < 120; ++i)
        history += "snd:volume = 0." + std::to_string(100 + i) + ";\r\n";
    fs::create_directories(home_.UserFolder());
    writeUtf16(Cfg(), "snd:volume = 0.5;\r\n");
    writeUtf16(home_.UserFolder() / "last_cmd.lst", history);
    const auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string cfgBefore = bytes(Cfg()), historyBefore = bytes(home_.UserFolder() / "last_cmd.lst");
    ASSERT_EQ(Run("1030", {u"/debug", u"/config"}), 0);
    EXPECT_EQ(bytes(Cfg()), cfgBefore);
    EXPECT_EQ(bytes(home_.UserFolder() / "last_cmd.lst"), historyBefore);
    EXPECT_FALSE(fs::exists(home_.UserFolder() / "config.xml")) << "no game data were loaded";
    // The same start left with OK writes both anew.
    ASSERT_EQ(Run("ok", {u"/debug", u"/config"}), 0);
    EXPECT_NE(bytes(Cfg()), cfgBefore);
    EXPECT_NE(bytes(home_.UserFolder() / "last_cmd.lst"), historyBefore);
}

// A person opens the resolution list of the real dialog, picks another size and presses OK.
TEST_F(VelkinVideoOptions, XdotoolPicksAnotherResolutionInTheRealDialog)
{
    if (access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    test::XvfbDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    // The recording device offers the scripted modes 640 by 480, 800 by 600, 1024 by 768.
    test::ScopedEnv on("DISPLAY", display.Name()), graphics("VK_GRAPHICS", "recording"),
        dialog("VK_DIALOG_ANSWERS", "window"), oneThread("LP_NUM_THREADS", "0");
    unsetenv("SDL_VIDEODRIVER");
    const int pid = velkintest::Start({u"/debug", u"Quit();"});
    const test::ScreenWindow dialogWindow(display.Name(), "Snooker options", 60);
    // Painted once the focus frame shows; from then on it takes the clicks. Whatever
    // fails leaves the dialog open, and velkin is ended below when it does not end.
    const bool drawn = dialogWindow.Found() && dialogWindow.WaitForColour(kOptionsFocus, 30);
    EXPECT_TRUE(drawn) << "no dialog was drawn";
    const auto click = [&](int x, int y) {
        velkintest::CommandOutput("timeout 10 xdotool mousemove --sync " + std::to_string(dialogWindow.X() + x) + " " +
                                  std::to_string(dialogWindow.Y() + y) + " click 1 2>/dev/null");
    };
    // Below the lists the dialog is bare until an open list lies there.
    const auto listOpen = [&] {
        const std::vector<uint32_t> below =
            test::ReadScreen(display.Name(), dialogWindow.X() + 360, dialogWindow.Y() + 257, 1, 1);
        return !below.empty() && below[0] != kOptionsFace;
    };
    // The resolution list's box (130, 180, 238 by 22); its entries open below it, one
    // box height each: the third is 1024 by 768. Then OK (44, 400, 90 by 26).
    if (drawn) {
        click(200, 191);
        EXPECT_TRUE(test::WaitUntil(listOpen)) << "the resolution list did not open";
        click(200, 257);
        EXPECT_TRUE(test::WaitUntil([&] { return !listOpen(); })) << "the list did not close on the entry";
        click(89, 413);
    }
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
    EXPECT_NE(CfgLine(Cfg(), "gfx:mode").find("1024 x 768"), std::string::npos) << CfgLine(Cfg(), "gfx:mode");
}

} // namespace
