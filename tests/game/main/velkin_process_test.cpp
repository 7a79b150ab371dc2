#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/UpdaterDisplay.h"

#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadUtf16File(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string raw = bytes.str();
    std::u16string text;
    for (size_t i = 2; i + 1 < raw.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
    return pf::Utf16ToUtf8(text);
}

class VelkinProcess : public testing::Test {
protected:
    VelkinProcess()
        : home_("HOME", temp_.Native()), runtime_("XDG_RUNTIME_DIR", temp_.Native("run")),
          data_("XDG_DATA_HOME", temp_.Native(".local/share")), config_("XDG_CONFIG_HOME", temp_.Native(".config")),
          answers_("VK_MESSAGE_BOX_ANSWERS", "ok")
    {
        temp_.MakeFolder("run");
        chmod(temp_.Native("run").c_str(), 0700);
    }

    int Start(const std::vector<std::u16string>& arguments)
    {
        std::string error;
        int pid = -1;
        EXPECT_TRUE(pf::StartProcess(pf::Utf8ToUtf16(VELKIN_PROGRAM), arguments, error, &pid)) << error;
        return pid;
    }

    fs::path UserFolder() const { return fs::path(temp_.Native()) / ".local/share/Snooker"; }

    // Every run log, oldest name first, joined.
    std::string RunLogs() const
    {
        std::vector<fs::path> logs;
        if (fs::exists(UserFolder() / "logs"))
            for (const auto& entry : fs::directory_iterator(UserFolder() / "logs"))
                logs.push_back(entry.path());
        std::sort(logs.begin(), logs.end());
        std::string all;
        for (const fs::path& log : logs)
            all += ReadUtf16File(log);
        // The page's markup (colours, line breaks) is no part of what was logged.
        std::string text;
        bool inTag = false;
        for (char c : all) {
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag)
                text += c;
        }
        all.swap(text);
        return all;
    }

    test::TempFolder temp_;
    test::ScopedEnv home_, runtime_, data_, config_, answers_;
};

TEST_F(VelkinProcess, AQuitWordEndsTheRunWithZeroAndTheSettingsAreWritten)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    const int pid = Start({u"/debug", u"snd:volume = 0.25;", u"Nope(", u"Quit();"});
    ASSERT_EQ(velkintest::ExitCodeWithin(pid, 20000), 0);
    const std::string log = RunLogs();
    EXPECT_NE(log.find("Command line: "), std::string::npos);
    EXPECT_NE(log.find("Program started (velkin version"), std::string::npos);
    EXPECT_NE(log.find("Initializing Zorvane engine..."), std::string::npos);
    EXPECT_NE(log.find("Error executing script: Nope("), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down complete"), std::string::npos);
    EXPECT_NE(log.find("Number of frames = 0"), std::string::npos);
    EXPECT_NE(log.find("Program closed"), std::string::npos);
    EXPECT_EQ(log.find("Critical Error"), std::string::npos);
    // The script line ran before the settings were written at the end.
    const std::string cfg = ReadUtf16File(UserFolder() / "game.cfg");
    EXPECT_NE(cfg.find("snd:volume = 0.250000;"), std::string::npos) << cfg;
}

TEST_F(VelkinProcess, ACrashInTheStartUpLeavesItsReportAndStackInTheRunLog)
{
    test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    test::ScopedEnv crash("VK_TEST_CRASH_IN_INIT", "1");
    const int pid = Start({u"/debug"});
    EXPECT_EQ(velkintest::ExitCodeWithin(pid, 20000), 128 + SIGSEGV);
    const std::string log = RunLogs();
    EXPECT_NE(log.find("WIN32 exception"), std::string::npos) << log;
    EXPECT_NE(log.find("CrashOnPurpose"), std::string::npos) << log;
}

TEST_F(VelkinProcess, TheWindowOpensAtTheCornerAndASecondStartBringsItBack)
{
    test::UpdaterDisplay display;
    ASSERT_TRUE(display.Running()) << display.Error();
    test::ScopedEnv on("DISPLAY", display.Name()), oneThread("LP_NUM_THREADS", "0");
    unsetenv("SDL_VIDEODRIVER");
    const int first = Start({u"/debug"});
    const std::string find = "timeout 15 xdotool search --sync --onlyvisible --name '^Snooker$' 2>/dev/null | head -1";
    const std::string window = velkintest::CommandOutput(find);
    ASSERT_FALSE(window.empty()) << "no window";
    EXPECT_EQ(velkintest::CommandOutput("xdotool getwindowgeometry --shell " + window + " | grep -v SCREEN | tr '\\n' ' '"),
              "WINDOW=" + window + " X=0 Y=0 WIDTH=960 HEIGHT=720 ");

    // Put away, then a second start: it ends with 0 and the first window is back.
    velkintest::CommandOutput("xdotool windowunmap --sync " + window);
    EXPECT_TRUE(velkintest::CommandOutput("xdotool search --onlyvisible --name '^Snooker$'").empty());
    const int second = Start({u"/debug"});
    EXPECT_EQ(velkintest::ExitCodeWithin(second, 20000), 0);
    EXPECT_EQ(velkintest::CommandOutput(find), window);

    // The system's request to end is a clean end of the first run.
    kill(first, SIGTERM);
    EXPECT_EQ(velkintest::ExitCodeWithin(first, 20000), 0);
    EXPECT_TRUE(fs::exists(UserFolder() / "game.cfg"));
    const std::string log = RunLogs();
    EXPECT_NE(log.find("Creating main window...Ok"), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down complete"), std::string::npos);
}

} // namespace
