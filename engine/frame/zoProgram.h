#pragma once
#include "base/xEvent.h"
#include "base/xException.h"
#include "base/xLog.h"
#include "base/xSmartPtr.h"
#include "engine/frame/zoFrameRateMeter.h"
#include "platform/window/pfMainWindow.h"
#include "script/console/zoConsoleDevices.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {
class InstanceLock;
class RaiseListener;
} // namespace pf

namespace zo {

// The engine's program object: one a process, made by the program entry and kept as the
// process-wide program until exit. It owns the main window and its window procedure, the
// message pump with the background limiter, the main loop with the frame cap, the frame
// clock, the command-line switches, the single-instance test, the per-user folders, the
// run log and the reporting of the error that ends a run. The game derives from it.
class Program : public x::RefCount, public ConsoleFrame {
public:
    // Sets up the run log in the per-user folder, reads the command line and makes itself
    // the process-wide program.
    explicit Program(const std::u16string& name);
    ~Program() override;

    virtual void Start(void* instance);
    // Icon: a resource number, kept for the window system where it has one; the picture
    // shown is mainIconFile's, when one is named.
    virtual void CreateMainWindow(const std::u16string& title, int32_t icon, int32_t width, int32_t height);
    virtual int32_t WindowProc(const pf::WindowMessage& message);
    virtual int32_t Run() { return 0; }
    virtual int32_t MainLoop();
    virtual bool Pump(bool throttleWindowed) { return PumpMessages(throttleWindowed, true); }
    virtual bool CheckUnicode() { return true; }
    virtual bool IsAnotherInstanceRunning();
    virtual bool ActivateOtherInstance(const std::u16string& title);
    virtual std::u16string GetAppDataFolder();
    std::u16string GetDocumentsFolder() override;
    virtual void UpdateTime();
    virtual void Frame();
    virtual void Init() {}
    virtual void Shutdown() {}
    virtual uint32_t GetBackgroundFps() { return 0; }
    virtual void ResetTimers();
    virtual void LogException(const x::Exception& exception, bool withTime);
    virtual void Log(const char16_t* text, bool withTime);
    virtual void Log(const std::u16string& text, bool withTime) { Log(text.c_str(), withTime); }
    virtual void Switch(const std::u16string& word);
    virtual void Option(const std::u16string& name, const std::u16string& value);
    virtual void LogCommandLine();
    // False when the run must end.
    virtual bool PumpMessages(bool throttleWindowed, bool waitOnly);

    void ReportError(const std::u16string& text, bool withStackTrace);
    // The display went away: the error goes into the run log, which is closed, and the
    // single-instance lock and the raise socket are given back. Nothing that talks to the
    // display may run after it; the caller ends the process.
    void EndRunForLostDisplay();
    void ShowErrorBox(const std::u16string& text, int32_t code);
    void ShowLogFile();
    void RunShutdown();
    std::u16string GetName() const { return name_; }
    bool IsCursorHidden() const { return hideSystemCursor_; }

    // What the console environment asks of the program.
    float GetFrameTime() const override;
    bool IsDebugInfo() const override { return debugInfo; }
    void ShowLog() override { ShowLogFile(); }
    // Ends the run after this frame: posts the quit message and sets quitting.
    void Quit() override;

    // The queue the pump drains; the program makes SDL's when none was set before the
    // main loop. The caller keeps a queue it sets alive.
    void SetMessageQueue(pf::MessageQueue* queue) { queue_.store(queue); }
    pf::MessageQueue* GetMessageQueue() const { return queue_.load(); }
    pf::MainWindow* GetMainWindow() const { return mainWindow.get(); }

    // The program that shows the run log, given the log's path as its one argument.
    std::u16string logViewer = u"/usr/bin/xdg-open";

    // Characters typed since the last pump (WM_CHAR); the keyboard takes them in a frame.
    std::u16string typedText;

    FrameRateMeter frameMeter;   // its period is the frame time
    FrameRateMeter rateMeter;    // its rate is the figure shown on screen
    x::file::HtmlLog runLog;
    x::Event<bool> OnActivate;
    x::Event<void> OnFrame;
    std::vector<std::u16string> commandLine;   // the first word is the program's path
    std::u16string errorText;
    int32_t errorCode = 0;   // 1: information, else an error
    bool windowed = false;
    bool quitting = false;
    bool debugInfo = false;
    bool active = false;
    int64_t startTime = 0;
    std::unique_ptr<pf::MainWindow> mainWindow;
    // The main window's icon picture, a PNG in the program's folder; none when empty.
    std::u16string mainIconFile;
    void* instance = nullptr;
    uint32_t frameCount = 0;
    float totalTime = 0;

protected:
    // One step of the shut-down's or the main loop's protection, by the kind caught.
    enum class Caught { Light, Exception, Standard, Unknown };
    // Runs the body; an error that leaves it is recorded as the run's error and reported.
    // In the shut-down, the text of an x::Exception or a standard one is appended.
    template <class Body>
    void Protect(Body body, bool shutdown);
    void Record(Caught kind, const std::u16string& text, int32_t code, bool shutdown);
    // The queue, made over SDL when none was set.
    pf::MessageQueue& Queue();
    // Whether "maxFPS" lets this pass of the main loop run a frame.
    static bool FrameCapAllows(double maxFps);

private:
    std::u16string name_;
    std::u16string appDataFolder_;
    std::u16string documentsFolder_;
    bool hideSystemCursor_ = true;
    std::atomic<pf::MessageQueue*> queue_{nullptr};
    std::atomic<bool> raiseRequested_{false};
    bool quitPending_ = false;
    std::unique_ptr<pf::MessageQueue> ownQueue_;
    std::unique_ptr<pf::InstanceLock> instanceLock_;
    std::unique_ptr<pf::RaiseListener> raiseListener_;
};

// The process-wide program; null before the entry makes one and after it is released.
Program* GetProgram();
// A line for the program's log; nothing without a program.
void ProgramLog(const std::u16string& text, bool withTime = false);
// Holds the program (releasing a previous one); null releases it.
void SetProgram(Program* program);

// The words of the process's command line after the program's path, as the entry got
// them; the program puts its path in front. Read once by the program's construction.
void SetProgramArguments(std::vector<std::u16string> arguments);

// The counter readings the pump's limiter and the main loop's cap compare with.
struct FrameGates {
    int64_t lastBackgroundFrame = 0;
    int64_t lastCappedFrame = 0;
};
FrameGates& GetFrameGates();

} // namespace zo
