#pragma once
// One player's velkin for a test that runs several at once against a server: each has
// its own home, XDG folders and runtime folder (the one-instance lock is per user), its
// own working folder (the game writes "snooker.log", "clientRefferyLog.txt" and its
// replays into the current folder) and its own X server with llvmpipe, so that every
// window stays the active one (an inactive window reads no input and runs slowly). The
// environment goes to the child alone: the test's own stays as it is.
#include "tests/support/CursorDriver.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/uiRect.h"

#include <cstdint>
#include <filesystem>
#include <string>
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

    // The folders, the display and "game.cfg" for the server's port: the mouse's pixels
    // taken as they come, no room, no shadows or post-processing. The display is 960 by
    // 720 unless a test asks for another size (velkin takes the display's mode).
    VelkinClient(std::string name, uint16_t serverPort, int width = kScreenWidth, int height = kScreenHeight);
    ~VelkinClient();
    VelkinClient(const VelkinClient&) = delete;
    VelkinClient& operator=(const VelkinClient&) = delete;

    // The display runs and the folders are made; else Error() says why.
    bool Ready() const { return display_.Running() && !install_.empty(); }
    const std::string& Error() const { return display_.Error(); }
    const std::string& Name() const { return name_; }
    const std::string& Display() const { return display_.Name(); }
    int Pid() const { return pid_; }

    // velkin started with "/debug /__up2date__" and the ball trace, its window given the
    // focus; false with the reason on the test's output. Not windowed, "/debug" is left
    // out: the game then takes the display's whole mode.
    bool Start(bool windowed = true);
    // SIGTERM, then its exit code within the time (-1 and killed after it).
    int Terminate(int milliseconds = 30000);
    // Its exit code once it ended by itself within the time (-1 and killed after it).
    int ExitCode(int milliseconds);
    void Signal(int signal) const;

    std::filesystem::path WorkFolder() const { return install_; }
    std::filesystem::path HomeFolder() const { return home_; }
    // Where velkin keeps the player's settings and logs, and the documents folder (log
    // packs, screenshots).
    std::filesystem::path UserFolder() const { return home_ / ".local/share/Snooker"; }
    std::filesystem::path Documents() const { return home_ / "Documents/Snooker"; }
    // The folders that belong to this player alone: the temporary folder's whole tree.
    std::filesystem::path Root() const { return temp_.Native(); }

    std::string GameLog() const;          // "snooker.log"
    std::string RefereeLog() const;       // "clientRefferyLog.txt"
    std::string Output() const;           // what velkin wrote on its standard output and error
    std::string RunLogs() const;          // the run logs' texts, the markup left out
    std::vector<std::string> Trace() const;

    // The screen's pixels (0xRRGGBB) in a rectangle of the screen (-1: to its edge).
    std::vector<uint32_t> Screen(int left = 0, int top = 0, int width = -1, int height = -1) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool LoginScreenShown() const;

    test::CursorDriver& Cursor() { return cursor_; }
    // The frames the game has done so far (0 before its first), and a wait for that many
    // more, within a minute.
    uint64_t Frames() const;
    bool WaitFrames(uint64_t frames) const;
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
    test::TempFolder temp_;
    test::XvfbDisplay display_;
    std::filesystem::path home_, install_;
    test::CursorDriver cursor_;
    int pid_ = -1;
};

} // namespace velkintest
