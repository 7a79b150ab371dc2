#include "engine/frame/zoPerformanceScope.h"

namespace zo {

namespace {
PerformanceAnalyzer* g_performanceAnalyzer = nullptr;
} // namespace

PerformanceAnalyzer* GetPerformanceAnalyzer() { return g_performanceAnalyzer; }

void SetPerformanceAnalyzer(PerformanceAnalyzer* analyzer) { g_performanceAnalyzer = analyzer; }

PerformanceScope::PerformanceScope(const char16_t* name)
{
    if (g_performanceAnalyzer)
        g_performanceAnalyzer->BeginSection(name);
}

// The profiler closes the innermost open section: one installed or let go while a scope
// is open only mis-times that frame.
PerformanceScope::~PerformanceScope()
{
    if (g_performanceAnalyzer)
        g_performanceAnalyzer->EndSection();
}

} // namespace zo
