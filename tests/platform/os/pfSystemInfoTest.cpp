/*
 * Checks the parsers for processor and memory figures on fixed texts in the form Linux gives under
 * /proc, then asks the running machine. The parsers take their input as arguments, so broken,
 * missing and overflowing figures can be tried without such a machine; the last test can just
 * check bounds.
 */
#include "platform/os/pfSystemInfo.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kCpuInfo =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "model name\t: Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz\n"
    "cpu MHz\t\t: 1199.5\n"
    "\n"
    "processor\t: 1\n"
    "model name\t: Another One\n"
    "cpu MHz\t\t: 3300.000\n";

TEST(ProcessorDescription, NameOfTheFirstProcessorAndTheHighestClock)
{
    // A readable maximum in kHz wins: 3300000 gives 3300 MHz. Otherwise the first processor's
    // current clock counts, 1199.5 rounded to 1200, and not the 3300 of the second.
    struct Case { const char* cpuinfo; const char* maxKHz; const char16_t* name; int32_t mhz; } cases[] = {
        {kCpuInfo, "3300000\n", u"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", 3300},
        {kCpuInfo, "", u"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", 1200},   // no cpufreq: current, rounded
        {kCpuInfo, "garbage", u"Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz", 1200},
        {"", "", u"", 0},
        {"model name:\n", "99999999999999999999999", u"", 0},                   // overflow is no clock
        {"cpu MHz : fast\n", "", u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpuinfo);
        const pf::ProcessorDescription d = pf::ParseProcessorDescription(c.cpuinfo, c.maxKHz);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.clockMHz, c.mhz);
    }
}

TEST(MemoryFigures, MeminfoInBytesWithLoadAndCommitSpace)
{
    const char* meminfo =
        "MemTotal:       16384000 kB\n"
        "MemFree:         1000000 kB\n"
        "MemAvailable:    4096000 kB\n"
        "SwapTotal:       2048000 kB\n"
        "SwapFree:        1024000 kB\n";
    const pf::MemoryFigures m = pf::ParseMemoryFigures(meminfo, uint64_t(1) << 47, uint64_t(1) << 30);
    EXPECT_EQ(m.totalPhysical, 16384000ull * 1024);
    // MemAvailable is preferred to MemFree, as it also counts memory the system can reclaim.
    EXPECT_EQ(m.freePhysical, 4096000ull * 1024);
    // In use are 16384000 - 4096000 = 12288000 kB, which is 75 percent of the total.
    EXPECT_EQ(m.loadPercent, 75u);
    // Paging space is physical memory plus swap, for the total and for the free part alike.
    EXPECT_EQ(m.totalPaging, (16384000ull + 2048000) * 1024);
    EXPECT_EQ(m.freePaging, (4096000ull + 1024000) * 1024);
    EXPECT_EQ(m.totalVirtual, uint64_t(1) << 47);
    EXPECT_EQ(m.freeVirtual, (uint64_t(1) << 47) - (uint64_t(1) << 30));
}

TEST(MemoryFigures, MissingOrBrokenFiguresGiveZeroNeverMore)
{
    // An old kernel without MemAvailable: free memory is MemFree.
    pf::MemoryFigures m = pf::ParseMemoryFigures("MemTotal: 1000 kB\nMemFree: 250 kB\n", 100, 200);
    EXPECT_EQ(m.freePhysical, 250u * 1024);
    EXPECT_EQ(m.loadPercent, 75u);
    EXPECT_EQ(m.freeVirtual, 0u);            // more in use than the limit: none free

    // Both free figures exceed their totals and are capped: 100 kB of memory and 101 kB with swap,
    // so the load is 0 and does not wrap below it.
    m = pf::ParseMemoryFigures("MemTotal: 100 kB\nMemAvailable: 900 kB\nSwapTotal: 1 kB\nSwapFree: 5 kB\n", 0, 0);
    EXPECT_EQ(m.freePhysical, m.totalPhysical);
    EXPECT_EQ(m.freePaging, m.totalPaging);
    EXPECT_EQ(m.loadPercent, 0u);

    // The number is too large for 64 bits and counts as missing.
    m = pf::ParseMemoryFigures("MemTotal: 99999999999999999999 kB\n", 0, 0);
    EXPECT_EQ(m.totalPhysical, 0u);
    EXPECT_EQ(m.loadPercent, 0u);            // no division by a zero total
}

TEST(SystemInfo, ThisMachineAnswers)
{
    const pf::MemoryFigures m = pf::ReadMemoryFigures();
    EXPECT_GT(m.totalPhysical, 0u);
    EXPECT_GT(m.totalVirtual, 0u);
    EXPECT_LE(m.loadPercent, 100u);
#if defined(__x86_64__)
    EXPECT_TRUE(pf::HasCpuId());
    // Leaf 0 gives the highest basic leaf in eax.
    EXPECT_GE(pf::CpuId(0).eax, 1u);
    const uint64_t a = pf::ReadTimeStampCounter();
    EXPECT_GT(pf::ReadTimeStampCounter(), a);
#endif
}

} // namespace
