/*
 * Drives the program from window creation through the frame loop to shutdown. MainLoop runs Init,
 * then alternates PumpMessages and Frame until the pump returns false, and hands over to
 * RunShutdown. Protect surrounds both phases and turns whatever is thrown into the stored error
 * text and code, which are shown once Shutdown has run. The message queue is made on first need,
 * so a quit asked for earlier is held in a flag that the first pump reads.
 */
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/frame/zoShortcutKeySettings.h"

#include "base/xClock.h"
#include "base/xStr.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace zo {

namespace {

// Caps at or below this, zero and negatives included, mean no cap.
constexpr double kNoCapBelow = 1e-12;

x::script::RealVar* FindReal(const char16_t* name)
{
    Environment* environment = GetEnvironment();
    return environment ? environment->FindVar<x::script::RealVar>(name) : nullptr;
}

} // namespace

// Makes the queue on the first call and returns the same one afterwards. The pointer is stored in
// queue_ only after ownQueue_ holds the finished queue, so Quit sees either null or a usable
// queue. Failure throws, so callers need no null test.
pf::MessageQueue& Program::Queue()
{
    if (pf::MessageQueue* queue = queue_.load())
        return *queue;
    std::string error;
    ownQueue_ = pf::MakeSdlMessageQueue(error);
    if (!ownQueue_)
        throw x::Exception(u"Failed to start the window system: " + x::ToWide(error.c_str()));
    queue_.store(ownQueue_.get());
    return *ownQueue_;
}

// Queue() comes first because it starts the window system. Width and height are raised to at least
// 1, so 0 x 600 becomes 1 x 600. When creation fails mainWindow stays null, which is why the other
// methods test it before use.
void Program::CreateMainWindow(const std::u16string& title, int32_t /*icon*/, int32_t width, int32_t height)
{
    Log(u"Creating main window...", false);
    Queue();
    std::string error;
    mainWindow = pf::MainWindow::Create(title, std::max(width, 1), std::max(height, 1), windowed, error);
    if (!mainWindow) {
        Log(u"^1" + x::ToWide(error.c_str()) + u"\n", false);
        return;
    }
    // A window without its icon still works: the failure is only logged.
    if (!mainIconFile.empty() && !mainWindow->SetIcon(pf::Utf16ToUtf8(mainIconFile), error))
        Log(u"^1" + x::ToWide(error.c_str()) + u"\n", false);
    mainWindow->Show();
    Log(u"^2Ok\n", false);
}

int32_t Program::WindowProc(const pf::WindowMessage& message)
{
    switch (message.kind) {
    case pf::WindowMessageKind::Destroy:
        // Destroy does not end the loop itself: the quit message it posts comes back through the
        // queue, and PumpMessages acts on that.
        Queue().PostQuit();
        return 0;
    case pf::WindowMessageKind::Activate:
        active = message.value != 0;
        if (active && hideSystemCursor_ && mainWindow && mainWindow->IsCursorShown())
            mainWindow->SetCursorShown(false);
        OnActivate.Fire(active);
        return 0;
    case pf::WindowMessageKind::Char:
        typedText += static_cast<char16_t>(message.value);
        return 0;
    case pf::WindowMessageKind::Raise:
        // Clearing the flag here spares the window a second Restore after the pump has drained the
        // queue.
        raiseRequested_.store(false);
        if (mainWindow)
            mainWindow->Restore();
        return 0;
    case pf::WindowMessageKind::Quit:
    case pf::WindowMessageKind::Other:
        break;
    }
    return 0;
}

// Returns true when a frame may run and false when the run must end. With throttleWindowed false,
// a windowed program gets its frame even while inactive. With waitOnly true, an inactive program
// gets no background frames and blocks until a message arrives.
bool Program::PumpMessages(bool throttleWindowed, bool waitOnly)
{
    typedText.clear();
    pf::MessageQueue& queue = Queue();
    // Once the run is quitting every pump says so: a pump of its own (a loading screen
    // drawn while the data load) may have taken the quit message, and the main loop must
    // still end.
    if (quitPending_ || quitting) {
        quitPending_ = false;
        return false;
    }
    for (;;) {
        pf::WindowMessage message;
        while (queue.Peek(message)) {
            if (message.kind == pf::WindowMessageKind::Quit) {
                quitting = true;
                return false;
            }
            WindowProc(message);
        }
        if (raiseRequested_.exchange(false) && mainWindow)
            mainWindow->Restore();
        if (windowed && !throttleWindowed)
            return true;
        if (active && !quitting)
            return true;
        const uint32_t backgroundFps = GetBackgroundFps();
        // An active window gets this far only with quitting set, so it waits for the quit message
        // instead of drawing.
        if (active || backgroundFps == 0 || waitOnly) {
            queue.Wait();
            continue;
        }
        const int64_t now = x::GetTicks();
        const long double period = 1.0L / backgroundFps;
        const long double elapsed = GetTimeDelta(GetFrameGates().lastBackgroundFrame, now);
        if (elapsed >= period) {
            GetFrameGates().lastBackgroundFrame = now;
            return true;
        }
        // Sleeps for the rest of the period, then drains the queue again. At 10 background frames
        // per second the period is 0.1 s; with 0.03 s elapsed the sleep is 70 ms.
        queue.Sleep(static_cast<uint32_t>(std::lround(static_cast<double>((period - elapsed) * 1000.0L))));
    }
}

