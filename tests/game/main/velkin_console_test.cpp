// The drop-down console of the real velkin, worked with the keyboard as a person works it.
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

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A UTF-16 file with its byte-order mark, narrowed; "" when missing.
std::string Utf16File(const fs::path& path, bool* marked = nullptr)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string raw = bytes.str();
    if (marked)
        *marked = raw.size() >= 2 && raw[0] == '\xFF' && raw[1] == '\xFE';
    std::string text;
    for (size_t i = 2; i + 1 < raw.size(); i += 2)
        text += raw[i];
    return text;
}

void Keys(const std::string& keys)
{
    velkintest::CommandOutput("xdotool " + keys + " 2>/dev/null");
}

// One key at a time, Shift held down around a shifted one: a slow frame of the sanitized
// build sees each press and its Shift apart from the next.
void TypeLine(const std::string& text)
{
    for (char c : text) {
        std::string key(1, c);
        bool shift = c >= 'A' && c <= 'Z';
        if (c == ' ')
            key = "space";
        else if (c == '=')
            key = "equal";
        else if (c == ';')
            key = "semicolon";
        else if (c == '(' || c == ')')
            key = c == '(' ? "9" : "0", shift = true;
        else if (shift)
            key = std::string(1, static_cast<char>(c - 'A' + 'a'));
        if (shift)
            Keys("keydown Shift_L sleep 0.2 key " + key + " sleep 0.2 keyup Shift_L");
        else
            Keys("key " + key);
        usleep(200000);
    }
    Keys("key Return");
    usleep(300000);
}

// velkin started with "/debuginfo" (the grave key opens the console) on its own X
// server, its window focused.
class VelkinConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(display.Running()) << display.Error();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("VK_GRAPHICS");
        pid = velkintest::Start({u"/debug", u"/debuginfo"});
        const std::string window = velkintest::WaitForWindow("Snooker");
        ASSERT_FALSE(window.empty()) << "no window";
        velkintest::CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
    }

    test::UpdaterDisplay display;
    velkintest::PlayerHome home;
    test::ScopedEnv dialog{"VK_DIALOG_ANSWERS", "ok"}, on{"DISPLAY", display.Name()}, oneThread{"LP_NUM_THREADS", "0"};
    int pid = -1;
};

// The typed lines run in the console, Quit() ends the run, and the history and the
// settings keep what was typed.
TEST_F(VelkinConsole, GraveOpensTheConsoleAndTypedLinesRunAndStay)
{
    // The keys reach the game once its window is active; until then a try goes nowhere.
    constexpr int kAttempts = 10;
    int code = -1;
    for (int attempt = 0; attempt < kAttempts && code < 0; ++attempt) {
        Keys("key grave");
        usleep(300000);
        TypeLine("maxFPS = 30;");
        TypeLine("Quit();");
        code = velkintest::ExitCodeWithin(pid, 2000, attempt == kAttempts - 1);
    }
    const fs::path folder = home.UserFolder();
    std::string echoed;   // what the console echoed into the run log, for a failure's message
    if (fs::exists(folder / "logs"))
        for (const auto& log : fs::directory_iterator(folder / "logs")) {
            std::istringstream lines(Utf16File(log.path()));
            for (std::string line; std::getline(lines, line);)
                if (line.find(']') != std::string::npos && line.find('<') == std::string::npos)
                    echoed += line + "\n";
        }
    ASSERT_EQ(code, 0) << echoed;

    bool marked = false;
    // A try whose keys reached a console not yet ready may have left a line of its own
    // before; the last try's lines come last.
    const std::string history = Utf16File(folder / "last_cmd.lst", &marked);
    const std::string typed = "maxFPS = 30;\r\nQuit();\r\n";
    EXPECT_TRUE(history.size() >= typed.size() && history.compare(history.size() - typed.size(), typed.size(), typed) == 0)
        << history;
    EXPECT_TRUE(marked);
    EXPECT_NE(Utf16File(folder / "game.cfg").find("\nmaxFPS = 30.000000;\r"), std::string::npos)
        << Utf16File(folder / "game.cfg");
}

std::string Joined(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// The console drops over the top of the frame: its background and text there, the
// frame's cleared black below; a second press of the grave key takes it away.
TEST_F(VelkinConsole, GraveDropsItOverTheTopHalfAndTakesItAway)
{
    // A panel over the whole width from the top, through y = 300 at least (half the
    // frame and a line), and the cleared black from some row on down to the bottom.
    const auto open = [](const std::vector<std::string>& rows) {
        if (rows.size() != 18)
            return false;
        size_t panel = 0;
        while (panel < rows.size() && rows[panel] == std::string(24, '?'))
            ++panel;
        if (panel < 8 || panel + 3 > rows.size())
            return false;
        for (size_t y = panel; y < rows.size(); ++y)
            if (rows[y] != std::string(24, '.'))
                return false;
        return true;
    };
    const std::vector<std::string> black(18, std::string(24, '.'));
    // Until the window is active the key goes nowhere; each try waits for a few frames.
    const auto pressUntil = [&](const std::function<bool(const std::vector<std::string>&)>& done) {
        std::vector<std::string> seen;
        for (int attempt = 0; attempt < 10 && !done(seen); ++attempt) {
            Keys("key grave");
            for (int poll = 0; poll < 10 && !done(seen); ++poll) {
                usleep(200000);
                seen = velkintest::SampleScreen(display.Name());
            }
        }
        return seen;
    };
    const std::vector<std::string> dropped = pressUntil(open);
    EXPECT_TRUE(open(dropped)) << Joined(dropped);
    const std::vector<std::string> closed =
        pressUntil([&](const std::vector<std::string>& rows) { return rows == black; });
    EXPECT_EQ(closed, black) << Joined(closed);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
