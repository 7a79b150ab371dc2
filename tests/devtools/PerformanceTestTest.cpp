// The performance tests' tuning, measuring and report, on the recording device with the
// frame numbers and frame times the test gives.
#include "devtools/zoAbstractPerformanceTest.h"
#include "engine/frame/zoFrameTime.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A workload that only counts how often it was drawn.
class CountingPerformanceTest : public zo::AbstractPerformanceTest {
public:
    float GetResult() const override { return 0; }
    void Draw(zo::BaseTexture*, const x::Color4_<float>&, int32_t count) override { draws.push_back(count); }
    std::vector<int32_t> draws;
};

class PerformanceTestTest : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
    }
    void TearDown() override
    {
        zo::FrameTime = 0;
        DeviceFixture::TearDown();
    }
    // One frame `framesAfterStart` frames after the start, `dt` seconds long.
    int32_t Step(CountingPerformanceTest& t, uint32_t framesAfterStart, float dt, float phase)
    {
        program->frameCount = uint32_t(t.startFrame) + framesAfterStart;
        zo::FrameTime = dt;
        return t.Step(nullptr, {1, 1, 1, 1}, phase);
    }
};

// The first frame after the start of every four tunes the repeat count towards 25 frames
// a second: ratio (1 / 25) / dt, held to [0.25, 4], rounded to even, never below 1.
TEST_F(PerformanceTestTest, WarmUpTunesTheRepeatCount)
{
    struct Case {
        int32_t repeats;
        uint32_t frame;
        float dt;
        int32_t expected;
    } cases[] = {
        {8, 1, 0.04f, 8},      // on target
        {8, 1, 0.02f, 16},     // twice too fast
        {8, 1, 0.001f, 32},    // 40 times too fast: at most 4 times more
        {8, 1, 1.0f, 2},       // far too slow: at most 4 times fewer
        {2, 1, 1.0f, 1},       // 0.5 rounds to 0, which becomes 1
        {5, 1, 0.08f, 2},      // 2.5 rounds to even
        {7, 1, 0.08f, 4},      // 3.5 rounds to even
        {8, 1, 0.0001f, 8},    // too short a frame to learn from
        {8, 2, 0.01f, 8},      // not a tuning frame
        {8, 5, 0.01f, 32},     // the next tuning frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.repeats << " repeats, frame " << c.frame << ", dt " << c.dt);
        CountingPerformanceTest t;
        program->frameCount = 40;
        t.Start();
        EXPECT_EQ(t.startFrame, 40);
        t.repeatCount = c.repeats;
        EXPECT_EQ(Step(t, c.frame, c.dt, 0.2f), 1);
        EXPECT_EQ(t.repeatCount, c.expected);
        EXPECT_EQ(t.draws, std::vector<int32_t>{c.expected});
    }
}

// The first frame above phase 0.5 starts the counters over and fixes the repeat count.
TEST_F(PerformanceTestTest, MeasuringStartsOverAboveHalfPhase)
{
    CountingPerformanceTest t;
    t.Start();
    Step(t, 1, 0.02f, 0.1f);   // 8 becomes 16
    Step(t, 2, 0.02f, 0.5f);
    EXPECT_FALSE(t.measuring);
    EXPECT_EQ(t.frameCount, 2);
    EXPECT_EQ(t.repeatSum, 32u);
    EXPECT_EQ(Step(t, 3, 0.05f, 0.51f), 1);
    EXPECT_TRUE(t.measuring);
    EXPECT_EQ(t.repeatSum, 16u);
    EXPECT_FLOAT_EQ(t.timeSum, 0.05f);
    Step(t, 5, 0.01f, 0.6f);   // a tuning frame, but measuring
    EXPECT_EQ(t.repeatCount, 16);
    EXPECT_EQ(t.frameCount, 2);
    EXPECT_EQ(t.repeatSum, 32u);
}

TEST_F(PerformanceTestTest, ReportLinesGoToTheProgramLog)
{
    CountingPerformanceTest t;
    t.name = u"Fill";
    t.frameCount = 4;
    t.timeSum = 2;
    t.repeatSum = 40;
    program->lines.clear();
    t.PrintReport();
    EXPECT_EQ(program->lines, (std::vector<std::u16string>{
                                  u"----------------------------------\n",
                                  u"Fill Test: \n",
                                  u"    FramesCount: 4\n",
                                  u"    Time: 2.000000 s\n",
                                  u"    Average Repeat Count: 20.000000\n",
                                  u"    Average FPS: 2.000000\n",
                              }));
}

// A device that never answers its query: the frame gives up after two seconds, is
// counted, and the silence is said once.
TEST_F(PerformanceTestTest, AQueryWithoutAnswerStillCountsTheFrame)
{
    CountingPerformanceTest t;
    t.name = u"Silent";
    t.Start();
    script->queryReady = false;
    test::LogCapture log;
    EXPECT_EQ(Step(t, 2, 0.02f, 0.1f), 1);
    script->calls.clear();
    script->queryReady = true;
    EXPECT_EQ(Step(t, 3, 0.02f, 0.1f), 2);
    int said = 0;
    for (const std::u16string& line : log.Lines())
        said += line.find(u"Silent: the device does not answer") != std::u16string::npos;
    EXPECT_EQ(said, 1);
}

} // namespace
