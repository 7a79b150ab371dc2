/*
 * Runs the added tests over one report, then throws a single error that lists the failures
 * together.
 */
#include "engine/frame/zoSystemRequirements.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "platform/os/pfSystemInfo.h"

namespace zo {

uint64_t SystemMemoryTest::GetInstalledBytes() { return pf::ReadMemoryFigures().totalPhysical; }

void SystemMemoryTest::Test(SystemRequirementsReport& report)
{
    constexpr uint64_t kMegabyte = 1u << 20;
    // Rounds up: 511 MB and one byte count as 512.
    const uint64_t installed = (GetInstalledBytes() + kMegabyte - 1) / kMegabyte;
    // A machine a little short of the figure on the box still runs the game well.
    const uint32_t threshold = static_cast<uint32_t>(static_cast<float>(required_) * 0.8f);
    // For a requirement of 512 the threshold is 409.6 cut to 409, so 409 MB passes and 408 fails.
    // The message still names the full 512.
    if (installed >= threshold)
        return;
    report.AddFailure(x::UIntToString(required_) + u" MB RAM required");
}

void SystemRequirementsReport::Raise()
{
    std::u16string text = u"Your computer doesn't meet minimum system requirements: \n";
    for (const std::u16string& line : failures_)
        text += line + u"\n";
    throw x::Exception(text, 1, true);
}

bool SystemRequirementsChecker::Check()
{
    // A new report per check keeps earlier failures out; GetReport still returns it after the
    // throw.
    report_ = new SystemRequirementsReport;
    for (const x::H<SystemTest>& test : tests_)
        if (test)
            test->Test(*report_);
    if (report_->IsPassed())
        return true;
    report_->Raise();
    return false;   // Raise does not return
}

} // namespace zo