// Allows a frame once more than 1 / maxFps seconds have passed since the last allowed one: a cap
// of 50 needs over 20 ms. Caps between the threshold and 1 count as 1. A refusal leaves the time
// stamp alone, so the wait keeps adding up.
bool Program::FrameCapAllows(double maxFps)
{
    if (!(maxFps > kNoCapBelow))
        return true;
    maxFps = std::max(maxFps, 1.0);
    const int64_t now = x::GetTicks();
    if (GetTimeDelta(GetFrameGates().lastCappedFrame, now) > 1.0L / maxFps) {
        GetFrameGates().lastCappedFrame = now;
        return true;
    }
    return false;
}

// An Exception or Standard error during shutdown is appended, so the error that ended the run
// stays in the text. In the other cases the new text replaces the old. The code is that of the
// latest error.
void Program::Record(Caught kind, const std::u16string& text, int32_t code, bool shutdown)
{
    const bool appended = shutdown && (kind == Caught::Exception || kind == Caught::Standard);
    if (appended)
        errorText += text;
    else
        errorText = text;
    errorCode = code;
    const bool withStack = kind == Caught::Exception || appended;
    ReportError(text, withStack);
}

// Handlers are tried from top to bottom, so the catch-all has to stay last. Only the two engine
// types carry a code; the others record 0.
template <class Body>
void Program::Protect(Body body, bool shutdown)
{
    try {
        body();
    } catch (const x::LightException& e) {
        Record(Caught::Light, e.GetText(), e.GetCode(), shutdown);
    } catch (const x::Exception& e) {
        Record(Caught::Exception, e.GetText(), e.GetCode(), shutdown);
    } catch (const std::exception& e) {
        Record(Caught::Standard, x::ToWide(e.what()), 0, shutdown);
    } catch (...) {
        Record(Caught::Unknown, u"Unknown error", 0, shutdown);
    }
}

int32_t Program::MainLoop()
{
    if (hideSystemCursor_ && mainWindow)
        mainWindow->SetCursorShown(false);
    ShortcutKeySettings keys;
    keys.Save();
    keys.Allow(false);
    Protect(
        [this] {
            Init();
            // Restarting after Init keeps the loading time out of the first frame's duration.
            ResetTimers();
            while (PumpMessages(true, false)) {
                // Looked up on each pass, so a changed cap works from the next one.
                if (x::script::RealVar* cap = FindReal(u"maxFPS"))
                    if (!FrameCapAllows(cap->Get()))
                        continue;   // a busy wait: the pump stays responsive
                Frame();
            }
        },
        false);
    // The cursor returns before RunShutdown, which may show an error box.
    if (hideSystemCursor_ && mainWindow)
        mainWindow->SetCursorShown(true);
    RunShutdown();
    keys.Restore();
    return 0;
}

// Runs even when Init threw. The box waits for Shutdown so that its errors are included, and the
// window goes last.
void Program::RunShutdown()
{
    Protect([this] { Shutdown(); }, true);
    if (!errorText.empty())
        ShowErrorBox(errorText, errorCode);
    mainWindow.reset();
}

void Program::Quit()
{
    // Before a queue exists the quit message waits here for the first pump.
    if (pf::MessageQueue* queue = queue_.load())
        queue->PostQuit();
    else
        quitPending_ = true;
    quitting = true;
}

// Slow motion scales the measured period: 0.02 s at slomo 0.5 gives 0.01 s. An aviDemo above 1
// then replaces that result with a fixed step, 0.04 s for 25, whatever slomo says.
void Program::UpdateTime()
{
    ++frameCount;
    frameMeter.Update();
    rateMeter.Update();
    FrameTimeD = frameMeter.period;
    FrameTime = UIFrameTime = static_cast<float>(FrameTimeD);
    if (GetEnvironment()) {
        if (x::script::RealVar* slomo = FindReal(u"slomo")) {
            const double scale = slomo->Get();
            FrameTimeD *= scale;
            FrameTime = static_cast<float>(FrameTime * scale);
            UIFrameTime = static_cast<float>(UIFrameTime * scale);
        }
        if (x::script::RealVar* avi = FindReal(u"aviDemo"); avi && !frameMeter.frozen && avi->Get() > 1.0) {
            FrameTimeD = 1.0 / avi->Get();
            FrameTime = UIFrameTime = static_cast<float>(FrameTimeD);
        }
    }
    totalTime += FrameTime;
}

void Program::ResetTimers()
{
    const int64_t now = x::GetTicks();
    frameMeter.Restart(now);
    rateMeter.Restart(now);
}

// Times are updated first, so OnFrame's listeners read this frame's values.
void Program::Frame()
{
    UpdateTime();
    OnFrame.Fire();
}

} // namespace zo
