#include "tests/game/main/VelkinRun.h"

#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CursorDriver.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velkintest {

int ExitCodeWithin(int pid, int milliseconds, bool killAfter)
{
    return test::ExitCodeWithin(pid, milliseconds, killAfter);
}

std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string ReadUtf16File(const std::filesystem::path& path)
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

namespace {

std::string HomeIn(const test::TempFolder& temp, const std::string& homeIn)
{
    return homeIn.empty() ? temp.Native() : temp.Native(homeIn);
}

} // namespace

PlayerHome::PlayerHome(const std::string& homeIn, bool onTheTestsEnvironment)
    : home_(HomeIn(temp_, homeIn)),
      environment_{{"HOME", home_},
                   {"XDG_RUNTIME_DIR", temp_.Native("run")},
                   {"XDG_DATA_HOME", home_ + "/.local/share"},
                   {"XDG_CONFIG_HOME", home_ + "/.config"},
                   {"VK_MESSAGE_BOX_ANSWERS", "ok"}}
{
    if (!homeIn.empty())
        temp_.MakeFolder(homeIn);
    temp_.MakeFolder("run");
    chmod(temp_.Native("run").c_str(), 0700);
    if (onTheTestsEnvironment)
        for (const auto& [name, value] : environment_)
            set_.push_back(std::make_unique<test::ScopedEnv>(name.c_str(), value));
}

std::string PlayerHome::Native(const std::string& relative) const
{
    return relative.empty() ? temp_.Native() : temp_.Native(relative);
}

std::filesystem::path PlayerHome::UserFolder() const
{
    return std::filesystem::path(home_) / ".local/share/Snooker";
}

std::string RunLogsIn(const std::filesystem::path& userFolder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> logs;
    if (fs::exists(userFolder / "logs"))
        for (const auto& entry : fs::directory_iterator(userFolder / "logs"))
            logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    std::string text;
    bool inTag = false;
    for (const fs::path& log : logs)
        for (char c : ReadUtf16File(log)) {
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag)
                text += c;
        }
    return text;
}

std::string PlayerHome::RunLogs() const { return RunLogsIn(UserFolder()); }

namespace {

// The build's bin/ placed in the folder: velkin itself hard-linked (its own folder is where
// it finds its data), copied where the file system does not let it; its data placed by
// `data` (a file) and `folder` (a folder with all below it); the other programs left out.
void PlaceVelkin(const std::filesystem::path& folder,
                 const std::function<void(const std::filesystem::path&, const std::filesystem::path&)>& data,
                 const std::function<void(const std::filesystem::path&, const std::filesystem::path&)>& tree)
{
    namespace fs = std::filesystem;
    const fs::path program(VELKIN_PROGRAM);
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path())) {
        const fs::path to = folder / entry.path().filename();
        if (entry.is_directory()) {
            tree(entry.path(), to);
        } else if (entry.path() == program) {
            std::error_code linked;
            fs::create_hard_link(entry.path(), to, linked);
            if (linked)
                fs::copy_file(entry.path(), to);
        } else if (entry.is_regular_file() && (entry.status().permissions() & fs::perms::owner_exec) == fs::perms::none) {
            data(entry.path(), to);
        }
    }
}

} // namespace

void InstallVelkin(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    PlaceVelkin(
        folder, [](const fs::path& from, const fs::path& to) { fs::copy_file(from, to); },
        [](const fs::path& from, const fs::path& to) { fs::copy(from, to, fs::copy_options::recursive); });
}

void LinkVelkin(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    // Nothing the game writes at run time: a write would go through a link into the build.
    const std::vector<std::string> written = {"snooker.log", "errors.log", "clientRefferyLog.txt", "replays"};
    const auto isWritten = [&](const fs::path& from) {
        return std::find(written.begin(), written.end(), from.filename().string()) != written.end();
    };
    PlaceVelkin(
        folder,
        [&](const fs::path& from, const fs::path& to) {
            if (!isWritten(from))
                fs::create_symlink(from, to);
        },
        [&](const fs::path& from, const fs::path& to) {
            if (isWritten(from))
                return;
            fs::create_directories(to);
            for (const fs::directory_entry& inner : fs::recursive_directory_iterator(from)) {
                const fs::path below = to / fs::relative(inner.path(), from);
                if (inner.is_directory())
                    fs::create_directories(below);
                else
                    fs::create_symlink(inner.path(), below);
            }
        });
}

