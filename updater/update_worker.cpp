/*
 * Carries out the update on the worker thread and reports through the shared atomic flags.
 * UpdateWorker wraps RunPass, which returns false for a failure or a cancel and true when there is
 * nothing to fetch, the player declines or the downloads succeed.
 */
#include "updater/update_worker.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xLogOutput.h"
#include "platform/os/pfUtf8.h"
#include "updater/ftp_update_connection.h"
#include "updater/install_file.h"
#include "updater/update_server_info.h"

#include <vector>

namespace updater {

void OnUpdateProgress(UpdateFlags& flags, double fraction)
{
    // fetch_add returns the sum before the addition, so the fraction is added again: 0.25 on top
    // of 0.25 puts the bar at 50.
    const double total = flags.progressTotal.fetch_add(fraction) + fraction;
    flags.barPosition.store(static_cast<int>(total * 100.0));
}

void RequestStop(UpdateFlags& flags, int signal)
{
    // The number is stored first, so a thread that sees stopRequested also sees the signal that
    // belongs to it.
    flags.stopSignal.store(signal);
    flags.stopRequested.store(true);
    flags.cancelRequested.store(true);
}

namespace {

bool RunPass(UpdateFlags& flags, const UpdateWorkerSetup& setup)
{
    // A run that was killed may have left the files it was writing; they are ours alone.
    if (const int removed = InstallFile::RemoveLeftovers("."))
        x::LogOutput(x::FormatString(u"Removed %d unfinished file(s) of an earlier run", removed));
    x::H<UpdateServerInfoLoader> settings = LoadServerSettings(setup.settingsFile);
    if (!settings)
        return false;
    FtpUpdateConnection connection([&flags](double fraction) { OnUpdateProgress(flags, fraction); },
                                   setup.ownFileName, settings->address, settings->login, settings->password,
                                   settings->dir, setup.ftpOptions, &flags.cancelRequested);
    if (!connection.Connect() || !connection.FetchList())
        return false;
    std::vector<UpdateListEntry> entries;
    if (!connection.ReadList(entries))
        return false;
    if (entries.empty())
        return true;
    const pf::MessageBoxAnswer answer =
        setup.messageBoxes ? setup.messageBoxes->Ask(kUpdaterCaption, kUpdateQuestion, pf::MessageBoxButtons::YesNo,
                                                     pf::MessageBoxIcon::Information)
                           : pf::MessageBoxAnswer::None;
    // Tested before the answer, so a stop that came while the question was open is not recorded as
    // a decline. Without message boxes the answer is None, which does count as a decline.
    if (flags.cancelRequested)
        return false;
    if (answer != pf::MessageBoxAnswer::Yes) {
        flags.updateDeclined = true;
        return true;
    }
    flags.cancelAllowed = true;
    return connection.DownloadAll(entries);
}

} // namespace

void UpdateWorker(UpdateFlags& flags, const UpdateWorkerSetup& setup)
{
    bool succeeded = false;
    // An exception that left the thread's function would terminate the program, so failures become
    // a log line and a flag.
    try {
        succeeded = RunPass(flags, setup);
    } catch (const x::Exception& error) {
        x::LogOutput(u"^1The update failed: " + error.GetText());
    } catch (const std::exception& error) {
        x::LogOutput(u"^1The update failed: " + pf::Utf8ToUtf16(error.what()));
    }
    if (!succeeded)
        flags.updateSucceeded = false;
    flags.barPosition = 100;
    // Set last, because the main thread takes the other results as final once it sees this.
    flags.workerDone = true;
}

} // namespace updater
