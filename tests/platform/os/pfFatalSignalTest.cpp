#include "platform/os/pfFatalSignal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace {

// A report stuck as one is on an allocator's lock that the failed thread held.
void ReportThatNeverFinishes(const pf::FaultContext&)
{
    for (;;)
        pause();
}

TEST(FatalSignal, AReportThatNeverFinishesStillEndsTheProcessAsTheFaultWould)
{
    EXPECT_EXIT(
        {
            pf::SetFatalReportSeconds(1);
            pf::SetFatalSignalHandler(&ReportThatNeverFinishes);
            raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "The crash report did not finish in time");
}

} // namespace
