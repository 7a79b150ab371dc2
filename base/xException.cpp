#include "base/xException.h"

#include "base/xWinError.h"
#include "platform/os/pfUtf8.h"

namespace x {

namespace {

bool gStackReportsEnabled = true;

std::u16string& StackReport()
{
    static std::u16string report;
    return report;
}

std::u16string Decimal(int32_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

StackWalkFunc StackWalker = nullptr;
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
    return u"Error (file = " + file + u", line = " + Decimal(line) + u")\n";
}

void EnableStackReports(bool on) { gStackReportsEnabled = on; }
bool StackReportsEnabled() { return gStackReportsEnabled; }
const std::u16string& GetStackReport() { return StackReport(); }

void RecordStack()
{
    StackReport().clear();
    if (gStackReportsEnabled && StackWalker)
        StackWalker(StackReport());
    if (MiniDumpWriter)
        MiniDumpWriter();
}

} // namespace x