void InstallVelkinWithAnEmptyScreen(const std::filesystem::path& folder)
{
    InstallVelkin(folder);
    for (const char* screen : {"scene/scene.sff", "scene/hud.xml", "scene/room/scene.sff", "scene/FileOpenDlg.xml",
                               "scene/FileSaveDlg.xml", "ui/popupmenu.xml", "SnookerTable/Cameraman.xml"})
        std::filesystem::remove(folder / screen);
}

void InstallVelkinWithoutTheTable(const std::filesystem::path& folder)
{
    InstallVelkin(folder);
    for (const char* table : {"scene/scene.sff", "scene/room/scene.sff"})
        std::filesystem::remove(folder / table);
}

void MovePointer(int dx, int dy) { test::MovePointer("", dx, dy); }

bool ParkCursor(const std::string& display)
{
    constexpr int kCorner = 24;
    const auto cursorAtTopLeft = [&] {
        for (uint32_t pixel : ReadScreen(display, 0, 0, kCorner, kCorner))
            if ((pixel >> 16 & 0xFF) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel & 0xFF) > 200)
                return true;
        return false;
    };
    // The cursor shows once the table screen runs; moved before, the motion goes nowhere.
    return test::WaitUntil(cursorAtTopLeft) && test::WaitUntil([&] {
        // Further than the game's 640 by 480 mouse space is wide and high.
        MovePointer(700, 500);
        return !cursorAtTopLeft();
    });
}

bool LoginScreenShown(const std::string& display)
{
    // A point of the login screen's plain background, left of its labels, in pixels of
    // the 960 by 720 screen; its colour (0.12, 0.3, 0.2) (ui/menu/MenuLogin.xml).
    constexpr int kBackgroundX = 60, kBackgroundY = 300;
    const std::vector<uint32_t> pixel = ReadScreen(display, kBackgroundX, kBackgroundY, 1, 1);
    if (pixel.empty())
        return false;
    const int r = int(pixel[0] >> 16 & 0xFF), g = int(pixel[0] >> 8 & 0xFF), b = int(pixel[0] & 0xFF);
    return std::abs(r - 31) <= 8 && std::abs(g - 77) <= 8 && std::abs(b - 51) <= 8;
}

bool LoginScreenComes(const std::string& display)
{
    // Every state's screen loads first: under the sanitizers on two busy cores that has
    // taken more than half a minute.
    return test::WaitUntil([&] { return LoginScreenShown(display); }, test::kPatience * 3);
}

bool PlayOffline(const std::string& display)
{
    // The button's centre in the game's points.
    constexpr int kButtonX = 330 + 95, kButtonY = 310 + 12;
    const auto loginShown = [&] { return LoginScreenShown(display); };
    if (!LoginScreenComes(display))
        return false;
    const bool left = test::WaitUntil([&] {
        // Pressed again only while the login screen still shows: a press on the table
        // would choose a ball there.
        if (!loginShown())
            return true;
        // The cursor is clipped once a frame: home first, a frame later out to the button,
        // the button held across a frame.
        MovePointer(-960, -720);
        FramesLater();
        MovePointer(kButtonX, kButtonY);
        FramesLater();
        CommandOutput("xdotool mousedown 1");
        FramesLater();
        CommandOutput("xdotool mouseup 1");
        // The table's screen may take a while to come on a busy machine.
        return test::WaitUntil([&] { return !loginShown(); }, std::chrono::seconds(20));
    });
    if (left)
        MovePointer(-960, -720);
    return left;
}

int Start(const std::vector<std::u16string>& arguments, const std::string& program)
{
    std::string error;
    int pid = -1;
    EXPECT_TRUE(pf::StartProcess(pf::Utf8ToUtf16(program), arguments, error, &pid)) << error;
    return pid;
}

