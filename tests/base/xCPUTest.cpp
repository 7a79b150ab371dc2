/*
 * Tests the processor and memory report against a scripted machine. FakeSource answers the
 * questions of x::CPU_Info from a FakeMachine that the test fills and keeps, so the expectations
 * can be exact. Making a CPU_Info starts a worker thread that asks for the processor's
 * description, and GetName waits for its answer. The description must therefore be set before
 * Make. The last test asks the real machine instead, whose figures cannot be known in advance.
 */
#include "base/xCPU.h"
#include "base/xMemory.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A processor and system scripted by the test.
struct FakeMachine {
    bool hasCpuId = true;
    std::map<uint32_t, pf::CpuIdRegisters> levels;
    std::atomic<uint64_t> timeStamp{0};
    pf::ProcessorDescription description;
    std::chrono::milliseconds describeDelay{0};
    x::MemoryStatus memory;
    // Counts the questions per leaf, so a test can prove that a leaf was never asked for.
    std::map<uint32_t, int> asked;
    // Atomic because the worker thread changes these while the test thread reads them.
    std::atomic<int> describeCalls{0};        // begun
    std::atomic<int> describing{0};           // under way
    std::atomic<bool> sourceGone{false};
    std::atomic<bool> goneWhileDescribing{false};
};

class FakeSource : public x::CpuInfoSource {
public:
    explicit FakeSource(FakeMachine& m) : m_(m) {}
    ~FakeSource() override
    {
        // Read before the source is marked gone: true here means the worker was still inside
        // DescribeProcessor when its source died.
        m_.goneWhileDescribing = m_.describing.load() > 0;
        m_.sourceGone = true;
    }
    bool HasCpuId() override { return m_.hasCpuId; }
    pf::CpuIdRegisters CpuId(uint32_t leaf) override
    {
        ++m_.asked[leaf];
        auto it = m_.levels.find(leaf);
        // A leaf the test did not script answers with zero registers.
        return it == m_.levels.end() ? pf::CpuIdRegisters{} : it->second;
    }
    uint64_t ReadTimeStamp() override { return m_.timeStamp.load(); }
    pf::ProcessorDescription DescribeProcessor() override
    {
        ++m_.describeCalls;
        ++m_.describing;
        // Sleeping between the two counts keeps describing above 0 for the whole delay.
        std::this_thread::sleep_for(m_.describeDelay);
        --m_.describing;
        return m_.description;
    }
    x::MemoryStatus ReadMemoryStatus() override { return m_.memory; }

private:
    FakeMachine& m_;
};

// The twelve vendor characters as cpuid gives them: EBX, EDX, ECX.
pf::CpuIdRegisters Level0(uint32_t highest, const char (&vendor)[13])
{
    // Packs four characters with the first in the lowest byte: "Genu" gives 0x756E6547.
    auto word = [&](int at) {
        return uint32_t(uint8_t(vendor[at])) | uint32_t(uint8_t(vendor[at + 1])) << 8 |
               uint32_t(uint8_t(vendor[at + 2])) << 16 | uint32_t(uint8_t(vendor[at + 3])) << 24;
    };
    // The fields go EAX, EBX, ECX, EDX, so characters 8 to 11 stand before characters 4 to 7.
    return {highest, word(0), word(8), word(4)};
}

class CPUInfoTest : public ::testing::Test {
protected:
    std::unique_ptr<x::CPU_Info> Make() { return std::make_unique<x::CPU_Info>(std::make_unique<FakeSource>(machine)); }

    test::ManualClock clock{1'000'000};
    FakeMachine machine;
};

