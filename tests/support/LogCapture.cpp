/*
 * Swaps the two global hooks for functions that append to file-level lists, and restores the saved
 * hooks on destruction. The lists are shared by all captures: a nested one empties what the outer
 * one had collected, and captures must end in reverse order.
 */
#include "tests/support/LogCapture.h"

#include "base/xLogOutput.h"
#include "base/xReflection.h"
#include "platform/os/pfUtf8.h"

namespace test {

namespace {

std::vector<std::u16string> gLines;
std::vector<std::u16string> gReflectionErrors;

void CaptureLine(const std::u16string& text) { gLines.push_back(text); }
void CaptureReflection(const std::u16string& text) { gReflectionErrors.push_back(text); }

} // namespace

LogCapture::LogCapture()
    : previousLog_(x::LogOutput),
      previousReflection_(x::ReflectionError)
{
    Clear();
    x::LogOutput = &CaptureLine;
    x::ReflectionError = &CaptureReflection;
}

LogCapture::~LogCapture()
{
    x::LogOutput = previousLog_;
    x::ReflectionError = previousReflection_;
}

const std::vector<std::u16string>& LogCapture::Lines() const { return gLines; }
const std::vector<std::u16string>& LogCapture::ReflectionErrors() const { return gReflectionErrors; }

std::string LogCapture::Text() const
{
    std::string out;
    // Joined without separators: "a" and "b" give "ab".
    for (const std::u16string& line : gLines)
        out += pf::Utf16ToUtf8(line);
    return out;
}

void LogCapture::Clear()
{
    gLines.clear();
    gReflectionErrors.clear();
}

} // namespace test