std::string WaitForWindow(const std::string& title)
{
    // A sanitized start on a loaded two-core machine can take many seconds; the search
    // answers as soon as the window shows. A search that gives up at once (the server
    // not answering it) is asked again until the time is up, and says why at the end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string found, why;
    while (found.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const std::string answer = CommandOutput("timeout " + std::to_string(left.count()) +
                                                 " xdotool search --sync --onlyvisible --name '^" + title +
                                                 "$' 2>&1 | head -1");
        if (!answer.empty() && answer.find_first_not_of("0123456789") == std::string::npos)
            found = answer;
        else if (!answer.empty())
            why = answer, std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (found.empty())
        std::fprintf(stderr, "no window \"%s\" on %s: %s\n", title.c_str(), std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)",
                     why.empty() ? "the search found none" : why.c_str());
    return found;
}

std::vector<std::string> SampleScreen(const std::string& display)
{
    std::vector<std::string> rows;
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return rows;
    XSync(x, False);
    if (XImage* shot = XGetImage(x, DefaultRootWindow(x), 0, 0, 960, 720, AllPlanes, ZPixmap)) {
        for (int y = 20; y < 720; y += 40) {
            rows.emplace_back();
            for (int px = 20; px < 960; px += 40)
                rows.back() += (XGetPixel(shot, px, y) & 0xFFFFFF) == 0 ? '.' : '?';
        }
        XDestroyImage(shot);
    }
    XCloseDisplay(x);
    return rows;
}

std::vector<uint32_t> ReadScreen(const std::string& display, int left, int top, int width, int height)
{
    return test::ReadScreen(display, left, top, width, height);
}

uint64_t FramesCounted(const std::filesystem::path& file)
{
    const std::string text = test::ReadBytes(file);
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
}

bool WaitFramesCounted(const std::filesystem::path& file, uint64_t frames)
{
    const uint64_t until = FramesCounted(file) + frames;
    return test::WaitUntil([&] { return FramesCounted(file) >= until; }, std::chrono::seconds(60),
                           std::chrono::milliseconds(20));
}

bool FramesLater(uint64_t frames)
{
    const char* counter = std::getenv("VK_FRAME_COUNT");
    if (counter && *counter)
        return WaitFramesCounted(counter, frames);
    // A guess at a frame's time would read too soon on a loaded machine.
    ADD_FAILURE() << "no frame counter to wait on: VK_FRAME_COUNT is not set";
    return false;
}

void StillnessSpan(const std::function<bool(uint64_t)>& frames)
{
    const auto start = std::chrono::steady_clock::now();
    frames(4);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
}

bool KeysOf(const std::string& text, std::vector<TypedKey>& keys)
{
    keys.clear();
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        TypedKey typed;
        if (std::islower(u) || std::isdigit(u))
            typed.key = std::string(1, c);
        else if (std::isupper(u))
            typed.key = std::string(1, char(std::tolower(u))), typed.shift = true;
        else if (c == ' ')
            typed.key = "space";
        else if (c == '-' || c == '_')
            typed.key = "minus", typed.shift = c == '_';
        else if (c == '.')
            typed.key = "period";
        else if (c == ',')
            typed.key = "comma";
        if (typed.key.empty())
            return false;
        keys.push_back(typed);
    }
    return true;
}

namespace {

std::string XdotoolOn(const std::string& display)
{
    return display.empty() ? "timeout 20 xdotool " : "DISPLAY='" + display + "' timeout 20 xdotool ";
}

} // namespace

bool PressKeys(const std::string& display, const std::string& keys, const std::function<bool()>& frame)
{
    // What was sent before (the click that focused a field) is read first.
    bool framed = frame();
    std::istringstream names(keys);
    for (std::string key; names >> key;) {
        CommandOutput(XdotoolOn(display) + "key '" + key + "'");
        framed = frame() && framed;
    }
    return framed;
}

bool TypeText(const std::string& display, const std::string& text, const std::function<bool()>& frame)
{
    std::vector<TypedKey> keys;
    if (!KeysOf(text, keys))
        return false;
    bool framed = frame();
    for (const TypedKey& typed : keys) {
        // The game reads Shift as it stands when a frame takes the letter.
        if (typed.shift) {
            CommandOutput(XdotoolOn(display) + "keydown Shift_L");
            framed = frame() && framed;
        }
        CommandOutput(XdotoolOn(display) + "key " + typed.key);
        framed = frame() && framed;
        if (typed.shift) {
            CommandOutput(XdotoolOn(display) + "keyup Shift_L");
            framed = frame() && framed;
        }
    }
    return framed;
}

} // namespace velkintest
