#include "base/xMemory.h"

#include "base/xLogOutput.h"

#include <cstdio>
#include <string>

namespace x {

namespace {

// The lines hold only digits and ASCII labels, so the narrow text widens unit for unit.
template <class... Args>
void LogFormatted(const char* format, Args... args)
{
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    std::u16string line;
    for (int i = 0; i < n && i < int(sizeof buffer) - 1; ++i)
        line += char16_t(static_cast<unsigned char>(buffer[i]));
    LogOutput(line);
}

double Megabytes(uint64_t bytes) { return double(bytes) / 1048576.0; }

} // namespace

void MemoryStatus::Report() const
{
    // "%.llu" has precision 0: a total of 0 prints no digits at all, as it always has.
    LogOutput(u"Memory Info:");
    LogFormatted("    Memory Load:           %i%%", int(memoryLoad));
    LogFormatted("    Physical memory total: %.llu MB", static_cast<unsigned long long>(GetTotalPhysicalMB()));
    LogFormatted("    Physical memory free:  %.2f MB", Megabytes(availPhysical));
    LogFormatted("    Paging file total:     %.2f MB", Megabytes(totalPageFile));
    LogFormatted("    Paging file free:      %.2f MB", Megabytes(availPageFile));
    LogFormatted("    Virtual memory total:  %.llu MB", static_cast<unsigned long long>(GetTotalVirtualMB()));
    LogFormatted("    Virtual memory free:   %.2f MB", Megabytes(availVirtual));
}

} // namespace x
