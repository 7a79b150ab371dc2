#pragma once
#include "platform/ftp/pfFtp.h"
#include "platform/os/pfMessageBox.h"
#include "platform/window/pfWindow.h"
#include "updater/update_worker.h"

#include <functional>
#include <string>

namespace updater {

// What one run of the updater needs from its surroundings.
struct UpdaterSetup {
    std::u16string ownFileName;   // the updater's file name in the installation folder
    std::u16string clientPath;    // the client's executable, an absolute path
    pf::MessageBoxes* messageBoxes = nullptr;
    pf::FtpOptions ftpOptions;
    std::u16string splashFile = u"splash.bmp";
    std::u16string settingsFile = u"updateserver.xml";
    // Tests steer the splash through this: it is asked on the main thread once a turn
    // and may hand in an event as if the window had received it.
    std::function<pf::WindowEvent(const UpdateFlags&)> injectEvent;
};

// One run in the current folder: splash, worker, questions, client, self-replacement.
// Returns 0 after a normal run (a cancel confirmed with Esc included), -2 when the splash
// window cannot be made, and otherwise one of the codes below.
int RunUpdater(const UpdaterSetup& setup, UpdateFlags& flags);

inline constexpr int kExitClientNotStarted = 1;
inline constexpr int kExitClosed = 2;           // the window system asked the program to end
// A stop signal: its number after this, as a shell reports a program that a signal ended.
inline constexpr int kExitSignalBase = 128;

// Moves "<own name>_new" over the updater's executable when there is one; a few tries,
// as the system may still hold the old file for a moment.
bool ReplaceOwnExecutable(const std::u16string& ownFileName, int attempts = 20, int delayMilliseconds = 50);

inline constexpr char16_t kUpToDateSwitch[] = u"/__up2date__";

} // namespace updater
