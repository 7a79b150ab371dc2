#include "base/xException.h"

#include "base/xWinError.h"
#include "platform/os/pfUtf8.h"
#include "base/xStr.h"

#include <atomic>

namespace x {

namespace {

bool gStackReportsEnabled = true;

std::u16string& StackReport()
{
    // Never destroyed: an exception thrown while other statics are destroyed at exit (a
    // settings save in a destructor) still records its stack here.
    static std::u16string* report = new std::u16string;
    return *report;
}

} // namespace

StackWalkFunc StackWalker = nullptr;
StackWalkFunc StackReportFinisher = nullptr;
const void* StackWalkOrigin = nullptr;
MiniDumpFunc MiniDumpWriter = nullptr;

Exception::Exception(std::u16string text, int32_t code, bool recordStack)
    : text_(std::move(text)), code_(code), narrow_(pf::Utf16ToUtf8(text_))
{
    if (recordStack)
        RecordStack();
}

void Exception::SetText(std::u16string text)
{
    text_ = std::move(text);
    narrow_ = pf::Utf16ToUtf8(text_);
}

LightException::LightException(std::u16string text, int32_t code)
    : Exception(std::move(text), code, false)
{
}

WinException::WinException(const std::u16string& text, int32_t error, int32_t code)
    : Exception(text + u" (" + GetErrorText(error) + u")", code, true)
{
}

fStreamException::fStreamException(uint32_t kind)
    : Exception(u"unknown", 0, true), kind_(kind)
{
    SetText(KindText(kind));
}

std::u16string fStreamException::KindText(uint32_t kind)
{
    static const char16_t* const kTexts[] = {
        u"fStreamException: none",
        u"fStreamException: invalidCall",
        u"fStreamException: writeError",
        u"fStreamException: readError",
        u"fStreamException: endOfFile",
    };
    return kTexts[kind < std::size(kTexts) ? kind : 0];
}

std::u16string LocatedErrorText(const std::u16string& file, int32_t line)
{
    return u"Error (file = " + file + u", line = " + IntToStr(line) + u")\n";
}

void EnableStackReports(bool on) { gStackReportsEnabled = on; }
bool StackReportsEnabled() { return gStackReportsEnabled; }

namespace {

std::atomic<bool> gRecording{false};
thread_local bool tRecording = false;

// Held while one thread records; a second thread gets nothing rather than a torn
// buffer. The recording thread itself may go on: the dump reads the report it made.
class Recording {
public:
    Recording() : nested_(tRecording), owner_(nested_ || !gRecording.exchange(true)) { tRecording = owner_; }
    ~Recording()
    {
        if (owner_ && !nested_) {
            tRecording = false;
            gRecording.store(false);
        }
    }
    explicit operator bool() const { return owner_; }

private:
    bool nested_;
    bool owner_;
};

// Whether the walker noted a stack whose text is still to be written.
bool gUnfinished = false;

void Finish()
{
    if (gUnfinished && StackReportFinisher)
        StackReportFinisher(StackReport());
    gUnfinished = false;
}

void WalkInto(std::u16string* out)
{
    StackReport().clear();
    gUnfinished = false;
    if (gStackReportsEnabled && StackWalker) {
        StackWalker(StackReport());
        gUnfinished = true;
    }
    if (out) {
        Finish();
        *out = StackReport();
    }
}

} // namespace

const std::u16string& GetStackReport()
{
    if (Recording recording{})
        Finish();
    return StackReport();
}

[[gnu::noinline]] void CaptureStackReport(std::u16string* out)
{
    if (Recording recording{}) {
        StackWalkOrigin = __builtin_return_address(0);
        WalkInto(out);
        StackWalkOrigin = nullptr;
    }
}

[[gnu::noinline]] void RecordStack()
{
    if (Recording recording{}) {
        StackWalkOrigin = __builtin_return_address(0);
        WalkInto(nullptr);
        if (MiniDumpWriter)
            MiniDumpWriter();
        StackWalkOrigin = nullptr;
    }
}

} // namespace x
