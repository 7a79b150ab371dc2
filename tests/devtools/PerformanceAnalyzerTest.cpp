// The frame profiler on a clock the test moves: sections, their half-second averages and
// the report's lines.
#include "devtools/zoPerformanceAnalyzerImpl.h"
#include "engine/frame/zoFrameTime.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::u16string>;

// Microseconds: one tick a microsecond.
constexpr int64_t kMs = 1000;

class ProfilerTest : public ::testing::Test {
protected:
    void TearDown() override { zo::FrameTime = 0; }

    // A section of `ms` milliseconds of its own, with `inner` run inside it after them.
    void Section(const char16_t* name, int64_t ms, const std::function<void()>& inner = {})
    {
        profiler.BeginSection(name);
        clock.Advance(ms * kMs);
        if (inner)
            inner();
        profiler.EndSection();
    }
    // One frame of `frameMs` on the profiler's clock and `dt` seconds for the program.
    void Frame(float dt, int64_t frameMs, const std::function<void()>& body)
    {
        zo::FrameTime = dt;
        profiler.BeginFrame();
        const int64_t start = clock.ReadTicks();
        body();
        clock.Set(start + frameMs * kMs);
        profiler.EndFrame();
    }
    const zo::PerformanceAnalyzerImpl::Node& Child(const zo::PerformanceAnalyzerImpl::Node& node,
                                                   const std::u16string& name)
    {
        return *node.children.at(name);
    }

    test::ManualClock clock;
    zo::PerformanceAnalyzerImpl profiler;
};

TEST_F(ProfilerTest, FirstReportShowsFullCoverageAndNoShares)
{
    test::RecordingDebugPanel panel;
    profiler.BeginFrame();
    Section(u"Prepare", 3);
    profiler.Report();
    EXPECT_EQ(panel.texts, (Lines{u"PerfCoverage = 100.00%", u"Prepare: 0.000ms (0.00%)"}));
}

// Two frames of 20 ms: "Update" 10 ms opened twice, "Render" 5 ms holding "Pipeline"
// 2 ms; the same name under another parent is its own node. Names sort by UTF-16 units,
// so "Render" comes before "Update" and "Z" before "a".
TEST_F(ProfilerTest, NestedSectionsReportAveragesAndSharesOfOneTotal)
{
    for (int frame = 0; frame < 2; ++frame)
        Frame(0.02f, 20, [&] {
            Section(u"Update", 3, [&] { Section(u"Pipeline", 1); });
            Section(u"Update", 6);
            Section(u"Render", 3, [&] {
                Section(u"Pipeline", 2);
                Section(u"a", 0);
                Section(u"Z", 0);
            });
        });
    EXPECT_EQ(profiler.ReportLines(), (Lines{
                                          u"PerfCoverage = 75.00%",
                                          u"Render: 5.000ms (33.33%)",
                                          u"  Pipeline: 2.000ms (13.33%)",
                                          u"  Z: 0.000ms (0.00%)",
                                          u"  a: 0.000ms (0.00%)",
                                          u"Update: 10.000ms (66.67%)",
                                          u"  Pipeline: 1.000ms (6.67%)",
                                      }));
}

TEST_F(ProfilerTest, AFrameLongerThanTheWindowKeepsOneSample)
{
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.6f, 600, [&] { Section(u"Update", 100 * (frame + 1)); });
    const auto& update = Child(profiler.GetRoot(), u"Update");
    EXPECT_EQ(update.sampleCount, 1);
    EXPECT_EQ(update.samples.size(), 1u);
    EXPECT_EQ(profiler.GetRoot().sampleCount, 1);
    EXPECT_NEAR(update.GetAverage(), 0.3f, 1e-6f);
}

// A section no longer opened adds samples of 0: half a second later its average is 0.
TEST_F(ProfilerTest, ASectionNoLongerOpenedDecaysToZero)
{
    Frame(0.125f, 125, [&] { Section(u"Load", 50); });
    EXPECT_NEAR(Child(profiler.GetRoot(), u"Load").GetAverage(), 0.05f, 1e-6f);
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.125f, 125, [] {});
    EXPECT_NEAR(Child(profiler.GetRoot(), u"Load").GetAverage(), 0.0125f, 1e-6f);
    Frame(0.125f, 125, [] {});
    EXPECT_EQ(Child(profiler.GetRoot(), u"Load").GetAverage(), 0.0f);
    EXPECT_EQ(profiler.ReportLines().back(), u"Load: 0.000ms (0.00%)");
}

// Closing with only the root open is ignored: the root stays, and later sections are
// still its children. A section left open is closed by the end of the frame.
TEST_F(ProfilerTest, UnbalancedClosesLeaveTheRootAndTheFrameClosesWhatIsOpen)
{
    Frame(0.02f, 20, [&] {
        profiler.EndSection();
        profiler.EndSection();
        Section(u"Update", 5);
        profiler.EndSection();
        profiler.BeginSection(u"Present");
        clock.Advance(3 * kMs);
    });
    const auto& root = profiler.GetRoot();
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_NEAR(Child(root, u"Update").current, 0.005f, 1e-6f);
    EXPECT_NEAR(Child(root, u"Present").current, 0.020f - 0.005f, 1e-6f);
    EXPECT_TRUE(Child(root, u"Present").children.empty());
    Frame(0.02f, 20, [&] { Section(u"Update", 5); });
    EXPECT_TRUE(Child(root, u"Update").children.empty());
}

// Sections that took no time make a zero total after a real frame: no division by it.
TEST_F(ProfilerTest, AZeroTotalReportsNoShares)
{
    test::RecordingDebugPanel panel;
    Frame(0.02f, 20, [&] { Section(u"Update", 0); });
    profiler.Report();
    EXPECT_EQ(panel.texts, (Lines{u"PerfCoverage = 0.00%", u"Update: 0.000ms (0.00%)"}));
}

} // namespace
