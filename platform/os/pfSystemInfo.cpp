/*
 * Reads processor and memory figures from cpuid, /proc and /sys. The Read functions fetch the
 * texts and limits and hand them to the Parse functions, which touch no files and so can be run on
 * fixed texts. Both parsers find their lines through FindValue and their whole numbers through
 * ParseDecimal. A missing file gives an empty text, and a missing or unreadable value leaves its
 * figure at zero or its name empty, so nothing here reports an error.
 */
#include "platform/os/pfSystemInfo.h"

#include "platform/os/pfUtf8.h"
#include "platform/os/pfTrim.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PF_X86 1
#endif

namespace pf {

namespace {

// Enough of /proc/cpuinfo for the first processor even on large machines; the files
// of /proc report no size, so they are read up to a bound.
constexpr size_t kMaxProcText = 256 * 1024;

std::string ReadSmallFile(const char* path)
{
    std::string text;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t n;
    // The bound is tested before each read, so the text may pass it by less than one buffer.
    while (text.size() < kMaxProcText && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// The value of the first "key: value" line whose key is exactly the given one.
bool FindValue(std::string_view text, std::string_view key, std::string_view& value)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the rest is then emptied, which ends the loop after
        // this line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t colon = line.find(':');
        // The whole trimmed key must match, so a "model" line does not answer for "model name". In
        // /proc/cpuinfo, which repeats its keys for each processor, the first processor's line
        // wins.
        if (colon != std::string_view::npos && TrimBlanks(line.substr(0, colon)) == key) {
            value = TrimBlanks(line.substr(colon + 1));
            return true;
        }
    }
    return false;
}

// Leading decimal digits; false when there are none or they overflow.
bool ParseDecimal(std::string_view text, uint64_t& value)
{
    value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        // Tests before multiplying, so value never wraps. For 18446744073709551615 the last digit
        // 5 gives a bound of 1844674407370955161, which value just meets; a last digit of 6 lowers
        // the bound by one and is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    // Text after the digits is ignored, so "16384 kB" reads as 16384.
    return i > 0;
}

// A "key: N kB" line of /proc/meminfo in bytes; 0 when missing or unreadable.
uint64_t MemInfoBytes(std::string_view meminfo, std::string_view key)
{
    std::string_view value;
    uint64_t kilobytes = 0;
    if (!FindValue(meminfo, key, value) || !ParseDecimal(value, kilobytes))
        return 0;
    if (kilobytes > std::numeric_limits<uint64_t>::max() / 1024)
        return 0;
    return kilobytes * 1024;
}

int32_t ClampMHz(double mhz)
{
    // Written as a negation so that NaN is refused along with zero and negative values. The upper
    // bound keeps the conversion to int32_t in range.
    if (!(mhz > 0) || mhz > double(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(std::lround(mhz));
}

} // namespace

bool HasCpuId()
{
#ifdef PF_X86
    // __get_cpuid_max gives the highest basic leaf, and 0 when the processor lacks the
    // instruction.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

// On x86 the instruction runs without a check, so ask HasCpuId first. Elsewhere the registers stay
// zero.
CpuIdRegisters CpuId(uint32_t leaf)
{
    CpuIdRegisters r;
#ifdef PF_X86
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
}

uint64_t ReadTimeStampCounter()
{
#ifdef PF_X86
    return __rdtsc();
#else
    return 0;
#endif
}

ProcessorDescription ParseProcessorDescription(std::string_view cpuinfo, std::string_view maxFrequencyKHz)
{
    ProcessorDescription d;
    std::string_view value;
    if (FindValue(cpuinfo, "model name", value))
        d.name = Utf8ToUtf16(value);
    uint64_t kilohertz = 0;
    // An absent cpufreq file arrives as empty text, fails to parse and leads to the "cpu MHz"
    // line. A value of 3700000 kHz becomes 3700 MHz.
    if (ParseDecimal(TrimBlanks(maxFrequencyKHz), kilohertz) && kilohertz > 0) {
        d.clockMHz = ClampMHz(double(kilohertz) / 1000.0);
    } else if (FindValue(cpuinfo, "cpu MHz", value)) {
        // strtod would follow the C locale; the digits here are plain, so read them so.
        double mhz = 0, scale = 0;
        // A scale of 0 means the point has not been met; afterwards it is the weight of the next
        // digit. "2400.125" builds 2400, then adds 0.1, 0.02 and 0.005, and ClampMHz rounds the
        // sum to 2400. A second point ends the number.
        for (char c : value) {
            if (c == '.' && scale == 0) {
                scale = 0.1;
            } else if (c >= '0' && c <= '9') {
                if (scale == 0) {
                    mhz = mhz * 10 + (c - '0');
                } else {
                    mhz += (c - '0') * scale;
                    scale *= 0.1;
                }
            } else {
                break;
            }
        }
        d.clockMHz = ClampMHz(mhz);
    }
    return d;
}

ProcessorDescription ReadProcessorDescription()
{
    return ParseProcessorDescription(ReadSmallFile("/proc/cpuinfo"),
                                     ReadSmallFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
}

MemoryFigures ParseMemoryFigures(std::string_view meminfo, uint64_t addressSpace, uint64_t addressSpaceUsed)
{
    MemoryFigures m;
    m.totalPhysical = MemInfoBytes(meminfo, "MemTotal");
    std::string_view unused;
    // Presence is tested apart from the value, so a MemAvailable of 0 counts as no free memory and
    // does not fall back to MemFree.
    m.freePhysical = FindValue(meminfo, "MemAvailable", unused) ? MemInfoBytes(meminfo, "MemAvailable")
                                                                : MemInfoBytes(meminfo, "MemFree");
    // Keeps the unsigned subtraction for the load from wrapping.
    if (m.freePhysical > m.totalPhysical)
        m.freePhysical = m.totalPhysical;
    // Skipped for a zero total, which would divide by zero. With 16000 in total and 4000 free the
    // load is 75; fractions are cut off.
    if (m.totalPhysical > 0)
        m.loadPercent = uint32_t((m.totalPhysical - m.freePhysical) * 100.0 / double(m.totalPhysical));
    const uint64_t swapTotal = MemInfoBytes(meminfo, "SwapTotal");
    // Capped like the physical figure, so freePaging cannot exceed totalPaging.
    const uint64_t swapFree = std::min(MemInfoBytes(meminfo, "SwapFree"), swapTotal);
    m.totalPaging = m.totalPhysical + swapTotal;
    m.freePaging = m.freePhysical + swapFree;
    m.totalVirtual = addressSpace;
    // Use at or above the limit gives 0, as the unsigned difference would otherwise wrap to a huge
    // figure.
    m.freeVirtual = addressSpaceUsed < addressSpace ? addressSpace - addressSpaceUsed : 0;
    return m;
}

MemoryFigures ReadMemoryFigures()
{
    // Without a limit a process may take the whole user half of the address space,
    // 128 TiB on x86-64.
    uint64_t addressSpace = uint64_t(1) << 47;
    rlimit limit{};
    // The soft limit counts only when it is tighter than the default above.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < addressSpace)
        addressSpace = limit.rlim_cur;
    // The VmSize line of /proc/self/status has the same "key: N kB" form as /proc/meminfo, so one
    // reader serves both.
    return ParseMemoryFigures(ReadSmallFile("/proc/meminfo"), addressSpace,
                              MemInfoBytes(ReadSmallFile("/proc/self/status"), "VmSize"));
}

} // namespace pf
