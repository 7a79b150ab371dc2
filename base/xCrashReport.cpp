/*
 * Sends crash text to the log set by SetCrashLog, or to LogOutput while none is set. The log
 * pointer is shared and not owned, and it must be set before StartCrashReports for the old dumps
 * to reach that log.
 */
#include "base/xCrashReport.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xMiniDump.h"
#include "platform/os/pfFatalSignal.h"
#include "platform/os/pfUtf8.h"

#include <unistd.h>

namespace x {

namespace {

file::Log* gCrashLog = nullptr;

void WriteToStandardError(const std::string& text)
{
    // One write may take only part of the text: if 60 of 100 bytes go out, the next call sends the
    // 40 from offset 60. An error ends the attempt quietly.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

void SetCrashLog(file::Log* log) { gCrashLog = log; }
file::Log* GetCrashLog() { return gCrashLog; }

void WriteErrorReport(file::Log& log, const std::u16string& text, bool withStack, bool withDumps)
{
    log << u"^1" + text + u"\n";
    if (withStack) {
        log.BeginBlock(u"STACK_TRACE");
        log.WriteLine(GetStackReport());
        log.EndBlock(u"");
    }
    if (withDumps) {
        std::u16string dumps;
        GetPendingDumpsText(dumps);
        log << dumps;
    }
}

void StartCrashReports(const std::u16string& userFolder)
{
    SetCrashPrefix(userFolder + u"crash");
    std::u16string dumps;
    GetPendingDumpsText(dumps);
    if (!dumps.empty()) {
        if (gCrashLog)
            *gCrashLog << dumps;
        else
            LogOutput(dumps);
    }
    // Deleting comes last, since the text of the dumps has to be collected and logged first.
    DeletePendingDumps();
}

void ReportFatalError(const std::u16string& text, int signal)
{
    const std::u16string& stack = GetStackReport();
    std::string line = pf::Utf16ToUtf8(text);
    if (signal != 0)
        line += std::string(" (") + pf::FatalSignalName(signal) + ")";
    WriteToStandardError(line + "\n" + pf::Utf16ToUtf8(stack) + "\n");
    if (gCrashLog) {
        // No dumps here: collecting their text would delete the one meant for the next start.
        WriteErrorReport(*gCrashLog, text, true, false);
        gCrashLog->Close();
    } else {
        LogOutput(u"^1" + text);
        LogOutput(stack);
    }
}

} // namespace x
