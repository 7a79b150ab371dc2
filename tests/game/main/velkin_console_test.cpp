// The drop-down console of the real velkin, worked with the keyboard as a person works it.
#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/KeyTyping.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/game/main/VelkinConsoleView.h"
#include "tests/game/main/VelkinRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

using velkintest::ConsoleView;
using velkintest::ReadConsoleFont;

// velkin started with "/debuginfo" (the grave key opens the console) on its own X
// server, its window focused; keys typed into it one by one as the console shows them.
// Its table screen has no table to draw, and the mouse cursor is moved off the screen:
// the console draws over a black frame.
class VelkinConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(run.Ready()) << run.Error();
        ASSERT_TRUE(view.Valid()) << "the console font does not read";
        pid = run.Start({u"/debug", u"/debuginfo"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(velkintest::PlayOffline(run.Display())) << "the login screen stays";
        ASSERT_TRUE(velkintest::ParkCursor(run.Display())) << "the mouse cursor stays at the top left";
    }
    void TearDown() override
    {
        if (pid > 0)
            ExitCode(0);
    }
    // The run's exit code once it ended within the time, else -1 and it is killed.
    int ExitCode(int milliseconds)
    {
        const int code = velkintest::ExitCodeWithin(pid, milliseconds);
        pid = -1;
        return code;
    }

    // The grave key, until the console's edit line shows (the keys reach the game once its
    // window is active).
    bool OpenConsole()
    {
        return keys.PressUntil("grave", [this] { return Look().EditLineShows("", 0); }, 3000);
    }
    // The line typed and run with Return.
    bool Enter(const std::string& line)
    {
        return keys.Type(line) && keys.PressUntil("Return", [&] { return Look().Echoed(line); });
    }
    ConsoleView& Look()
    {
        view.Grab();
        return view;
    }
    std::string Seen() { return keys.Error() + "\n" + Look().Picture(); }

    velkintest::VelkinClient run{1024, 768, velkintest::Installed::WithAnEmptyScreen};
    test::ScopedEnv dialog{"VK_DIALOG_ANSWERS", "ok"};
    ConsoleView view{run.Display(), ReadConsoleFont()};
    test::KeyTyping keys{run.Display(), [this](const std::string& text, size_t n) { return Look().EditLineShows(text, n); }};
    int pid = -1;
};

// The typed lines run in the console, Quit() ends the run, and the history and the
// settings keep what was typed.
TEST_F(VelkinConsole, GraveOpensTheConsoleAndTypedLinesRunAndStay)
{
    ASSERT_TRUE(OpenConsole()) << Seen();
    ASSERT_TRUE(Enter("maxFPS = 30;")) << Seen();
    ASSERT_TRUE(keys.Type("Quit();")) << Seen();
    Keys("key Return");
    const int code = ExitCode(20000);
    const fs::path folder = run.UserFolder();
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
    EXPECT_EQ(Utf16File(folder / "last_cmd.lst", &marked), "maxFPS = 30;\r\nQuit();\r\n");
    EXPECT_TRUE(marked);
    EXPECT_NE(Utf16File(folder / "game.cfg").find("\nmaxFPS = 30.000000;\r"), std::string::npos)
        << Utf16File(folder / "game.cfg");
}

