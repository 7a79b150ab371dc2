#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace x {

// The root of every failure the system throws: a text and an integer code. Thrown by
// value, caught by reference; the catcher shows or logs GetText. An exception built
// with stack recording leaves a trace for the crash reports: the stack report and,
// while those are enabled, a minidump.
class Exception : public std::exception {
public:
    explicit Exception(std::u16string text, int32_t code = 0, bool recordStack = true);

    virtual std::u16string GetText() const { return text_; }
    virtual int32_t GetCode() const { return code_; }
    const char* what() const noexcept override { return narrow_.c_str(); }

protected:
    void SetText(std::u16string text);
    void SetCode(int32_t code) { code_ = code; }

private:
    std::u16string text_;
    int32_t code_ = 0;
    std::string narrow_;   // UTF-8 copy for what()
};

// A failure the caller is expected to survive, above all a file that cannot be opened.
// It records no stack.
class LightException : public Exception {
public:
    explicit LightException(std::u16string text, int32_t code = 0);
};

// A failed call into the operating system: the caller's text, then the system's message
// for the saved error number (errno) in parentheses.
class WinException : public Exception {
public:
    WinException(const std::u16string& text, int32_t error, int32_t code = 0);
};

// A failed read or write of a stream; the kind tells which.
class fStreamException : public Exception {
public:
    enum Kind : uint32_t { none = 0, invalidCall = 1, writeError = 2, readError = 3, endOfFile = 4 };

    explicit fStreamException(uint32_t kind);

    uint32_t GetKind() const { return kind_; }
    static std::u16string KindText(uint32_t kind);   // any unknown kind reads as "none"

private:
    uint32_t kind_ = none;
};

// "Error (file = F, line = N)\n": how the checks of device results name the place of
// the failure.
std::u16string LocatedErrorText(const std::u16string& file, int32_t line);

// Stack reports. An exception that records its stack first empties the report, then,
// while reports are enabled, hands it to StackWalker; MiniDumpWriter runs either way
// and decides for itself whether dumps are enabled. Both hooks are empty until the
// crash reports install theirs (base/xStackReport, base/xMiniDump), so until then the
// report stays empty. The report is one buffer for the whole process: while one thread
// records, a second one that tries records nothing instead of tearing the first apart.
// A walker may only note the frames and leave the text to StackReportFinisher, which
// GetStackReport runs first: an exception then costs no symbol lookup unless someone
// reads its report.
using StackWalkFunc = void (*)(std::u16string& report);
using MiniDumpFunc = void (*)();
extern StackWalkFunc StackWalker;
extern StackWalkFunc StackReportFinisher;
extern MiniDumpFunc MiniDumpWriter;
// While the hooks run: the return address into the code that asked for the recording,
// where a walker's frames begin.
extern const void* StackWalkOrigin;

void EnableStackReports(bool on);
bool StackReportsEnabled();
const std::u16string& GetStackReport();
// Empties the report and, while reports are enabled, walks the current thread's stack
// into it; a copy goes to `out` when one is given.
void CaptureStackReport(std::u16string* out = nullptr);
void RecordStack();   // what the constructor does when asked to record: report, then dump

} // namespace x
