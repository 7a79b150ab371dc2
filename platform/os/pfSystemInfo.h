#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

// The processor's own identification (cpuid) and cycle counter (rdtsc) on x86; on other
// processors there is no identification and the counter reads 0.
struct CpuIdRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};
bool HasCpuId();
CpuIdRegisters CpuId(uint32_t leaf);
uint64_t ReadTimeStampCounter();

// What the system tells of the processor: its marketing name and its clock in MHz
// (0 when it says none). The clock is the highest the processor runs at, as cpufreq
// gives it, else the current one of /proc/cpuinfo.
struct ProcessorDescription {
    std::u16string name;
    int32_t clockMHz = 0;
};
ProcessorDescription ReadProcessorDescription();
// The same from the texts of /proc/cpuinfo and of cpufreq's cpuinfo_max_freq (kHz).
ProcessorDescription ParseProcessorDescription(std::string_view cpuinfo, std::string_view maxFrequencyKHz);

// The machine's memory in bytes. The paging figures are the commit space (memory plus
// swap) and the virtual ones the address space this process may still take.
struct MemoryFigures {
    uint32_t loadPercent = 0;
    uint64_t totalPhysical = 0, freePhysical = 0;
    uint64_t totalPaging = 0, freePaging = 0;
    uint64_t totalVirtual = 0, freeVirtual = 0;
};
MemoryFigures ReadMemoryFigures();
// The same from the text of /proc/meminfo, the process's address-space limit and the
// address space it uses now, in bytes.
MemoryFigures ParseMemoryFigures(std::string_view meminfo, uint64_t addressSpace, uint64_t addressSpaceUsed);

} // namespace pf