// A typed line and the console's answer stand in its rows as the font draws them: the
// echo and the answer (the console language has no Print) in the last two rows above the
// edit line, glyph for glyph in the font's cells from the left edge on, the edit line
// empty again with its "]" and the banner, and the panel ending below the edit line.
TEST_F(VelkinConsole, TypedLinesStandInTheRowsAtTheFontsSize)
{
    ASSERT_TRUE(OpenConsole()) << Seen();
    ASSERT_TRUE(Enter("Print(\"hello\");")) << Seen();
    const ConsoleView& seen = Look();
    const int edit = seen.EditRow(), lineHeight = seen.Font().lineHeight;
    EXPECT_TRUE(seen.RowShows(edit - 2, "]Print(\"hello\");")) << seen.Picture();
    EXPECT_TRUE(seen.RowShows(edit - 1, "error (line=1, column=7): 'Print' : undeclared identifier")) << seen.Picture();
    for (int row = 0; row < edit - 2; ++row)
        EXPECT_TRUE(seen.RowEmpty(row)) << row << "\n" << seen.Picture();
    EXPECT_TRUE(seen.EditLineShows("", 0)) << seen.Picture();

    // "hello" from the top of its ascenders to its baseline: most of a line, no more.
    int top = lineHeight, bottom = -1;
    for (int y = 0; y < lineHeight; ++y)
        for (int x = 8 * seen.Font().advance; x < 13 * seen.Font().advance; ++x)
            if (seen.Bright(x, (edit - 2) * lineHeight + y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom - top + 1, lineHeight / 2) << top << ".." << bottom;
    EXPECT_LT(bottom - top + 1, lineHeight) << top << ".." << bottom;

    // The banner's green at the right of the edit line.
    bool green = false;
    for (int y = edit * lineHeight; y < (edit + 1) * lineHeight; ++y)
        for (int x = ConsoleView::kWidth / 2; x < ConsoleView::kWidth; ++x) {
            const uint32_t p = seen.Pixel(x, y);
            green = green || ((p >> 8 & 0xFF) >= 128 && (p >> 16 & 0xFF) < 64 && (p & 0xFF) < 64);
        }
    EXPECT_TRUE(green) << seen.Picture();

    // The panel's last row and the cleared black below it.
    int panelPixels = 0, blackPixels = 0;
    for (int x = 0; x < ConsoleView::kWidth; ++x) {
        panelPixels += seen.Pixel(x, seen.PanelBottom() - 1) != 0;
        blackPixels += seen.Pixel(x, seen.PanelBottom()) == 0;
    }
    EXPECT_EQ(panelPixels, ConsoleView::kWidth);
    EXPECT_EQ(blackPixels, ConsoleView::kWidth);
    kill(pid, SIGTERM);
    EXPECT_EQ(ExitCode(20000), 0);
}

// "gfx:showFPS" typed in the console draws the frame rate in the console font, scaled
// down, in the top right of the frame: a number, a space and "fps", and nothing else on
// the cleared black once the console is up again.
TEST_F(VelkinConsole, ShowFpsDrawsTheRateInTheTopRight)
{
    ASSERT_TRUE(OpenConsole()) << Seen();
    ASSERT_TRUE(Enter("gfx:showFPS = true;")) << Seen();
    ASSERT_TRUE(keys.PressUntil("grave", [this] { return !Look().PanelShown(); }, 3000)) << Seen();

    // At 450, 0 of the 640 by 480 screen, 0.7 of the font's size.
    const ConsoleView& seen = Look();
    const double scale = 0.7 * ConsoleView::kWidth / 640;
    const int left = 450 * ConsoleView::kWidth / 640;
    const int height = int(std::ceil(scale * seen.Font().lineHeight));
    int x0 = ConsoleView::kWidth, x1 = -1, y1 = -1, strays = 0;
    std::vector<bool> inked(ConsoleView::kWidth, false);
    for (int y = 0; y < ConsoleView::kHeight; ++y)
        for (int x = 0; x < ConsoleView::kWidth; ++x) {
            if (!seen.Bright(x, y))
                continue;
            if (x < left || y >= height) {
                ++strays;
                continue;
            }
            x0 = std::min(x0, x), x1 = std::max(x1, x), y1 = std::max(y1, y);
            inked[size_t(x)] = true;
        }
    EXPECT_EQ(strays, 0);
    EXPECT_LE(x0 - left, seen.Font().advance) << x0;
    // At least "0.00 fps": one gap of a cell's width, the space.
    const double cell = scale * seen.Font().advance;
    EXPECT_GE(x1 - x0 + 1, int(7.5 * cell)) << x0 << ".." << x1;
    EXPECT_GE(y1, height / 2);
    int gaps = 0, run = 0;
    for (int x = x0; x <= x1; ++x) {
        run = inked[size_t(x)] ? 0 : run + 1;
        gaps += run == int(cell);
    }
    EXPECT_EQ(gaps, 1) << x0 << ".." << x1;
    kill(pid, SIGTERM);
    EXPECT_EQ(ExitCode(20000), 0);
}

// "misc:showDebugPanel" typed in the console shows the debug panel once the console is
// up again: its column of text rows (the frame's own lines, the profiler's report) down
// the left 200 of the 640 units, in its grey, and nothing right of it; typed off again,
// the column is gone.
TEST_F(VelkinConsole, ShowDebugPanelDrawsTheTextColumnOnTheLeft)
{
    constexpr int kColumn = 200 * ConsoleView::kWidth / 640;
    // Which pixel rows of the left column hold bright pixels, how many runs of them there
    // are, and the bright pixels right of the column.
    struct Column {
        std::vector<bool> rows;
        int inkedRows = 0, outside = 0;
    };
    const auto read = [](const ConsoleView& seen) {
        Column column;
        column.rows.assign(ConsoleView::kHeight, false);
        for (int y = 0; y < ConsoleView::kHeight; ++y)
            for (int x = 0; x < ConsoleView::kWidth; ++x)
                if (seen.Bright(x, y)) {
                    if (x < kColumn)
                        column.rows[size_t(y)] = true;
                    else
                        ++column.outside;
                }
        for (int y = 0; y < ConsoleView::kHeight; ++y)
            column.inkedRows += column.rows[size_t(y)] && (y == 0 || !column.rows[size_t(y) - 1]);
        return column;
    };
    // The console is up when its background is gone from the right half, which the debug
    // panel leaves alone.
    const auto closed = [this] {
        const ConsoleView& seen = Look();
        return seen.Pixel(ConsoleView::kWidth - 20, seen.PanelBottom() / 2) == 0;
    };
    ASSERT_TRUE(OpenConsole()) << Seen();
    ASSERT_TRUE(Enter("misc:showDebugPanel = true;")) << Seen();
    ASSERT_TRUE(keys.PressUntil("grave", closed, 3000)) << Seen();
    Column shown;
    test::WaitUntil([&] { return (shown = read(Look())).inkedRows >= 3; }, std::chrono::seconds(5),
                    std::chrono::milliseconds(100));
    // Lines of text 8.4 units apart, 12.6 pixels: at least the two the frame adds and a
    // line of the profiler, each a run of inked pixel rows.
    EXPECT_GE(shown.inkedRows, 3) << Look().Picture();
    EXPECT_EQ(shown.outside, 0) << Look().Picture();
    // The text keeps to its grey, 0.7 of white.
    const ConsoleView& seen = Look();
    int grey = 0, other = 0;
    for (int y = 0; y < ConsoleView::kHeight; ++y)
        for (int x = 0; x < kColumn; ++x) {
            const uint32_t p = seen.Pixel(x, y);
            if (!seen.Bright(x, y))
                continue;
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            (std::max({r, g, b}) <= 0xB3 + 8 && std::abs(r - g) <= 8 && std::abs(g - b) <= 8 ? grey : other)++;
        }
    EXPECT_GT(grey, 0);
    EXPECT_EQ(other, 0);

    ASSERT_TRUE(OpenConsole()) << Seen();
    ASSERT_TRUE(Enter("misc:showDebugPanel = false;")) << Seen();
    ASSERT_TRUE(keys.PressUntil("grave", closed, 3000)) << Seen();
    Column hidden;
    test::WaitUntil([&] { return (hidden = read(Look())).inkedRows == 0; }, std::chrono::seconds(5),
                    std::chrono::milliseconds(100));
    EXPECT_EQ(hidden.inkedRows, 0) << Look().Picture();
    kill(pid, SIGTERM);
    EXPECT_EQ(ExitCode(20000), 0);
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
    // Until the window is active the key goes nowhere: pressed again after a while.
    std::vector<std::string> seen;
    const auto sample = [&] {
        seen = velkintest::SampleScreen(run.Display());
        return seen;
    };
    EXPECT_TRUE(keys.PressUntil("grave", [&] { return open(sample()); }, 3000)) << Joined(seen);
    EXPECT_TRUE(keys.PressUntil("grave", [&] { return sample() == black; }, 3000)) << Joined(seen);

    kill(pid, SIGTERM);
    EXPECT_EQ(ExitCode(20000), 0);
}

} // namespace
