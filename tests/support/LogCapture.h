#pragma once
#include "base/xLogOutput.h"
#include "base/xReflection.h"

#include <string>
#include <vector>

namespace test {

// Collects what x::LogOutput and the reflection-error box receive while it lives,
// and puts the previous hooks back afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::u16string>& Lines() const;
    const std::vector<std::u16string>& ReflectionErrors() const;
    std::string Text() const;   // every logged line, UTF-8, joined
    void Clear();

private:
    x::LogOutputFunc previousLog_;
    x::ReflectionErrorFunc previousReflection_;
};

} // namespace test
