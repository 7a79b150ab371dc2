/*
 * Drives a whole run from the main thread. RunUpdater shows the splash, starts the worker and lets
 * RunSplash mirror the worker's progress until it finishes or the run is cancelled or stopped. It
 * joins the worker before it settles the flags, starts the client and moves a new copy of the
 * updater into place.
 */
#include "updater/updater_program.h"

#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xPath.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "updater/splash.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace updater {

namespace {

pf::MessageBoxAnswer Ask(const UpdaterSetup& setup, const char16_t* question)
{
    if (!setup.messageBoxes)
        return pf::MessageBoxAnswer::None;
    return setup.messageBoxes->Ask(kUpdaterCaption, question, pf::MessageBoxButtons::YesNo,
                                   pf::MessageBoxIcon::Information);
}

// The splash's message loop: it ends when the worker is done, the player cancelled, or
// the program was asked to end.
void RunSplash(SplashScreen& splash, const UpdaterSetup& setup, UpdateFlags& flags)
{
    // A value outside the bar's range forces a paint on the first turn, and again after an Expose
    // event.
    int shown = -1;
    for (;;) {
        // Tested before workerDone, so a stop wins when both are set. A Quit event below only
        // raises the flag and leaves the loop here on the next turn.
        if (flags.stopRequested) {
            flags.startClient = false;
            splash.GetWindow().Fade(false, SplashLayout::kFadeOutMilliseconds);
            return;
        }
        if (flags.workerDone) {
            splash.Paint(flags.barPosition);
            splash.GetWindow().Fade(false, SplashLayout::kFadeOutMilliseconds);
            return;
        }
        const int position = flags.barPosition;
        if (position != shown) {
            splash.Paint(position);
            shown = position;
        }
        pf::WindowEvent event = splash.GetWindow().WaitEvent(15);
        if (setup.injectEvent && event == pf::WindowEvent::None)
            event = setup.injectEvent(flags);
        if (event == pf::WindowEvent::Expose)
            shown = -1;
        if (event == pf::WindowEvent::Quit)
            RequestStop(flags, 0);
        // The flags come first so that the question appears only while a download can be
        // cancelled. The worker runs on while the question is open.
        if (event == pf::WindowEvent::Escape && flags.cancelAllowed && !flags.workerDone &&
            Ask(setup, kCancelQuestion) == pf::MessageBoxAnswer::Yes) {
            flags.startClient = false;
            flags.cancelRequested = true;
            splash.GetWindow().Fade(false, SplashLayout::kFadeOutMilliseconds);
            return;
        }
    }
}

} // namespace

int RunUpdater(const UpdaterSetup& setup, UpdateFlags& flags)
{
    std::string error;
    std::unique_ptr<SplashScreen> splash = SplashScreen::Create(setup.splashFile, error);
    if (!splash) {
        x::LogOutput(u"^1The splash window cannot be made: " + pf::Utf8ToUtf16(error));
        // No thread runs yet, so there is nothing to join; the client start and the
        // self-replacement are skipped too.
        return -2;
    }
    // The stop and cancel flags are not reset, so a stop requested before this point still ends
    // the run.
    flags.updateSucceeded = true;
    flags.cancelAllowed = false;
    flags.startClient = true;
    flags.updateDeclined = false;
    UpdateWorkerSetup work;
    work.ownFileName = setup.ownFileName;
    work.settingsFile = setup.settingsFile;
    work.ftpOptions = setup.ftpOptions;
    work.messageBoxes = setup.messageBoxes;
    // The worker starts as the window appears: the fade-in is no reason to wait.
    splash->Paint(0);
    // The setup is copied into the thread, but the flags are shared by reference and must outlive
    // it; the join below ensures that.
    std::thread worker([&flags, work] { UpdateWorker(flags, work); });
    splash->GetWindow().Fade(true, SplashLayout::kFadeInMilliseconds);

    RunSplash(*splash, setup, flags);
    splash.reset();
    // A cancel reaches the worker within a tenth of a second, even while the server is
    // silent; nothing runs on after this point.
    worker.join();

    // A decline leaves updateSucceeded true, so the offline question follows only a real failure.
    // Without message boxes the answer is None and the client stays closed.
    if (!flags.updateSucceeded && !flags.cancelRequested &&
        Ask(setup, kOfflineQuestion) != pf::MessageBoxAnswer::Yes)
        flags.startClient = false;
    // Must come after the offline question, or a decline would raise it. From here on the flag
    // only decides whether the client gets the switch.
    if (flags.updateDeclined || flags.cancelRequested)
        flags.updateSucceeded = false;
    int result = 0;
    // A stop that came during the offline question still keeps the client from starting.
    if (flags.startClient && !flags.stopRequested) {
        std::vector<std::u16string> arguments;
        if (flags.updateSucceeded)
            arguments.push_back(kUpToDateSwitch);
        x::LogOutput(u"Starting " + setup.clientPath + (arguments.empty() ? u"" : u" " + arguments[0]));
        if (!pf::StartProcess(setup.clientPath, arguments, error)) {
            x::LogOutput(u"^1The client cannot be started: " + pf::Utf8ToUtf16(error));
            result = kExitClientNotStarted;
        }
    }
    ReplaceOwnExecutable(setup.ownFileName);
    // A stop overrides the client's result: signal 15 gives 128 + 15 = 143, and 0 gives
    // kExitClosed.
    if (flags.stopRequested)
        return flags.stopSignal ? kExitSignalBase + flags.stopSignal : kExitClosed;
    return result;
}

bool ReplaceOwnExecutable(const std::u16string& ownFileName, int attempts, int delayMilliseconds)
{
    if (ownFileName.empty())
        return false;
    const std::u16string fresh = ownFileName + u"_new";
    if (!x::file::ExistsOnDisk(fresh))
        return false;
    int error = 0;
    // With the defaults, 20 tries with 50 ms after each failure take about a second before giving
    // up; the error logged is that of the last try.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        error = pf::RenameFile(x::file::NativePath(fresh), x::file::NativePath(ownFileName));
        if (error == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
    }
    x::LogOutput(u"^1The new copy of the updater cannot replace it: " + pf::Utf8ToUtf16(std::strerror(error)));
    return false;
}

} // namespace updater
