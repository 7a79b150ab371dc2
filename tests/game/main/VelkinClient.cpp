/*
 * Runs one velkin process for a test: the constructors prepare a display, a home and a folder with
 * the game's data, and launch nothing. Start spawns the game and sets pid_, on which Signal,
 * Terminate, ExitCode and WaitFrames depend. Input goes in through xdotool and the cursor driver,
 * paced by a file in which the game counts its frames; results come back as log files and screen
 * pixels. The free functions at the top work in the test's own process instead, laying out the
 * shipped message box to learn where its buttons stand.
 */
#include "tests/game/main/VelkinClient.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xSmartPtr.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "tests/game/main/VelkinRun.h"
#include "tests/support/UpdaterInstall.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PngPictures.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/WaitUntil.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiLayout.h"
#include "ui/uiRect.h"
#include "ui/uiWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

extern char** environ;

namespace velkintest {

namespace fs = std::filesystem;

// A regex search, not an XML parse: the first attribute of that name wins, and the word boundary
// keeps "Yes" from matching inside "BigYes". The name goes into the pattern as it is, so it must
// hold no regex characters. No match gives an empty text.
std::u16string ShippedText(const fs::path& install, const std::string& name)
{
    std::ifstream in(install / "language" / "english" / "strings.xml", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch found;
    if (!std::regex_search(xml, found, std::regex("\\b" + name + "=\"([^\"]*)\"")))
        return {};
    const std::string text = found[1];
    return std::u16string(text.begin(), text.end());
}

ShownBox ShownQuestion(const fs::path& install, const std::string& textName)
{
    // 3 is bits 0 and 1, OK and Cancel together (1 + 2); the OK button's rectangle becomes `yes`.
    return ShownBoxOf(install, ShippedText(install, textName), 3);
}

ShownBox ShownBoxOf(const fs::path& install, const std::u16string& text, uint32_t buttons)
{
    // The layout is asked for by a relative name, so the current folder is the install while it
    // loads. The folder and g_PackManager belong to the whole process: nothing else may rely on
    // them until both are set back below.
    const fs::path before = fs::current_path();
    pf::SetCurrentFolder(install.string());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    ShownBox question;
    {
        // The inner block lets go of the layout before g_PackManager is cleared. A layout that is
        // no GfxDialog, or has no OK button, leaves `question` as it was made.
        x::H<ui::Window> layout = ui::LoadLayout(u"ui\\MessageBox.xml");
        if (auto* box = x::DynamicCast<ui::GfxDialog>(layout.GetPtr()); box && box->buttonOk) {
            box->ShowButtons(buttons);
            box->SetText(text, true);
            box->ShowModal(nullptr, true);
            ui::EventList ignored;
            box->Update(ignored);
            // Read last: the buttons, the text, the showing and one update all come before the
            // rectangles are taken.
            question = {box->GetScreenRect(), box->buttonOk->GetScreenRect()};
        }
    }
    x::g_PackManager = nullptr;
    pf::SetCurrentFolder(before.string());
    return question;
}

// Named: the suites of this folder are compiled together.
namespace clientfiles {

// The variable is set for this one shell command, so the test's own DISPLAY stays as it is. A
// hanging xdotool is ended after 20 seconds. The caller appends the subcommand.
std::string OnDisplay(const std::string& display) { return "DISPLAY='" + display + "' timeout 20 xdotool "; }

// Single quotes for the shell.
std::string Quoted(const std::string& text)
{
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped one and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace clientfiles

using clientfiles::OnDisplay;
using clientfiles::Quoted;

// cursor_ takes the display's name, so display_ must stay declared before it. The early return
// leaves install_ empty, which is how Ready() tells that the setup failed.
VelkinClient::VelkinClient(std::string name, uint16_t serverPort, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), display_(width, height), home_("home", false), ownEnvironment_(true),
      cursor_(display_.Name(), kPointsWide, kPointsHigh)
{
    if (!display_.Running() || home_.Native().empty())
        return;
    // Each move and press read by a frame before the next, however slow the frames.
    cursor_.SettleBy([this] { WaitFrames(2); });
    const fs::path home = HomeFolder();
    fs::create_directories(home / ".local/share");
    fs::create_directories(home / ".config");
    fs::create_directories(UserFolder());
    // The stream is a temporary, closed at the end of the statement, so the settings are complete
    // on disk before any Start.
    std::ofstream(UserFolder() / "game.cfg", std::ios::binary)
        << "net:port = \"" << serverPort << "\";\n"
        << "mouse:sens = 1;\n"
        << "game:snookerEnv = \"None\";\n"
        << "gfx:shadows = 0;\n"
        << "gfx:postprocessing = 0;\n";
    // Start applies these in order, so a later entry replaces an earlier one of the same name.
    childEnvironment_ = home_.Environment();
    childEnvironment_.insert(childEnvironment_.end(),
                             {{"XDG_CACHE_HOME", (home / ".cache").string()},
                              {"DISPLAY", display_.Name()},
                              {"LIBGL_ALWAYS_SOFTWARE", "1"},
                              {"LP_NUM_THREADS", "0"},
                              // No sound card under test: OpenAL's null output, without ALSA's complaints.
                              {"ALSOFT_DRIVERS", "null"},
                              {"VK_BALL_TRACE", (Root() / "trace.txt").string()},
                              {"VK_FRAME_COUNT", FrameCounter().string()}});
    const fs::path install = Root() / "work";
    LinkVelkin(install);
    // Set last, since Ready() takes a non-empty install_ to mean that the folder is filled.
    install_ = install;
}

VelkinClient::VelkinClient(int width, int height, Installed installed)
    : width_(width), height_(height), display_(width, height), home_("home"), ownEnvironment_(false),
      cursor_(display_.Name(), kPointsWide, kPointsHigh)
{
    // The ScopedEnv objects are kept as a member, so the variables hold for as long as this
    // client. name_ stays empty in this form, and KeepIn then writes straight into the folder it
    // is given.
    for (const auto& [variable, value] : std::vector<std::pair<const char*, std::string>>{
             {"DISPLAY", display_.Name()},
             {"LIBGL_ALWAYS_SOFTWARE", "1"},
             {"LP_NUM_THREADS", "0"},
             {"VK_FRAME_COUNT", FrameCounter().string()}})
        testEnvironment_.push_back(std::make_unique<test::ScopedEnv>(variable, value));
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VK_GRAPHICS");
    if (!display_.Running())
        return;
    // FramesLater and not WaitFrames: a velkin that the test started itself leaves pid_ at -1, and
    // WaitFrames would then return false at once.
    cursor_.SettleBy([this] { FramesLater(2); });
    const fs::path install = Root() / "install";
    switch (installed) {
    case Installed::Whole: InstallVelkin(install); break;
    case Installed::WithAnEmptyScreen: InstallVelkinWithAnEmptyScreen(install); break;
    case Installed::WithoutTheTable: InstallVelkinWithoutTheTable(install); break;
    case Installed::Linked: LinkVelkin(install); break;
    }
    install_ = install;
}

VelkinClient::~VelkinClient()
{
    // Only a child not yet waited for: a pid the test has reaped may be another's by now.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        // waitpid gave 0, so the child still runs; had it ended, that same call would have reaped
        // it. The wait after the kill keeps it from staying a zombie.
        kill(pid_, SIGKILL);
        test::ExitCodeWithin(pid_, 10000);
    }
}

fs::path VelkinClient::FrameCounter() const { return Root() / "frames.txt"; }

// pid_ holds one process, so end an earlier one with Terminate or ExitCode before starting again.
int VelkinClient::Start(const std::vector<std::u16string>& arguments)
{
    // Keyed by name, so that an override replaces a variable instead of standing beside it.
    // Entries split at the first '=': "A=b=c" gives A the value "b=c".
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        if (equals)
            env[std::string(*e, size_t(equals - *e))] = equals + 1;
    }
    if (ownEnvironment_)
        for (const char* dropped : {"SDL_VIDEODRIVER", "VK_GRAPHICS", "XDG_DOCUMENTS_DIR"})
            env.erase(dropped);
    for (const auto& [key, value] : childEnvironment_)
        env[key] = value;
    // A test that gave OpenAL a config of its own (a wave file to listen to) keeps it.
    if (std::getenv("ALSOFT_CONF"))
        env.erase("ALSOFT_DRIVERS");
    std::vector<std::string> strings;
    for (const auto& [key, value] : env)
        strings.push_back(key + "=" + value);
    // The pointers lead into `strings`, which must not grow or go away from here until the spawn.
    // `argv` depends on `words` in the same way.
    std::vector<char*> envp;
    for (std::string& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = (install_ / "velkin").string();
    std::vector<std::string> words{program};
    for (const std::u16string& argument : arguments)
        words.push_back(pf::Utf16ToUtf8(argument));
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Several velkins' outputs would mix on the test's: one of several writes its own.
    const std::string output = (Root() / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: output must be open on 1 before 2 is made its
    // copy. O_APPEND keeps the output of an earlier start by the same client.
    if (ownEnvironment_) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The game writes its logs into its working folder, and GameLog and RefereeLog read them from
    // install_.
    posix_spawn_file_actions_addchdir_np(&actions, install_.c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        ADD_FAILURE() << name_ << ": velkin did not start: " << std::strerror(rc);
        return -1;
    }
    pid_ = pid;
    // The window searched for on this display alone.
    std::string window;
    const bool shown = test::WaitUntil(
        [&] {
            window = test::CommandOutput(OnDisplay(display_.Name()) + "search --onlyvisible --name '^Snooker$' 2>/dev/null | head -1");
            // Only digits count as a window's id: "4194311" ends the wait, while an empty answer
            // or a message is asked again.
            return !window.empty() && window.find_first_not_of("0123456789") == std::string::npos;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(250));
    if (!shown) {
        ADD_FAILURE() << name_ << ": no window on " << display_.Name();
        // No time is allowed here, so the child is ended at once; clearing pid_ then keeps the
        // destructor from touching a reaped pid.
        test::ExitCodeWithin(pid_, 0);
        pid_ = -1;
        return -1;
    }
    // With --sync xdotool returns once the focus has moved, so keys sent right after Start reach
    // the game.
    test::CommandOutput(OnDisplay(display_.Name()) + "windowfocus --sync " + window + " 2>/dev/null");
    return pid_;
}

bool VelkinClient::Start() { return Start({u"/debug", u"/__up2date__"}) > 0; }

int VelkinClient::Terminate(int milliseconds)
{
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    return ExitCode(milliseconds);
}

int VelkinClient::ExitCode(int milliseconds)
{
    if (pid_ <= 0)
        return -1;
    const int code = test::ExitCodeWithin(pid_, milliseconds);
    // Forgotten whether it ended by itself or was killed: a second call gives -1, and Signal and
    // WaitFrames do nothing more.
    pid_ = -1;
    return code;
}

void VelkinClient::Signal(int signal) const
{
    // The check matters: kill with a pid of -1 signals every process the test may signal, and 0
    // its whole process group.
    if (pid_ > 0)
        kill(pid_, signal);
}

std::string VelkinClient::GameLog() const { return test::ReadBytes(install_ / "snooker.log"); }
std::string VelkinClient::RefereeLog() const { return test::ReadBytes(install_ / "clientRefferyLog.txt"); }
std::string VelkinClient::Output() const { return test::ReadBytes(Root() / "output.txt"); }

std::string VelkinClient::RunLogs() const { return RunLogsIn(UserFolder()); }

std::vector<std::string> VelkinClient::Trace() const
{
    std::vector<std::string> lines;
    std::istringstream in(test::ReadBytes(Root() / "trace.txt"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint32_t> VelkinClient::Screen(int left, int top, int width, int height) const
{
    // A negative size runs to the screen's edge: left 900 on a 960 wide screen reads 60 columns.
    return test::ReadScreen(display_.Name(), left, top, width < 0 ? width_ - left : width, height < 0 ? height_ - top : height);
}

bool VelkinClient::LoginScreenShown() const { return velkintest::LoginScreenShown(display_.Name()); }

uint64_t VelkinClient::Frames() const { return FramesCounted(FrameCounter()); }

// pid_ stays set when the game ends unasked, so after a crash this waits out the minute before it
// returns false.
bool VelkinClient::WaitFrames(uint64_t frames) const { return pid_ > 0 && FramesLater(frames); }

// Also for a velkin the test started itself on this display and home.
bool VelkinClient::FramesLater(uint64_t frames) const { return WaitFramesCounted(FrameCounter(), frames); }

bool VelkinClient::WaitForLog(const std::string& line, std::chrono::milliseconds within) const
{
    // The whole log is read again at each try, so a line written before the call counts too, and
    // part of a line is enough.
    return test::WaitUntil([&] { return GameLog().find(line) != std::string::npos; }, within);
}

void VelkinClient::Keys(const std::string& keys) const
{
    // Names are parted by spaces: "Down Return" is two presses, with two frames awaited before the
    // first and after each.
    EXPECT_TRUE(PressKeys(display_.Name(), keys, [this] { return WaitFrames(2); }))
        << name_ << ": no frames after the keys " << keys;
}

void VelkinClient::Type(const std::string& text) const
{
    std::vector<TypedKey> keys;
    // Checked here only for the message: TypeText gives the same false for a letter without a key
    // as for missing frames.
    if (!KeysOf(text, keys)) {
        ADD_FAILURE() << name_ << ": no key for a letter of '" << text << "'";
        return;
    }
    EXPECT_TRUE(TypeText(display_.Name(), text, [this] { return WaitFrames(2); }))
        << name_ << ": no frames after typing " << text;
}

// Returns without waiting for a frame, and the key stays down until KeyUp; the caller waits for
// the frames that should see it held.
void VelkinClient::KeyDown(const std::string& keys) const { test::CommandOutput(OnDisplay(display_.Name()) + "keydown " + keys); }
void VelkinClient::KeyUp(const std::string& keys) const { test::CommandOutput(OnDisplay(display_.Name()) + "keyup " + keys); }

void VelkinClient::KeepIn(const fs::path& folder) const
{
    const fs::path kept = folder / name_;
    // Copy errors are dropped, so a file that this run never wrote does not stop the rest from
    // being kept.
    std::error_code ignored;
    fs::create_directories(kept, ignored);
    for (const char* file : {"snooker.log", "clientRefferyLog.txt", "errors.log"})
        fs::copy_file(install_ / file, kept / file, fs::copy_options::overwrite_existing, ignored);
    if (fs::exists(install_ / "replays"))
        fs::copy(install_ / "replays", kept / "replays", fs::copy_options::recursive, ignored);
    for (const char* file : {"trace.txt", "output.txt"})
        fs::copy_file(Root() / file, kept / file, fs::copy_options::overwrite_existing, ignored);
    fs::copy(HomeFolder(), kept / "home", fs::copy_options::recursive, ignored);
    // Taken from the display and not from the game, so it works after velkin has ended; no pixels
    // means no picture.
    const std::vector<uint32_t> screen = Screen();
    if (!screen.empty())
        test::WritePng((kept / "screen.png").string(), screen, width_, height_);
}

} // namespace velkintest
