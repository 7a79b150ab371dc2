#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace pf {

// The messages the program's window procedure tells apart; everything else is Other and
// carries the native event for the layers that read input from it.
enum class WindowMessageKind { Other, Activate, Char, Destroy, Raise, Quit };

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::Other;
    uint32_t value = 0;                 // Activate: 1 active, 0 not; Char: the UTF-16 unit
    const SDL_Event* event = nullptr;   // valid until the next Peek
};

// The thread's message queue: the program pumps it between frames.
class MessageQueue {
public:
    virtual ~MessageQueue() = default;
    // Takes the next message; false when the queue is empty.
    virtual bool Peek(WindowMessage& message) = 0;
    // Returns once a message is waiting (it stays in the queue).
    virtual void Wait() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Puts Quit into the queue, behind what waits there.
    virtual void PostQuit() = 0;
    // Puts a message of this kind into the queue; may be called from any thread.
    virtual void Post(WindowMessageKind kind) = 0;
};

// The queue over SDL's events; SDL's video runs while it lives. Headless runs choose
// SDL's offscreen driver (SDL_VIDEODRIVER=offscreen). Null with the reason when SDL's
// video does not start.
std::unique_ptr<MessageQueue> MakeSdlMessageQueue(std::string& error);

// SDL's video for the program's windows, opened once and kept to the end of the process:
// a later close of a subsystem user never closes the display connection the windows
// need. Where DISPLAY names an X server and SDL_VIDEODRIVER chooses no driver, that
// server it is, never SDL's offscreen driver. False with the reason when it cannot open.
bool OpenDisplay(std::string& error);

// Asks the program to end as the system does (a signal, the session closing): a quit
// event for whichever loop waits on SDL's events, the main window's or a modal dialog's.
// Safe from any thread; false when SDL's events are not running.
bool PostSystemQuit();

// Whether main windows made from now on carry an OpenGL surface; the graphics layer asks
// for it before the main window is made. Off at start.
void SetMainWindowOpenGL(bool on);

// The program's main window: a borderless window at the top-left corner of the screen.
class MainWindow {
public:
    // Windowed: the size asked for, each side at least 1; otherwise the desktop's size.
    // Needs the SDL queue to live. Null with the reason when no window can be made.
    static std::unique_ptr<MainWindow> Create(const std::u16string& title, int width, int height, bool windowed,
                                              std::string& error);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void Show();
    // Back on the screen when minimised or hidden, and to the front.
    void Restore();
    // Shrunk to one pixel at the corner and no longer above other windows, so that a
    // message box shows over a full-screen game.
    void ShrinkForMessageBox();
    void SetCursorShown(bool shown);
    bool IsCursorShown() const;
    // The picture the window system shows for the window (task bar, switcher), read from a
    // PNG file; false with the reason when it does not read.
    bool SetIcon(const std::string& pngFile, std::string& error);

    int X() const;
    int Y() const;
    int Width() const;
    int Height() const;
    SDL_Window* Native() const { return window_; }

private:
    explicit MainWindow(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
};

} // namespace pf
