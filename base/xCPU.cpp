/*
 * Gathers a description of the processor in two halves. The constructor reads vendor and feature
 * words on the calling thread, then starts a worker that asks the source for the name and clock.
 * The getters for those two join the worker first and read its results under section_. When the
 * system gives no speed, it is worked out from the ticks and cycles noted at construction.
 */
#include "base/xCPU.h"

#include "base/xClock.h"
#include "base/xLogOutput.h"
#include "base/xStr.h"

#include <cmath>
#include <limits>

namespace x {

namespace {

class SystemCpuInfoSource : public CpuInfoSource {
public:
    bool HasCpuId() override { return pf::HasCpuId(); }
    pf::CpuIdRegisters CpuId(uint32_t leaf) override { return pf::CpuId(leaf); }
    uint64_t ReadTimeStamp() override { return pf::ReadTimeStampCounter(); }
    pf::ProcessorDescription DescribeProcessor() override { return pf::ReadProcessorDescription(); }
    MemoryStatus ReadMemoryStatus() override
    {
        const pf::MemoryFigures m = pf::ReadMemoryFigures();
        MemoryStatus s;
        s.memoryLoad = m.loadPercent;
        s.totalPhysical = m.totalPhysical;
        s.availPhysical = m.freePhysical;
        s.totalPageFile = m.totalPaging;
        s.availPageFile = m.freePaging;
        s.totalVirtual = m.totalVirtual;
        s.availVirtual = m.freeVirtual;
        return s;
    }
};

// Appends the four characters packed in a register, lowest byte first: 0x64636261 gives "abcd".
void AppendRegister(std::u16string& text, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        text += char16_t((value >> (8 * i)) & 0xFF);
}

std::u16string YesNo(uint32_t word, uint32_t bit)
{
    return (word & bit) ? u"yes" : u"no";
}

} // namespace

std::unique_ptr<CpuInfoSource> MakeSystemCpuInfoSource()
{
    return std::make_unique<SystemCpuInfoSource>();
}

CPU_Info::CPU_Info(std::unique_ptr<CpuInfoSource> source)
    : source_(std::move(source))
{
    hasCpuId_ = source_->HasCpuId();
    if (hasCpuId_) {
        const pf::CpuIdRegisters level0 = source_->CpuId(0);
        highestLevel_ = static_cast<int32_t>(level0.eax);
        // The processor spreads the vendor text over EBX, EDX, ECX in this order; any other order
        // scrambles it.
        AppendRegister(vendor_, level0.ebx);
        AppendRegister(vendor_, level0.edx);
        AppendRegister(vendor_, level0.ecx);
        const size_t end = vendor_.find(u'\0');
        if (end != std::u16string::npos)
            vendor_.resize(end);
        if (highestLevel_ >= 1) {
            features_ = source_->CpuId(1).edx;
            // Leaf 0x80000000 answers with the highest extended leaf, so 0x80000001 is asked only
            // when that answer lies above the base.
            if (source_->CpuId(0x80000000u).eax > 0x80000000u)
                extendedFeatures_ = source_->CpuId(0x80000001u).edx;
        }
    }
    // Ticks and cycles are read back to back so that both later differences span the same time.
    startTicks_ = GetTicks();
    startCycles_ = source_->ReadTimeStamp();
    // Started from the body, not the initializer list: name_ and section_, which the worker uses,
    // are declared after worker_ and exist only by now.
    worker_.Start(Thread::Normal, &CPU_Info::QueryWorker, this, false);
}

CPU_Info::~CPU_Info()
{
    // Members die in reverse order, section_ and name_ before worker_, so the worker has to be
    // dealt with here, while they still exist.
    worker_.Stop();
}

CPU_Info& CPU_Info::Instance()
{
    static CPU_Info instance(MakeSystemCpuInfoSource());
    return instance;
}

void CPU_Info::QueryWorker(Thread&, void* self)
{
    CPU_Info& info = *static_cast<CPU_Info*>(self);
    // Asked before taking the lock, which then covers just the two assignments.
    const pf::ProcessorDescription d = info.source_->DescribeProcessor();
    CriticalSectionLock lock(info.section_);
    info.clockSpeed_ = d.clockMHz;
    info.name_ = d.name;
}

void CPU_Info::WaitForWorker()
{
    std::lock_guard<std::mutex> lock(workerWait_);
    worker_.Join();
}

std::u16string CPU_Info::GetName()
{
    WaitForWorker();
    CriticalSectionLock lock(section_);
    return name_;
}

int32_t CPU_Info::GetClockSpeed()
{
    WaitForWorker();
    {
        CriticalSectionLock lock(section_);
        if (clockSpeed_ != 0)
            return clockSpeed_;
    }
    // A question asked at once after construction, or a clock that stands still, has no
    // time to measure over: no speed rather than a division by zero.
    const double seconds = GetSeconds(startTicks_, GetTicks());
    // Unsigned subtraction stays right across a wrap of the counter. With 3,000,000,000 cycles in
    // 2 seconds the speed is 1500 MHz.
    const double cycles = double(source_->ReadTimeStamp() - startCycles_);
    const double mhz = cycles / (seconds * 1000000.0);
    // The negated test also catches a NaN time, and the upper bound keeps the rounded value within
    // int32_t.
    if (!(seconds > 0) || !std::isfinite(mhz) || mhz > double(std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(std::lround(mhz));
}

void CPU_Info::GetMemoryStatus(MemoryStatus& status)
{
    status = source_->ReadMemoryStatus();
}

// GetName blocks until the worker is done, so the vendor line can reach the log well before the
// rest.
void CPU_Info::Report()
{
    LogOutput(u"CPU Info:");
    LogOutput(u"    Vendor:              " + vendor_);
    LogOutput(u"    CPU Name:            " + GetName());
    LogOutput(u"    Clock Speed:         " + UIntToString(static_cast<uint32_t>(GetClockSpeed())) + u" MHz");
    LogOutput(u"    Feature information:");
    LogOutput(u"        FPU              " + YesNo(features_, kFPU));
    LogOutput(u"        CMOVcc           " + YesNo(features_, kCMOV));
    LogOutput(u"        MMX              " + YesNo(features_, kMMX));
    LogOutput(u"        SSE              " + YesNo(features_, kSSE));
    LogOutput(u"        SSE2             " + YesNo(features_, kSSE2));
    LogOutput(u"    Extended Feature information:");
    LogOutput(u"        MMX+             " + YesNo(extendedFeatures_, kMMXExt));
    LogOutput(u"        3DNow!           " + YesNo(extendedFeatures_, k3DNow));
    LogOutput(u"        3DNow!+          " + YesNo(extendedFeatures_, k3DNowExt));
    MemoryStatus status;
    GetMemoryStatus(status);
    status.Report();
}

} // namespace x
