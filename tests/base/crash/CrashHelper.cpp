// A small program that plays the program frame's part for the crash reports: it opens
// an HTML run log, hands it to the crash reports, starts them in its per-user folder
// and then, as its first argument says, closes normally or crashes on purpose.
//
//     base_crash_helper start|segv|fpe|abort <run log>

#include "base/xCrashReport.h"
#include "base/xFile.h"
#include "base/xLog.h"
#include "base/xLogOutput.h"
#include "base/xMiniDump.h"
#include "platform/os/pfUserFolders.h"
#include "platform/os/pfUtf8.h"

#include <cstdlib>
#include <cstring>

namespace {

x::file::HtmlLog* gRunLog = nullptr;

void WriteToRunLog(const std::u16string& text)
{
    if (gRunLog)
        gRunLog->WriteLine(text);
}

// Each fault is made by hand, out of the sanitizers' sight, so that it reaches the
// process as the signal itself.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void WriteThroughNullPointer(volatile int* target)
{
    *target = 1;
}

[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) int DivideByZero(const volatile int* divisor)
{
    return 100 / *divisor;
}

[[gnu::noinline]] void AbortOnPurpose()
{
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const std::u16string folder = pf::UserDataFolder(u"CrashHelper");
    x::file::CreateDir(folder, true);

    x::file::HtmlLog log(pf::Utf8ToUtf16(argv[2]));
    gRunLog = &log;
    x::LogOutput = &WriteToRunLog;
    x::SetCrashLog(&log);
    log.WriteSeparator();
    x::StartCrashReports(folder);
    log.WriteLine(u"Program started");

    x::EnableMiniDumps(true);
    if (mode == "segv")
        WriteThroughNullPointer(nullptr);
    else if (mode == "fpe") {
        const volatile int zero = 0;
        log.WriteLine(std::u16string(u"quotient ") + char16_t(u'0' + DivideByZero(&zero) % 10));
    }
    else if (mode == "abort")
        AbortOnPurpose();

    log.WriteLine(u"Program closed");
    x::DeletePendingDumps();
    x::SetCrashLog(nullptr);
    x::LogOutput = &x::NoLogOutput;
    gRunLog = nullptr;
    return 0;
}
