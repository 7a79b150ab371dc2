#pragma once
#include "base/xLog.h"

#include <string>

namespace x {

// Where the crash reports meet the program frame, which owns the run log and the
// per-user folder. It sets its run log here once the log is named, calls
// StartCrashReports with its per-user folder, and writes its own error reports with
// WriteErrorReport.

// The run log that fatal errors and the dumps of the last run go into; without one
// they go to x::LogOutput. The program frame clears it before the log goes away.
void SetCrashLog(file::Log* log);
file::Log* GetCrashLog();

// The error report of a run log: "^1", the text and a line break; with the stack a
// block "STACK_TRACE" holding the stack report as one line; with the dumps, the text
// of the pending dumps after it (which deletes those it encodes).
void WriteErrorReport(file::Log& log, const std::u16string& text, bool withStack, bool withDumps);

// At start: the dump prefix becomes the per-user folder followed by "crash"; the dumps
// that a run ended by a crash left there go into the run log as blocks, and whatever
// else is left there is deleted, so no dump outlives the start after its crash.
void StartCrashReports(const std::u16string& userFolder);

// A fatal error that ends the program: the report with its stack goes to the run log,
// which is closed so that it is on disk, and to the standard error output; the dump
// stays for the next start. `signal` names the cause on the standard error output.
void ReportFatalError(const std::u16string& text, int signal = 0);

} // namespace x
