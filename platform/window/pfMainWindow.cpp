#include "platform/window/pfMainWindow.h"

#include "platform/os/pfUtf8.h"
#include "platform/window/pfSdlWait.h"

#include <SDL2/SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace pf {

namespace {

// Our own messages travel as one registered SDL event type; code 0 quits, code 1 raises.
enum : Sint32 { kQuitCode = 0, kRaiseCode = 1 };

class SdlMessageQueue : public MessageQueue {
public:
    explicit SdlMessageQueue(Uint32 ownType) : ownType_(ownType), events_(std::make_unique<EventThread>()) {}
    ~SdlMessageQueue() override
    {
        events_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }

    bool Peek(WindowMessage& message) override
    {
        if (next_ < pending_.size()) {
            message = WindowMessage{};
            message.kind = WindowMessageKind::Char;
            message.value = pending_[next_++];
            return true;
        }
        RunHandedWork();
        while (SDL_PollEvent(&event_)) {
            message = WindowMessage{};
            message.event = &event_;
            if (Map(message))
                return true;
        }
        return false;
    }

    void Wait() override { WaitSdlEvent(nullptr, -1); }
    void Sleep(uint32_t milliseconds) override { SDL_Delay(milliseconds); }
    void PostQuit() override { Push(kQuitCode); }
    void Post(WindowMessageKind kind) override
    {
        if (kind == WindowMessageKind::Quit)
            Push(kQuitCode);
        else if (kind == WindowMessageKind::Raise)
            Push(kRaiseCode);
    }

private:
    void Push(Sint32 code)
    {
        SDL_Event event{};
        event.type = ownType_;
        event.user.code = code;
        SDL_PushEvent(&event);
    }

    // False for events nobody above needs to see.
    bool Map(WindowMessage& message)
    {
        const SDL_Event& e = event_;
        if (e.type == ownType_) {
            message.kind = e.user.code == kQuitCode ? WindowMessageKind::Quit : WindowMessageKind::Raise;
            return true;
        }
        switch (e.type) {
        case SDL_QUIT:
            // The system asks the program to end (a signal, the session closing): the
            // window goes as when it is destroyed.
            message.kind = WindowMessageKind::Destroy;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                message.kind = WindowMessageKind::Activate;
                message.value = 1;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                message.kind = WindowMessageKind::Activate;
                message.value = 0;
                return true;
            case SDL_WINDOWEVENT_CLOSE:
                message.kind = WindowMessageKind::Destroy;
                return true;
            default:
                message.kind = WindowMessageKind::Other;
                return true;
            }
        case SDL_TEXTINPUT: {
            // One message a UTF-16 unit, as typed characters arrive.
            pending_ = Utf8ToUtf16(e.text.text);
            if (pending_.empty())
                return false;
            message.kind = WindowMessageKind::Char;
            message.value = pending_[0];
            next_ = 1;
            return true;
        }
        default:
            message.kind = WindowMessageKind::Other;
            return true;
        }
    }

    Uint32 ownType_;
    std::unique_ptr<EventThread> events_;   // the queue's thread pumps the events
    SDL_Event event_{};
    std::u16string pending_;   // the units of the last typed text
    size_t next_ = 0;
};

bool openGLWindows = false;

} // namespace

bool OpenDisplay(std::string& error)
{
    static bool open = false;
    if (open)
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool x11 = display && *display && !(driver && *driver);
    if (!x11) {
        open = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!open)
            error = SDL_GetError();
        return open;
    }
    // Left to itself, SDL goes on from a display that does not answer to the offscreen
    // driver, and the game would run without a window.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A bare X server resets when its last client leaves (the updater that started this
    // program, say) and turns connections away while it does: it is asked again a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        open = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (open)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            error = std::string("cannot open the display ") + display + ": " + SDL_GetError();
            return false;
        }
        SDL_Delay(50);
    }
}

void SetMainWindowOpenGL(bool on) { openGLWindows = on; }

bool PostSystemQuit()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_Event event{};
    event.type = SDL_QUIT;
    return SDL_PushEvent(&event) == 1;
}

std::unique_ptr<MessageQueue> MakeSdlMessageQueue(std::string& error)
{
    // A window of ours must not hold off the screen saver, and the signals that end a
    // program reach it as a quit event.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1)) {
        error = "no SDL event types left";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlMessageQueue>(type);
}

std::unique_ptr<MainWindow> MainWindow::Create(const std::u16string& title, int width, int height, bool windowed,
                                               std::string& error)
{
    if (!windowed) {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        }
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | (openGLWindows ? SDL_WINDOW_OPENGL : 0);
    SDL_Window* window = SDL_CreateWindow(Utf16ToUtf8(title).c_str(), 0, 0, width, height, flags);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<MainWindow>(new MainWindow(window));
}

MainWindow::~MainWindow() { SDL_DestroyWindow(window_); }

bool MainWindow::SetIcon(const std::string& pngFile, std::string& error)
{
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(pngFile.c_str(), &width, &height, &channels, 4),
                                                      stbi_image_free);
    if (!pixels) {
        error = "the icon " + pngFile + " does not read: " + (stbi_failure_reason() ? stbi_failure_reason() : "?");
        return false;
    }
    // An icon is a few dozen pixels a side; a picture far larger is no icon.
    constexpr int kMaxIconSide = 256;
    if (width > kMaxIconSide || height > kMaxIconSide) {
        error = "the icon " + pngFile + " is larger than " + std::to_string(kMaxIconSide) + " pixels a side";
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("the icon's surface: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

void MainWindow::Show()
{
    SDL_ShowWindow(window_);
    SDL_SetWindowPosition(window_, 0, 0);
    SDL_RaiseWindow(window_);
}

void MainWindow::Restore()
{
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window_);
    if (flags & SDL_WINDOW_HIDDEN)
        SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void MainWindow::ShrinkForMessageBox()
{
    SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, 0, 0);
    SDL_SetWindowSize(window_, 1, 1);
    SDL_ShowWindow(window_);
}

void MainWindow::SetCursorShown(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
bool MainWindow::IsCursorShown() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

int MainWindow::X() const
{
    int x = 0;
    SDL_GetWindowPosition(window_, &x, nullptr);
    return x;
}

int MainWindow::Y() const
{
    int y = 0;
    SDL_GetWindowPosition(window_, nullptr, &y);
    return y;
}

int MainWindow::Width() const
{
    int w = 0;
    SDL_GetWindowSize(window_, &w, nullptr);
    return w;
}

int MainWindow::Height() const
{
    int h = 0;
    SDL_GetWindowSize(window_, nullptr, &h);
    return h;
}

} // namespace pf
