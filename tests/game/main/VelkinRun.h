#pragma once
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tests/support/XvfbDisplay.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velkintest {

// The exit code once the process ended (128 + the signal after a signal), or -1 when it
// did not end within the time; then it is killed when killAfter.
int ExitCodeWithin(int pid, int milliseconds, bool killAfter = true);

// What a shell command prints, without its last line break.
std::string CommandOutput(const std::string& command);

// A UTF-16 file after its byte-order mark, as UTF-8; "" when missing.
std::string ReadUtf16File(const std::filesystem::path& path);

// A player's own folders in a temporary folder (the home in `homeIn` below it, or the
// folder itself): HOME, a private runtime folder, XDG data and config, and message boxes
// answered "ok".
// Every run log of a per-user folder, oldest name first, joined; the page's markup left out.
std::string RunLogsIn(const std::filesystem::path& userFolder);

class PlayerHome {
public:
    // Set on the test's own environment while it lives, or, not, kept for a child's alone
    // (Environment()).
    explicit PlayerHome(const std::string& homeIn = "", bool onTheTestsEnvironment = true);
    test::TempFolder& Temp() { return temp_; }
    std::string Native(const std::string& relative = "") const;
    // The home itself, and where velkin keeps the player's settings and logs.
    std::filesystem::path Folder() const { return home_; }
    std::filesystem::path UserFolder() const;
    // Every run log, oldest name first, joined; the page's markup left out.
    std::string RunLogs() const;
    // The variables that make it the player's home, as "NAME", "value".
    const std::vector<std::pair<std::string, std::string>>& Environment() const { return environment_; }

private:
    test::TempFolder temp_;
    std::string home_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::vector<std::unique_ptr<test::ScopedEnv>> set_;
};

// velkin with the data it was built with (what lies beside it in the build tree) in a
// folder of its own, whose files a test may change; the other programs there are left
// out. The program is linked in where the file system lets it, else copied.
void InstallVelkin(const std::filesystem::path& folder);
// The same with every folder made anew and each data file a symbolic link into the build,
// nothing the game writes at run time among them: for a run that changes none of its files.
void LinkVelkin(const std::filesystem::path& folder);
// The same without the game screen's files (table scene, HUD, room, menu, dialogs, the
// cameraman): velkin's table screen then stays empty, a black frame with the mouse cursor
// on it, and no file of the game is loaded.
void InstallVelkinWithAnEmptyScreen(const std::filesystem::path& folder);
// The same with the HUD and the rest of the game screen's files, without the table scene
// and its room: the HUD is drawn over a black frame, quickly enough on a loaded machine
// that the program's own update goes on in tool mode (it stops below 5 frames a second).
void InstallVelkinWithoutTheTable(const std::filesystem::path& folder);

// The pointer of the current display moved as a hand moves it (test::MovePointer).
void MovePointer(int dx, int dy);
// The game's cursor moved beyond the window's bottom right corner, where it is clipped and
// drawn off the screen: moved until the top left, where it starts, is dark. False when it
// stayed.
bool ParkCursor(const std::string& display);

// Whether the login screen is on the screen.
bool LoginScreenShown(const std::string& display);
// Whether it comes after a start, within the start-up's time on a slow machine.
bool LoginScreenComes(const std::string& display);
// The login screen's "Play offline" pressed as a person presses it: the pointer homed to
// the top left, moved over the button, a click, until the login screen has gone (the
// table, or the empty screen of an installation without it, shows); the cursor is then
// taken back to the top left, where the table's tests expect it. False when it stayed.
bool PlayOffline(const std::string& display);

// Starts the program (velkin by default) with the arguments in the test's own environment,
// for the runs with no window to look at (SDL's offscreen driver, a bare X server); its
// pid, or -1 with a test failure saying why. A run a person sees starts through
// VelkinClient.
int Start(const std::vector<std::u16string>& arguments, const std::string& program = VELKIN_PROGRAM);


// The frames a test build's velkin has counted into the file its VK_FRAME_COUNT names (0
// before its first), and a wait, within a minute, for that many more.
uint64_t FramesCounted(const std::filesystem::path& file);
bool WaitFramesCounted(const std::filesystem::path& file, uint64_t frames);

// The frames of the velkin that counts into the file VK_FRAME_COUNT names in the test's
// environment (a `VelkinClient` on the test's environment sets it while it lives), that many more waited for: what was
// sent before is then read. Without a counter, a test failure.
bool FramesLater(uint64_t frames = 2);

// The span between two looks at a screen that must agree for it to hold still: frames
// enough that a camera's flight shows its motion, and half a second at the least, since a
// flight's end moves little a frame. `frames` waits for frames where they are counted.
void StillnessSpan(const std::function<bool(uint64_t)>& frames = FramesLater);

// The xdotool key of each character of a text (letters, digits, space, '-', '_', '.',
// ','), and whether Shift goes with it; false when a character has none.
struct TypedKey {
    std::string key;
    bool shift = false;
};
bool KeysOf(const std::string& text, std::vector<TypedKey>& keys);
// xdotool's keys (names, blank-separated) and a text pressed on the display ("" the
// test's own) one key at a time, each read by a frame of its own: `frame` waits for one
// (the game counts a key's presses per frame, and on a busy machine xdotool's own delay
// is shorter than a frame). Shift goes down a frame before its letter and up a frame
// after. False when a frame did not come or a character has no key.
bool PressKeys(const std::string& display, const std::string& keys, const std::function<bool()>& frame);
bool TypeText(const std::string& display, const std::string& text, const std::function<bool()>& frame);

// The first visible window of that exact title within 15 s, or "".
std::string WaitForWindow(const std::string& title);

// One pixel in every 40 across and down of the screen's top-left 960 by 720 (the first
// at 20, 20), as letters: '.' black, '?' anything else; empty without the display.
std::vector<std::string> SampleScreen(const std::string& display);

// The screen's pixels in the rectangle as 0xRRGGBB, row by row; empty without the display.
std::vector<uint32_t> ReadScreen(const std::string& display, int left, int top, int width, int height);

// How velkin's files lie in the folder it runs in.
enum class Installed {
    Whole,              // InstallVelkin
    WithAnEmptyScreen,  // InstallVelkinWithAnEmptyScreen
    WithoutTheTable,    // InstallVelkinWithoutTheTable
    Linked,             // the build's data linked, not copied: for a test that changes no file of it
};

} // namespace velkintest

// The one class that starts velkin for a test (and its older name, ScreenRun).
#include "tests/game/main/VelkinClient.h"
