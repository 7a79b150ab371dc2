#pragma once
#include "base/xMemory.h"
#include "base/xThread.h"
#include "base/xThreadLock.h"
#include "platform/os/pfSystemInfo.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace x {

// Where the processor description comes from: the processor itself and the system.
// The machine's own source serves the program; tests hand in a scripted one.
class CpuInfoSource {
public:
    virtual ~CpuInfoSource() = default;
    virtual bool HasCpuId() = 0;
    virtual pf::CpuIdRegisters CpuId(uint32_t leaf) = 0;
    virtual uint64_t ReadTimeStamp() = 0;
    // The system's name and clock (MHz, 0 = none) of the processor; asked once, on
    // the worker thread, since the system may be slow to answer.
    virtual pf::ProcessorDescription DescribeProcessor() = 0;
    virtual MemoryStatus ReadMemoryStatus() = 0;
};

std::unique_ptr<CpuInfoSource> MakeSystemCpuInfoSource();

// The process-wide record of the processor: vendor, feature words, name and clock speed.
// Its report goes to the log at start, and its feature words choose the processor-
// specific math.
class CPU_Info {
public:
    // Feature bits of the standard word (cpuid level 1, EDX).
    static constexpr uint32_t kFPU = 1u << 0, kCMOV = 1u << 15, kMMX = 1u << 23, kSSE = 1u << 25,
                              kSSE2 = 1u << 26;
    // Feature bits of the extended word (cpuid level 0x80000001, EDX).
    static constexpr uint32_t kMMXExt = 1u << 22, k3DNowExt = 1u << 30, k3DNow = 1u << 31;

    // Reads the identification, notes the clock and the cycle counter, and starts the
    // worker that asks the system for the name and the clock speed.
    explicit CPU_Info(std::unique_ptr<CpuInfoSource> source);
    virtual ~CPU_Info();
    CPU_Info(const CPU_Info&) = delete;
    CPU_Info& operator=(const CPU_Info&) = delete;

    // Made on first use from the machine's own source, destroyed at exit.
    static CPU_Info& Instance();

    bool HasCpuId() const { return hasCpuId_; }
    const std::u16string& GetVendor() const { return vendor_; }
    int32_t GetHighestLevel() const { return highestLevel_; }
    uint32_t GetFeatures() const { return features_; }
    uint32_t GetExtendedFeatures() const { return extendedFeatures_; }

    // Both wait for the worker first. Without a clock speed from the system the speed
    // is measured: cycles counted since construction over the seconds passed.
    std::u16string GetName();
    int32_t GetClockSpeed();

    void GetMemoryStatus(MemoryStatus& status);

    // The "CPU Info:" block, then the "Memory Info:" block, one x::LogOutput call a line.
    void Report();

private:
    static void QueryWorker(Thread& thread, void* self);
    void WaitForWorker();

    std::unique_ptr<CpuInfoSource> source_;
    bool hasCpuId_ = false;
    std::u16string vendor_;
    int32_t highestLevel_ = 0;
    uint32_t features_ = 0;
    uint32_t extendedFeatures_ = 0;
    int64_t startTicks_ = 0;
    uint64_t startCycles_ = 0;
    Thread worker_;
    std::mutex workerWait_;        // one caller at a time joins the worker
    int32_t clockSpeed_ = 0;       // from the system; 0 = none
    std::u16string name_;
    CriticalSection section_;      // guards clockSpeed_ and name_
};

} // namespace x
