// The frame profiler on a clock the test moves: sections, their half-second averages and
// the report's lines.
#include "devtools/zoPerformanceAnalyzerImpl.h"
#include "base/xFormat.h"
#include "engine/frame/zoFrameTime.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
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

// A frame whose program time stands still gives every section an average of 0 / 0: the
// report prints it as the formatter prints not-a-number, and the panel gets the same lines.
TEST_F(ProfilerTest, APausedFrameReportsNotANumber)
{
    test::RecordingDebugPanel panel;
    Frame(0.0f, 20, [&] { Section(u"Update", 5, [&] { Section(u"Pipeline", 1); }); });
    const Lines expected{u"PerfCoverage = -nan%", u"Update: -nanms (-nan%)", u"  Pipeline: -nanms (-nan%)"};
    EXPECT_EQ(profiler.ReportLines(), expected);
    profiler.Report();
    EXPECT_EQ(panel.texts, expected);
}

// Long sections keep every digit, rounded at the last place shown, and each level of
// nesting indents two blanks more.
TEST_F(ProfilerTest, LongDeepSectionsKeepEveryDigitAndIndent)
{
    test::RecordingDebugPanel panel;
    Frame(0.25f, 2'000'000, [&] {
        Section(u"Load", 1'234'567, [&] {
            Section(u"Parse", 1, [&] {
                clock.Advance(1);
                Section(u"Read", 0, [&] { clock.Advance(1); });
            });
        });
        Section(u"Idle", 7);
    });
    const Lines expected{u"PerfCoverage = 61.73%", u"Idle: 7.000ms (0.00%)", u"Load: 1234567.993ms (100.00%)",
                         u"  Parse: 1.002ms (0.00%)", u"    Read: 0.001ms (0.00%)"};
    EXPECT_EQ(profiler.ReportLines(), expected);
    profiler.Report();
    EXPECT_EQ(panel.texts, expected);
}

// The report's numbers print as the formatter prints them: ties at the last place shown,
// values just beside them, signed zeros, tiny and huge magnitudes, and a sweep over the
// whole range of doubles.
TEST(ProfilerNumbers, PrintAsTheFormatterPrintsThem)
{
    std::vector<double> values{0.0,     -0.0,    0.0625,  0.125,   0.375,   2.5,     0.0005,   0.0015,
                               0.9995,  9.9995,  99.995,  0.005,   1e-3,    4.9e-4,  1234567.0166, 0x1p40,
                               0x1p40 - 1,       0x1p52,  1e20,    -12.3456, 5e-324,  2.2e-308, 0x1p-12,
                               std::numeric_limits<double>::max(),  std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN()};
    for (double v : {0.0625, 0.125, 1.005, 2.675})
        for (double step : {-1.0, 1.0})
            values.push_back(std::nextafter(v, v + step));
    std::mt19937_64 random(83);
    for (int i = 0; i < 1000; ++i) {
        values.push_back(std::bit_cast<double>(random()));
        // Magnitudes a report meets, below 2^40, and the steps a float makes of them.
        const double midRange = std::ldexp(double(random() >> 11), -53 + int(random() % 64) - 24);
        values.push_back(midRange);
        values.push_back(double(float(midRange)));
    }
    for (double v : values) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << v);
        std::u16string twoPlaces = u"=", threePlaces;
        zo::AppendFixedNumber(twoPlaces, v, 2);
        zo::AppendFixedNumber(threePlaces, v, 3);
        EXPECT_EQ(twoPlaces, x::FormatString(u"=%.2f", v));
        EXPECT_EQ(threePlaces, x::FormatString(u"%.3lf", v));
    }
}

} // namespace
