#include "tests/game/main/VelkinClient.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xSmartPtr.h"
#include "platform/os/pfFiles.h"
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
    return ShownBoxOf(install, ShippedText(install, textName), 3);
}

ShownBox ShownBoxOf(const fs::path& install, const std::u16string& text, uint32_t buttons)
{
    const fs::path before = fs::current_path();
    pf::SetCurrentFolder(install.string());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    ShownBox question;
    {
        x::H<ui::Window> layout = ui::LoadLayout(u"ui\\MessageBox.xml");
        if (auto* box = x::DynamicCast<ui::GfxDialog>(layout.GetPtr()); box && box->buttonOk) {
            box->ShowButtons(buttons);
            box->SetText(text, true);
            box->ShowModal(nullptr, true);
            ui::EventList ignored;
            box->Update(ignored);
            question = {box->GetScreenRect(), box->buttonOk->GetScreenRect()};
        }
    }
    x::g_PackManager = nullptr;
    pf::SetCurrentFolder(before.string());
    return question;
}

// Named: the suites of this folder are compiled together.
namespace clientfiles {

// The build's bin/ as the working folder: the folders made anew, each data file a
// symbolic link into bin/, the program a hard link (its own folder is where it finds its
// data), and nothing the game writes there at run time (a write would go through a link
// into the build tree).
void LinkVelkin(const fs::path& folder)
{
    const fs::path program(VELKIN_PROGRAM), bin = program.parent_path();
    const std::vector<std::string> written = {"snooker.log", "errors.log", "clientRefferyLog.txt", "replays"};
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        if (std::find(written.begin(), written.end(), name) != written.end())
            continue;
        const fs::path to = folder / name;
        if (entry.is_directory()) {
            fs::create_directories(to);
            for (const fs::directory_entry& inner : fs::recursive_directory_iterator(entry.path())) {
                const fs::path relative = fs::relative(inner.path(), bin);
                if (inner.is_directory())
                    fs::create_directories(folder / relative);
                else
                    fs::create_symlink(inner.path(), folder / relative);
            }
        } else if (entry.path() == program) {
            std::error_code linked;
            fs::create_hard_link(entry.path(), to, linked);
            if (linked)
                fs::copy_file(entry.path(), to);
        } else if (entry.is_regular_file() && (entry.status().permissions() & fs::perms::owner_exec) == fs::perms::none) {
            fs::create_symlink(entry.path(), to);
        }
    }
}

std::string OnDisplay(const std::string& display) { return "DISPLAY='" + display + "' timeout 20 xdotool "; }

// Single quotes for the shell.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace clientfiles

using clientfiles::OnDisplay;
using clientfiles::Quoted;

VelkinClient::VelkinClient(std::string name, uint16_t serverPort, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), display_(width, height),
      cursor_(display_.Name(), kPointsWide, kPointsHigh)
{
    if (!display_.Running() || temp_.Native().empty())
        return;
    // Each move and press read by a frame before the next, however slow the frames.
    cursor_.SettleBy([this] { WaitFrames(2); });
    home_ = fs::path(temp_.Native()) / "home";
    fs::create_directories(home_ / ".local/share");
    fs::create_directories(home_ / ".config");
    fs::create_directories(fs::path(temp_.Native()) / "run");
    chmod((fs::path(temp_.Native()) / "run").c_str(), 0700);
    fs::create_directories(UserFolder());
    std::ofstream(UserFolder() / "game.cfg", std::ios::binary)
        << "net:port = \"" << serverPort << "\";\n"
        << "mouse:sens = 1;\n"
        << "game:snookerEnv = \"None\";\n"
        << "gfx:shadows = 0;\n"
        << "gfx:postprocessing = 0;\n";
    const fs::path install = fs::path(temp_.Native()) / "work";
    clientfiles::LinkVelkin(install);
    install_ = install;
}

VelkinClient::~VelkinClient()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        test::ExitCodeWithin(pid_, 10000);
    }
}

