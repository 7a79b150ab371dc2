#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

class SystemRequirementsReport;

// One requirement of the computer: a failed test adds its line to the report.
class SystemTest : public x::RefCount {
public:
    virtual void Test(SystemRequirementsReport& report) = 0;
};

// Installed memory, rounded up to whole megabytes, of at least 80 % of the requirement.
class SystemMemoryTest : public SystemTest {
public:
    explicit SystemMemoryTest(uint32_t requiredMegabytes) : required_(requiredMegabytes) {}
    void Test(SystemRequirementsReport& report) override;

protected:
    virtual uint64_t GetInstalledBytes();

private:
    uint32_t required_;
};

// The failure lines of one check, in the order they were added.
class SystemRequirementsReport : public x::RefCount {
public:
    virtual void AddFailure(const std::u16string& text) { failures_.push_back(text); }
    virtual bool IsPassed() const { return failures_.empty(); }
    // Raises x::Exception with code 1 and every line: the run ends with an information box.
    [[noreturn]] virtual void Raise();
    const std::vector<std::u16string>& GetFailures() const { return failures_; }

private:
    std::vector<std::u16string> failures_;
};

// Runs its tests in the order added; a failure ends in the report's error.
class SystemRequirementsChecker : public x::RefCount {
public:
    virtual bool Check();
    void AddTest(const x::H<SystemTest>& test) { tests_.push_back(test); }
    const x::H<SystemRequirementsReport>& GetReport() const { return report_; }

private:
    std::vector<x::H<SystemTest>> tests_;
    x::H<SystemRequirementsReport> report_;
};

} // namespace zo
