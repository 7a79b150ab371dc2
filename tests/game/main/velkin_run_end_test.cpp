// How a run of the real velkin ends when it is ended from outside: killed at its login
// screen, its run log still holds every line written; SIGTERM while the first start's
// video options are up ends it as SIGTERM ends it elsewhere.
#include "tests/game/main/VelkinRun.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Its own namespace: the suites of this folder are compiled together.
namespace velkinrunend {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 960, kScreenHeight = 720;
// The options dialog's frame round the control with the focus: drawn once the dialog is.
constexpr uint32_t kOptionsFocus = 0x0078D7;

// The last line the run log's page holds, its markup left out.
std::string LastLine(const std::string& text)
{
    size_t end = text.find_last_not_of("\r\n ");
    if (end == std::string::npos)
        return "";
    const size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

TEST(VelkinRunEnd, AKilledRunKeepsEveryLineOfItsLog)
{
    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    const int pid = run.Start({u"/debug", u"/__up2date__"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(velkintest::LoginScreenComes(run.Display())) << "no login screen";
    // The login screen is drawn once the game's data are loaded: the line that says so is
    // written by then, and nothing is written while the screen waits for the player.
    ASSERT_TRUE(velkintest::WaitFramesCounted(run.Home().Native("frames.txt"), 5));
    kill(pid, SIGKILL);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 128 + SIGKILL);
    const std::string logs = run.Home().RunLogs();
    EXPECT_NE(logs.find("Game data loaded..."), std::string::npos) << LastLine(logs);
    EXPECT_NE(LastLine(logs).find("Game data loaded..."), std::string::npos) << LastLine(logs);
}

TEST(VelkinRunEnd, SigtermAtTheFirstRunOptionsEndsTheProgram)
{
    velkintest::VelkinClient run{kScreenWidth, kScreenHeight};
    ASSERT_TRUE(run.Ready()) << run.Error();
    // No "game.cfg": the first start asks for the video options, in the real dialog.
    test::ScopedEnv dialog("VK_DIALOG_ANSWERS", "window");
    const int pid = run.Start({u"/debug", u"/__up2date__"});
    ASSERT_GT(pid, 0);
    // A start beside others on busy cores takes long to bring it; the waits end once it shows.
    const test::ScreenWindow options(run.Display(), "Snooker options", 120);
    ASSERT_TRUE(options.Found() && options.WaitForColour(kOptionsFocus, 60)) << "no options dialog";
    kill(pid, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 30000), 0);
    EXPECT_FALSE(fs::exists(run.Home().UserFolder() / "game.cfg")) << "the start-up went on past the dialog";
}

} // namespace velkinrunend