TEST_F(CPUInfoTest, ReportOfAFullyDescribedMachine)
{
    machine.levels[0] = Level0(13, "GenuineIntel");
    // Bits 0, 15, 23, 25 and 26 are FPU, CMOVcc, MMX, SSE and SSE2, the order of the report.
    machine.levels[1] = {0, 0, 0, (1u << 0) | (1u << 15) | (1u << 23) | (1u << 25) | (1u << 26)};
    machine.levels[0x80000000u] = {0x80000008u, 0, 0, 0};
    // Bit 22 is MMX+ and bit 31 is 3DNow!; bit 30, 3DNow!+, stays clear and gives the one "no".
    machine.levels[0x80000001u] = {0, 0, 0, (1u << 22) | (1u << 31)};
    machine.description = {u"Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz", 2668};
    machine.memory.memoryLoad = 37;
    machine.memory.totalPhysical = 8ull << 30;                   // above 4 GB: reported in full
    machine.memory.availPhysical = (5ull << 30) + (1ull << 19);  // 5120.5 MB
    machine.memory.totalPageFile = 12ull << 30;
    machine.memory.availPageFile = 3ull << 20;
    machine.memory.totalVirtual = (2ull << 30) - 1;              // rounds up to 2048
    machine.memory.availVirtual = 1ull << 30;

    auto info = Make();
    EXPECT_EQ(info->GetVendor(), u"GenuineIntel");
    EXPECT_EQ(info->GetHighestLevel(), 13);
    test::LogCapture log;
    info->Report();
    // Physical and virtual totals print as whole megabytes, the paging file total and the free
    // amounts with two decimals.
    const std::vector<std::u16string> expected = {
        u"CPU Info:",
        u"    Vendor:              GenuineIntel",
        u"    CPU Name:            Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz",
        u"    Clock Speed:         2668 MHz",
        u"    Feature information:",
        u"        FPU              yes",
        u"        CMOVcc           yes",
        u"        MMX              yes",
        u"        SSE              yes",
        u"        SSE2             yes",
        u"    Extended Feature information:",
        u"        MMX+             yes",
        u"        3DNow!           yes",
        u"        3DNow!+          no",
        u"Memory Info:",
        u"    Memory Load:           37%",
        u"    Physical memory total: 8192 MB",
        u"    Physical memory free:  5120.50 MB",
        u"    Paging file total:     12288.00 MB",
        u"    Paging file free:      3.00 MB",
        u"    Virtual memory total:  2048 MB",
        u"    Virtual memory free:   1024.00 MB",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(CPUInfoTest, HighestExtendedLevelOfExactly0x80000000GivesNoExtendedFeatures)
{
    machine.levels[0] = Level0(1, "AuthenticAMD");
    machine.levels[1] = {0, 0, 0, 1u << 25};
    // The processor names this leaf itself as its highest extended one, so 0x80000001 does not
    // exist for it.
    machine.levels[0x80000000u] = {0x80000000u, 0, 0, 0};
    machine.levels[0x80000001u] = {0, 0, 0, 0xFFFFFFFFu};   // must not be read
    auto info = Make();
    EXPECT_EQ(info->GetFeatures(), 1u << 25);
    EXPECT_EQ(info->GetExtendedFeatures(), 0u);
    EXPECT_EQ(machine.asked.count(0x80000001u), 0u);
    test::LogCapture log;
    info->Report();
    // Guards the indexes below: a shorter report must stop the test here.
    ASSERT_GE(log.Lines().size(), 14u);
    EXPECT_EQ(log.Lines()[11], u"        MMX+             no");
    EXPECT_EQ(log.Lines()[12], u"        3DNow!           no");
    EXPECT_EQ(log.Lines()[13], u"        3DNow!+          no");
}

TEST_F(CPUInfoTest, WithoutIdentificationVendorIsEmptyAndEveryFeatureNo)
{
    machine.hasCpuId = false;
    machine.levels[0] = Level0(1, "GenuineIntel");
    // Leaves are scripted all the same, so a read despite the missing instruction would show as a
    // vendor or a "yes".
    machine.levels[1] = {0, 0, 0, 0xFFFFFFFFu};
    auto info = Make();
    EXPECT_TRUE(machine.asked.empty());
    test::LogCapture log;
    info->Report();
    ASSERT_EQ(log.Lines().size(), 22u);
    EXPECT_EQ(log.Lines()[1], u"    Vendor:              ");
    // Skips index 10, the heading of the extended features; the answers start in column 25, after
    // 8 spaces and a 17-character label.
    for (size_t i : {5, 6, 7, 8, 9, 11, 12, 13})
        EXPECT_EQ(log.Lines()[i].substr(25), u"no") << i;
}

TEST_F(CPUInfoTest, HighestLevelZeroReadsNoFeatureWords)
{
    // Highest leaf 0 rules out leaf 1, whose set bits would otherwise turn up in GetFeatures.
    machine.levels[0] = Level0(0, "CyrixInstead");
    machine.levels[1] = {0, 0, 0, 0xFFFFFFFFu};
    auto info = Make();
    EXPECT_EQ(info->GetVendor(), u"CyrixInstead");
    EXPECT_EQ(info->GetFeatures(), 0u);
    EXPECT_EQ(machine.asked.count(1), 0u);
}

TEST_F(CPUInfoTest, NameWaitsForTheSlowWorker)
{
    machine.description = {u"Slow Answer", 1000};
    machine.describeDelay = 50ms;
    auto info = Make();
    EXPECT_EQ(info->GetName(), u"Slow Answer");
    EXPECT_EQ(info->GetClockSpeed(), 1000);
}

TEST_F(CPUInfoTest, WithoutASystemClockSpeedTheSpeedIsMeasured)
{
    // Speed is cycles over seconds over a million: 3,000,000,000 / 2.0 gives 1500 MHz, 1,000,000 /
    // 0.5 gives 2.
    struct Case { double seconds; uint64_t cycles; int32_t mhz; } cases[] = {
        {2.0, 3'000'000'000ull, 1500},
        {1.0, 1'234'500'000ull, 1235},   // halves round away from zero
        {1.0, 1'234'499'999ull, 1234},
        {0.5, 1'000'000ull, 2},
        {0.0, 5'000'000ull, 0},          // no time has passed: nothing to measure over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycles);
        clock.Set(1000);
        // A start other than 0 proves that the first reading is subtracted; it is taken in Make,
        // before clock and counter move on.
        machine.timeStamp = 77;
        machine.description = {u"", 0};
        auto info = Make();
        clock.AdvanceSeconds(c.seconds);
        machine.timeStamp = 77 + c.cycles;
        EXPECT_EQ(info->GetClockSpeed(), c.mhz);
        EXPECT_EQ(info->GetName(), u"");
    }
}

TEST_F(CPUInfoTest, DestroyingBeforeAnyQuestionEndsTheWorker)
{
    // The record dies while its worker is still inside the system's slow answer: it
    // waits for the worker before its source goes, so nothing runs on a dead object.
    machine.describeDelay = 100ms;
    auto info = Make();
    // Bounds the wait, so a worker that never gets to its question fails the test below.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (machine.describeCalls.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(machine.describeCalls.load(), 1);
    // Must block until DescribeProcessor returns; otherwise the source would die with describing
    // at 1 and set goneWhileDescribing.
    info.reset();
    EXPECT_TRUE(machine.sourceGone);
    EXPECT_FALSE(machine.goneWhileDescribing);
    EXPECT_EQ(machine.describing.load(), 0);
}

TEST(MemoryStatus, TotalsAreMegabytesRoundedUpAndZeroPrintsNoDigits)
{
    // One byte over a full megabyte starts another: 1048577 gives 2, and 64 GB + 5 bytes gives
    // 65536 + 1.
    struct Case { uint64_t bytes; uint64_t mb; } cases[] = {
        {0, 0}, {1, 1}, {1048576, 1}, {1048577, 2}, {4ull << 30, 4096}, {(64ull << 30) + 5, 65537},
    };
    for (const Case& c : cases) {
        x::MemoryStatus s;
        s.totalPhysical = c.bytes;
        EXPECT_EQ(s.GetTotalPhysicalMB(), c.mb) << c.bytes;
    }

    x::MemoryStatus empty;
    test::LogCapture log;
    empty.Report();
    ASSERT_EQ(log.Lines().size(), 8u);
    EXPECT_EQ(log.Lines()[1], u"    Memory Load:           0%");
    // A zero total leaves the spaces around an empty number, while the free amounts still print
    // 0.00.
    EXPECT_EQ(log.Lines()[2], u"    Physical memory total:  MB");
    EXPECT_EQ(log.Lines()[3], u"    Physical memory free:  0.00 MB");
    EXPECT_EQ(log.Lines()[6], u"    Virtual memory total:   MB");
}

TEST(CPUInfoOfThisMachine, ReportsTwentyTwoLines)
{
    x::CPU_Info& info = x::CPU_Info::Instance();
    EXPECT_EQ(&info, &x::CPU_Info::Instance());
    test::LogCapture log;
    info.Report();
    ASSERT_EQ(log.Lines().size(), 22u);
    EXPECT_EQ(log.Lines()[0], u"CPU Info:");
    EXPECT_EQ(log.Lines()[14], u"Memory Info:");
    x::MemoryStatus status;
    info.GetMemoryStatus(status);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availPhysical, status.totalPhysical);
#if defined(__x86_64__)
    EXPECT_TRUE(info.HasCpuId());
    EXPECT_EQ(info.GetVendor().size(), 12u);
    EXPECT_NE(info.GetFeatures() & x::CPU_Info::kSSE, 0u);   // every x86-64 has SSE and SSE2
    EXPECT_NE(info.GetFeatures() & x::CPU_Info::kSSE2, 0u);
#endif
}

} // namespace