bool VelkinClient::Start(bool windowed)
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        if (equals)
            env[std::string(*e, size_t(equals - *e))] = equals + 1;
    }
    for (const char* dropped : {"SDL_VIDEODRIVER", "VK_GRAPHICS", "XDG_DOCUMENTS_DIR"})
        env.erase(dropped);
    env["HOME"] = home_.string();
    env["XDG_RUNTIME_DIR"] = (fs::path(temp_.Native()) / "run").string();
    env["XDG_DATA_HOME"] = (home_ / ".local/share").string();
    env["XDG_CONFIG_HOME"] = (home_ / ".config").string();
    env["XDG_CACHE_HOME"] = (home_ / ".cache").string();
    env["VK_MESSAGE_BOX_ANSWERS"] = "ok";
    env["DISPLAY"] = display_.Name();
    env["LIBGL_ALWAYS_SOFTWARE"] = "1";
    env["LP_NUM_THREADS"] = "0";
    // No sound card under test: OpenAL's null output, without ALSA's complaints, unless the
    // test gave OpenAL a config of its own (a wave file to listen to).
    if (!env.count("ALSOFT_CONF"))
        env["ALSOFT_DRIVERS"] = "null";
    env["VK_BALL_TRACE"] = (fs::path(temp_.Native()) / "trace.txt").string();
    env["VK_FRAME_COUNT"] = (fs::path(temp_.Native()) / "frames.txt").string();
    std::vector<std::string> strings;
    for (const auto& [key, value] : env)
        strings.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = (install_ / "velkin").string(), debug = "/debug", upToDate = "/__up2date__";
    std::vector<char*> argv{program.data()};
    if (windowed)
        argv.push_back(debug.data());
    argv.push_back(upToDate.data());
    argv.push_back(nullptr);

    const std::string output = (fs::path(temp_.Native()) / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, install_.c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << name_ << ": velkin did not start: " << std::strerror(rc);
        return false;
    }
    pid_ = pid;
    // The window searched for on this display alone.
    std::string window;
    const bool shown = test::WaitUntil(
        [&] {
            window = test::CommandOutput(OnDisplay(display_.Name()) + "search --onlyvisible --name '^Snooker$' 2>/dev/null | head -1");
            return !window.empty() && window.find_first_not_of("0123456789") == std::string::npos;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(250));
    if (!shown) {
        ADD_FAILURE() << name_ << ": no window on " << display_.Name();
        return false;
    }
    test::CommandOutput(OnDisplay(display_.Name()) + "windowfocus --sync " + window + " 2>/dev/null");
    return true;
}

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
    pid_ = -1;
    return code;
}

void VelkinClient::Signal(int signal) const
{
    if (pid_ > 0)
        kill(pid_, signal);
}

std::string VelkinClient::GameLog() const { return test::ReadBytes(install_ / "snooker.log"); }
std::string VelkinClient::RefereeLog() const { return test::ReadBytes(install_ / "clientRefferyLog.txt"); }
std::string VelkinClient::Output() const { return test::ReadBytes(fs::path(temp_.Native()) / "output.txt"); }

std::string VelkinClient::RunLogs() const { return RunLogsIn(UserFolder()); }

std::vector<std::string> VelkinClient::Trace() const
{
    std::vector<std::string> lines;
    std::istringstream in(test::ReadBytes(fs::path(temp_.Native()) / "trace.txt"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint32_t> VelkinClient::Screen(int left, int top, int width, int height) const
{
    return test::ReadScreen(display_.Name(), left, top, width < 0 ? width_ - left : width, height < 0 ? height_ - top : height);
}

bool VelkinClient::LoginScreenShown() const { return velkintest::LoginScreenShown(display_.Name()); }

uint64_t VelkinClient::Frames() const { return FramesCounted(fs::path(temp_.Native()) / "frames.txt"); }

bool VelkinClient::WaitFrames(uint64_t frames) const
{
    return pid_ > 0 && WaitFramesCounted(fs::path(temp_.Native()) / "frames.txt", frames);
}

void VelkinClient::Keys(const std::string& keys) const
{
    EXPECT_TRUE(PressKeys(display_.Name(), keys, [this] { return WaitFrames(2); }))
        << name_ << ": no frames after the keys " << keys;
}

void VelkinClient::Type(const std::string& text) const
{
    std::vector<TypedKey> keys;
    if (!KeysOf(text, keys)) {
        ADD_FAILURE() << name_ << ": no key for a letter of '" << text << "'";
        return;
    }
    EXPECT_TRUE(TypeText(display_.Name(), text, [this] { return WaitFrames(2); }))
        << name_ << ": no frames after typing " << text;
}

void VelkinClient::KeyDown(const std::string& keys) const { test::CommandOutput(OnDisplay(display_.Name()) + "keydown " + keys); }
void VelkinClient::KeyUp(const std::string& keys) const { test::CommandOutput(OnDisplay(display_.Name()) + "keyup " + keys); }

void VelkinClient::KeepIn(const fs::path& folder) const
{
    const fs::path kept = folder / name_;
    std::error_code ignored;
    fs::create_directories(kept, ignored);
    for (const char* file : {"snooker.log", "clientRefferyLog.txt", "errors.log"})
        fs::copy_file(install_ / file, kept / file, fs::copy_options::overwrite_existing, ignored);
    if (fs::exists(install_ / "replays"))
        fs::copy(install_ / "replays", kept / "replays", fs::copy_options::recursive, ignored);
    for (const char* file : {"trace.txt", "output.txt"})
        fs::copy_file(fs::path(temp_.Native()) / file, kept / file, fs::copy_options::overwrite_existing, ignored);
    fs::copy(home_, kept / "home", fs::copy_options::recursive, ignored);
    const std::vector<uint32_t> screen = Screen();
    if (!screen.empty())
        test::WritePng((kept / "screen.png").string(), screen, width_, height_);
}

} // namespace velkintest
