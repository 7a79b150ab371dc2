#pragma once
#include "platform/ftp/pfFtp.h"
#include "platform/os/pfMessageBox.h"

#include <atomic>
#include <string>

namespace updater {

// What the main thread, the worker and the stop signals share. The worker writes its
// results before it sets `workerDone`; the main thread reads them after it saw
// `workerDone` or joined. Every member is lock-free, so a signal handler may set them.
struct UpdateFlags {
    std::atomic<bool> updateSucceeded{true};   // decides whether the client gets "/__up2date__"
    std::atomic<bool> cancelAllowed{false};    // the player agreed to download: Esc may cancel
    std::atomic<bool> startClient{true};
    std::atomic<bool> updateDeclined{false};
    std::atomic<bool> cancelRequested{false};  // stops the worker at its next block or wait
    // A signal or the window system asked the program to end: a confirmed cancel that
    // the exit code reports. `stopSignal` is the signal's number, 0 for the window system.
    std::atomic<bool> stopRequested{false};
    std::atomic<int> stopSignal{0};
    std::atomic<bool> workerDone{false};
    std::atomic<double> progressTotal{0.0};    // sum of the fractions the downloads reported
    std::atomic<int> barPosition{0};           // 0..100
};

inline constexpr char16_t kUpdaterCaption[] = u"Snooker update manager";
inline constexpr char16_t kUpdateQuestion[] =
    u"Program update is avaliable. You will not be able to play online without this update.\n"
    u"Would you like to update now ?";
inline constexpr char16_t kOfflineQuestion[] =
    u"Cannot proceed with update. \nWould you like to start client in offline mode?";
inline constexpr char16_t kCancelQuestion[] = u"Would you like to cancel update? ";

struct UpdateWorkerSetup {
    std::u16string ownFileName;
    std::u16string settingsFile = u"updateserver.xml";
    pf::FtpOptions ftpOptions;   // the port is taken from the settings' address
    pf::MessageBoxes* messageBoxes = nullptr;
};

// A block's share of the whole download moves the bar.
void OnUpdateProgress(UpdateFlags& flags, double fraction);

// Asks the program to end as a confirmed cancel does (safe in a signal handler).
void RequestStop(UpdateFlags& flags, int signal);

// The worker's pass: leftovers of a killed run removed, settings, connection, list,
// question, downloads. Every failure folds into flags.updateSucceeded; it ends by setting
// the bar to 100 and flags.workerDone.
void UpdateWorker(UpdateFlags& flags, const UpdateWorkerSetup& setup);

} // namespace updater
