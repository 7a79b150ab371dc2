#pragma once
#include "base/xContext.h"

namespace zo {

// The frame profiler as the rest of the system sees it: the frame is bracketed by
// BeginFrame and EndFrame, named sections nest between them, and Report prints the
// averages of the last half second. Main thread only.
class PerformanceAnalyzer : public x::Context {
public:
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void Report() = 0;
    virtual void BeginSection(const char16_t* name) = 0;
    virtual void EndSection() = 0;
};

// The installed profiler, not owned: null until the tools (or a test) install one, and
// every section is then free.
PerformanceAnalyzer* GetPerformanceAnalyzer();
void SetPerformanceAnalyzer(PerformanceAnalyzer* analyzer);

// A named section of the frame profiler for as long as it lives.
class PerformanceScope {
public:
    explicit PerformanceScope(const char16_t* name);
    ~PerformanceScope();
    PerformanceScope(const PerformanceScope&) = delete;
    PerformanceScope& operator=(const PerformanceScope&) = delete;
};

} // namespace zo
