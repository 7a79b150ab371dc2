#include "base/xMemory.h"

#include "base/xFormat.h"
#include "base/xLogOutput.h"

namespace x {

namespace {

double Megabytes(uint64_t bytes) { return double(bytes) / 1048576.0; }

} // namespace

void MemoryStatus::Report() const
{
    // "%.d" has precision 0: a total of 0 prints no digits at all, as it always has.
    LogOutput(u"Memory Info:");
    LogOutput(FormatString(u"    Memory Load:           %i%%", memoryLoad));
    LogOutput(FormatString(u"    Physical memory total: %.d MB", GetTotalPhysicalMB()));
    LogOutput(FormatString(u"    Physical memory free:  %.2f MB", Megabytes(availPhysical)));
    LogOutput(FormatString(u"    Paging file total:     %.2f MB", Megabytes(totalPageFile)));
    LogOutput(FormatString(u"    Paging file free:      %.2f MB", Megabytes(availPageFile)));
    LogOutput(FormatString(u"    Virtual memory total:  %.d MB", GetTotalVirtualMB()));
    LogOutput(FormatString(u"    Virtual memory free:   %.2f MB", Megabytes(availVirtual)));
}

} // namespace x
