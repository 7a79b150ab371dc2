/*
 * Exercises the system requirements check with made-up tests, so that no result depends on the
 * computer it runs on. FixedMemory feeds a chosen byte count into the real memory rule, and
 * Failing adds a fixed line. A checker runs its tests over one report; failures there make it
 * throw an x::Exception that lists them in order, and an empty report makes it return true.
 */
#include "base/xException.h"
#include "engine/frame/zoSystemRequirements.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using frametest::Narrow;

class FixedMemory : public zo::SystemMemoryTest {
public:
    FixedMemory(uint32_t required, uint64_t installed) : SystemMemoryTest(required), installed_(installed) {}

protected:
    uint64_t GetInstalledBytes() override { return installed_; }

private:
    uint64_t installed_;
};

class Failing : public zo::SystemTest {
public:
    explicit Failing(std::u16string text) : text_(std::move(text)) {}
    void Test(zo::SystemRequirementsReport& report) override { report.AddFailure(text_); }

private:
    std::u16string text_;
};

constexpr uint64_t kMB = 1 << 20;

// 80 percent of 256 MB is 204.8, and the cases put the limit at a whole 204: 203 MB and one byte
// counts as 204 and passes, an exact 203 MB fails.
TEST(SystemMemoryTest, EightyPercentOfTheRequirementRoundedUpPasses)
{
    struct Case {
        uint64_t installed;
        bool passes;
    } cases[] = {
        {220 * kMB, true}, {200 * kMB, false}, {204 * kMB, true},
        {203 * kMB + 1, true},   // rounded up to 204
        {203 * kMB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        zo::SystemRequirementsReport report;
        FixedMemory(256, c.installed).Test(report);
        EXPECT_EQ(report.IsPassed(), c.passes);
        if (!c.passes) {
            // The message names the full 256 MB, not the 204 that would pass.
            EXPECT_EQ(report.GetFailures(), (std::vector<std::u16string>{u"256 MB RAM required"}));
        }
    }
}

TEST(SystemRequirementsChecker, FailuresInTheOrderAddedRaiseOneInformationError)
{
    zo::SystemRequirementsChecker checker;
    checker.AddTest(new FixedMemory(256, 200 * kMB));
    checker.AddTest(nullptr);   // skipped
    checker.AddTest(new Failing(u"Videocard line"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        try {
            checker.Check();
            FAIL() << "passed";
        } catch (const x::Exception& e) {
            EXPECT_EQ(e.GetCode(), 1);
            // Each check starts from an empty report: the lines come once.
            EXPECT_EQ(Narrow(e.GetText()),
                      "Your computer doesn't meet minimum system requirements: \n256 MB RAM required\nVideocard line\n");
        }
    }
    zo::SystemRequirementsChecker passing;
    passing.AddTest(new FixedMemory(256, 220 * kMB));
    EXPECT_TRUE(passing.Check());
    EXPECT_TRUE(passing.GetReport()->IsPassed());
}

} // namespace
