#pragma once
#include <cstdint>

namespace x {

// The machine's memory as the system reports it, in bytes. Every figure is 64-bit, so a
// machine with 4 GB or more reports its real size.
struct MemoryStatus {
    uint32_t memoryLoad = 0;          // percent of physical memory in use
    uint64_t totalPhysical = 0;
    uint64_t availPhysical = 0;
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availVirtual = 0;

    // Megabytes rounded up: (bytes + 1048575) / 1048576.
    uint64_t GetTotalPhysicalMB() const { return RoundUpMB(totalPhysical); }
    uint64_t GetTotalVirtualMB() const { return RoundUpMB(totalVirtual); }

    // The "Memory Info:" block, one x::LogOutput call a line.
    void Report() const;

    static uint64_t RoundUpMB(uint64_t bytes) { return bytes / 1048576 + (bytes % 1048576 != 0 ? 1 : 0); }
};

} // namespace x
