#pragma once
// velkin as a test starts it, the one way: in a player's home of its own (HOME, XDG
// folders, a runtime folder, since the one-instance lock is per user), with its own X
// server and llvmpipe, so that its window stays the active one (an inactive window reads
// no input and runs slowly), counting its frames into a file of its own.
//
// Two forms. One player of several against a server (a name and the server's port): its
// environment goes to its child alone, the test's stays as it is; its working folder
// (where the game writes "snooker.log", "clientRefferyLog.txt" and its replays) links the
// build's data. The test's one velkin (a screen's size): the test's own environment points
// at its display, home and frame counter while it lives, so that the free helpers
// (FramesLater, ClickAt, Keys...) act on it, and its data is copied as `Installed` says.
#include "tests/support/CursorDriver.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/game/main/VelkinRun.h"
#include "ui/uiRect.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace velkintest {

// One text of an installation's shipped English table, by its attribute's name.
std::u16string ShippedText(const std::filesystem::path& install, const std::string& name);

// A question's box and its Yes as the game shows them, in the game's points: the shipped
// message box with Yes and No, sized to the shipped text and centred on the screen.
struct ShownBox {
    ui::Rect box, yes;
};
ShownBox ShownQuestion(const std::filesystem::path& install, const std::string& textName);
// The same box with the text and buttons given (bit 0 OK, 1 Cancel, 2 Ignore): a notice
// with OK alone is 1; `yes` is then its OK.
ShownBox ShownBoxOf(const std::filesystem::path& install, const std::u16string& text, uint32_t buttons);

class VelkinClient {
public:
    static constexpr int kScreenWidth = 960, kScreenHeight = 720;
    static constexpr int kPointsWide = 640, kPointsHigh = 480;

    // One player of several: the folders, the display and "game.cfg" for the server's
    // port, the mouse's pixels taken as they come, no room, no shadows or post-processing.
    // The display is 960 by 720 unless a test asks for another size (velkin takes the
    // display's mode when it is not windowed).
    VelkinClient(std::string name, uint16_t serverPort, int width = kScreenWidth, int height = kScreenHeight);
    // The test's one velkin on a screen of that size, on the test's own environment.
    VelkinClient(int width, int height, Installed installed = Installed::Whole);
    // A velkin still running is killed.
    ~VelkinClient();
    VelkinClient(const VelkinClient&) = delete;
    VelkinClient& operator=(const VelkinClient&) = delete;

    // The display runs and the folders are made; else Error() says why.
    bool Ready() const { return display_.Running() && !install_.empty(); }
    const std::string& Error() const { return display_.Error(); }
    const std::string& Name() const { return name_; }
    const std::string& Display() const { return display_.Name(); }
    int Pid() const { return pid_; }

    // velkin started with the arguments, once its window shows and has the focus: its
    // pid, or -1 with a test failure saying why. Start() is "/debug /__up2date__" with the
    // ball trace: false with the reason on the test's output.
    int Start(const std::vector<std::u16string>& arguments);
    bool Start();
    // SIGTERM, then its exit code within the time (-1 and killed after it).
    int Terminate(int milliseconds = 30000);
    // Its exit code once it ended by itself within the time (-1 and killed after it).
    int ExitCode(int milliseconds);
    void Signal(int signal) const;

    // The folder velkin runs in, with its data (the same as WorkFolder).
    std::filesystem::path Install() const { return install_; }
    std::filesystem::path WorkFolder() const { return install_; }
    PlayerHome& Home() { return home_; }
    std::filesystem::path HomeFolder() const { return home_.Folder(); }
    // Where velkin keeps the player's settings and logs, and the documents folder (log
    // packs, screenshots).
    std::filesystem::path UserFolder() const { return home_.UserFolder(); }
    std::filesystem::path Documents() const { return HomeFolder() / "Documents/Snooker"; }
    // The folders that belong to this player alone: the temporary folder's whole tree.
    std::filesystem::path Root() const { return home_.Native(); }

    std::string GameLog() const;          // "snooker.log"
    std::string RefereeLog() const;       // "clientRefferyLog.txt"
    // What velkin wrote on its standard output and error: one of several players writes
    // it to a file, the test's one velkin on the test's output ("" here).
    std::string Output() const;
    std::string RunLogs() const;          // the run logs' texts, the markup left out
    std::vector<std::string> Trace() const;
    // A wait for a line of "snooker.log".
    bool WaitForLog(const std::string& line, std::chrono::milliseconds within = std::chrono::seconds(60)) const;

    // The screen's pixels (0xRRGGBB) in a rectangle of the screen (-1: to its edge).
    std::vector<uint32_t> Screen(int left = 0, int top = 0, int width = -1, int height = -1) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool LoginScreenShown() const;

    test::CursorDriver& Cursor() { return cursor_; }
    // The frames the game has done so far (0 before its first), and a wait for that many
    // more, within a minute: WaitFrames only while the velkin it started runs.
    uint64_t Frames() const;
    std::filesystem::path FrameCounter() const;   // the file VK_FRAME_COUNT names
    bool WaitFrames(uint64_t frames) const;
    bool FramesLater(uint64_t frames = 2) const;
    // xdotool's keys (names) and text (letters, digits, space, '-', '_', '.', ','), each
    // key read by a frame of its own.
    void Keys(const std::string& keys) const;
    void Type(const std::string& text) const;
    void KeyDown(const std::string& keys) const;
    void KeyUp(const std::string& keys) const;

    // The logs, trace, output, settings and a picture of the screen copied out of the
    // temporary folders into `folder`/<name>.
    void KeepIn(const std::filesystem::path& folder) const;

private:
    std::string name_;
    int width_, height_;
    test::XvfbDisplay display_;
    PlayerHome home_;
    std::filesystem::path install_;
    // One of several: the variables given to its child over the test's; the test's one:
    // those set on the test's environment.
    bool ownEnvironment_;
    std::vector<std::pair<std::string, std::string>> childEnvironment_;
    std::vector<std::unique_ptr<test::ScopedEnv>> testEnvironment_;
    test::CursorDriver cursor_;
    int pid_ = -1;
};

// The test's one velkin, by its older name.
using ScreenRun = VelkinClient;

} // namespace velkintest
