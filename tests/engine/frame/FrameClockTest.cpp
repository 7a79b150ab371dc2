/*
 * Checks how clock readings become frame times, using a manual clock that moves only when a test
 * advances it, so the expected values can be worked out by hand. The meter turns readings into a
 * rate and a period, UpdateTime shapes that period with the console variables and publishes it in
 * global frame times, and auto-updating objects use the program's frames to run once in each. The
 * globals and the console environment outlive a single test, so the fixture clears them.
 */
#include "engine/frame/zoAutoUpdateObject.h"
#include "engine/frame/zoFrameRateMeter.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoEnvironment.h"
#include "script/xScriptVar.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// At a million ticks a second the steps used here, such as 0.02 s = 20,000 ticks, are whole
// numbers of ticks.
constexpr int64_t kFrequency = 1'000'000;

TEST(FrameRateMeter, CasesOfOneFrameAndOfTheShownRate)
{
    test::ManualClock clock(kFrequency, 5'000'000);
    zo::FrameRateMeter frame;
    frame.Init(0.0);
    // Starts the measurement at the current reading, so the first Update sees just the 2 s that
    // follow.
    frame.lastReading = x::GetTicks();

    // A frame of 2 s is held to the lowest rate: 1/3 s.
    clock.AdvanceSeconds(2.0);
    frame.Update();
    EXPECT_DOUBLE_EQ(frame.rate, 3.0);
    EXPECT_DOUBLE_EQ(frame.period, 1.0 / 3.0);

    // A frame of 20 ms measures alone.
    clock.AdvanceSeconds(0.02);
    frame.Update();
    EXPECT_DOUBLE_EQ(frame.period, 0.02);

    // The same reading twice: counted, not measured; the next measurement takes both.
    frame.Update();
    EXPECT_DOUBLE_EQ(frame.period, 0.02);
    EXPECT_EQ(frame.frames, 1);
    // Two updates are now pending over 0.05 s, so the rate is 2 / 0.05 = 40. Dropping the
    // uncounted one would give 20.
    clock.AdvanceSeconds(0.05);
    frame.Update();
    EXPECT_DOUBLE_EQ(frame.rate, 40.0);

    // Frozen: the period is 0 and the rest stays.
    frame.SetFrozen(true);
    clock.AdvanceSeconds(0.01);
    frame.Update();
    EXPECT_EQ(frame.period, 0.0);
    EXPECT_DOUBLE_EQ(frame.rate, 40.0);

    // The shown rate moves only once 0.7 s have passed.
    zo::FrameRateMeter shown;
    shown.Init(0.7);
    // Takes the lowest rate seen above out of play, so that the 0.7 s interval alone decides when
    // the rate moves.
    shown.lowestRate = 0;
    shown.lastReading = x::GetTicks();
    // Init leaves the rate at 30. Seven steps add up to 0.7 s, which is not yet more than the
    // interval; the eighth makes it 0.8 s, and 8 frames / 0.8 s = 10.
    for (int i = 0; i < 7; ++i) {
        clock.AdvanceSeconds(0.1);
        shown.Update();
        EXPECT_DOUBLE_EQ(shown.rate, 30.0) << i;
    }
    clock.AdvanceSeconds(0.1);
    shown.Update();
    EXPECT_DOUBLE_EQ(shown.rate, 10.0);
    EXPECT_EQ(shown.frames, 0);
}

// The delta is the second reading minus the first, divided by the frequency: (1000 - 250) / 1000 =
// 0.75 s. Swapped readings give a negative time and do not wrap around.
TEST(FrameRateMeter, TimeDeltaOfMillisecondCounter)
{
    test::ManualClock clock(1000, 0);
    EXPECT_EQ(zo::GetCounterFrequency(), 1000);
    EXPECT_DOUBLE_EQ(static_cast<double>(zo::GetTimeDelta(250, 1000)), 0.75);
    EXPECT_DOUBLE_EQ(static_cast<double>(zo::GetTimeDelta(1000, 250)), -0.75);
}

// A program with the console environment's three time variables.
class ProgramTime : public testing::Test {
protected:
    // The environment is registered and installed before the program is made, and the timers are
    // reset last so that frames are measured from here. TearDown goes the other way round, so the
    // program never outlives its environment.
    void SetUp() override
    {
        environment = new zo::Environment;
        environment->RegisterAll();
        zo::SetEnvironment(environment.GetPtr());
        program = std::make_unique<test::ScopedProgram<>>();
        (*program)->ResetTimers();
    }
    void TearDown() override
    {
        program.reset();
        zo::SetEnvironment(nullptr);
        environment.Reset();
        zo::FrameTime = zo::UIFrameTime = 0;
        zo::FrameTimeD = 0;
    }
    // The name must be registered as a RealVar, because the variable found is used directly.
    void Set(const char16_t* name, double value) { environment->FindVar<x::script::RealVar>(name)->Set(value); }
    void FrameOf(double seconds)
    {
        clock.AdvanceSeconds(seconds);
        (*program)->UpdateTime();
    }

    // Declared first, so the clock exists before SetUp makes the program and is destroyed after
    // it.
    test::ManualClock clock{kFrequency, 1'000'000};
    x::H<zo::Environment> environment;
    std::unique_ptr<test::ScopedProgram<>> program;
};

TEST_F(ProgramTime, SlomoAviDemoAndFrozenShapeTheFrameTime)
{
    struct Case {
        double slomo, aviDemo;
        bool frozen;
        double seconds, expected;
    } cases[] = {
        {1.0, 0.0, false, 0.1, 0.1},
        {1.0, 0.0, false, 2.0, 1.0 / 3.0},
        {0.5, 0.0, false, 0.1, 0.05},
        {0.5, 25.0, false, 0.1, 0.04},   // a fixed step whatever slomo says
        {1.0, 1.0, false, 0.1, 0.1},     // aviDemo 1 or less is no step
        {1.0, 25.0, true, 0.1, 0.0},     // frozen: 0, aviDemo ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The variables keep their values from case to case, so each case sets both.
        Set(u"slomo", c.slomo);
        Set(u"aviDemo", c.aviDemo);
        (*program)->frameMeter.SetFrozen(c.frozen);
        // The cases share one program, so the counters are compared with their values just before
        // the frame.
        const uint32_t count = (*program)->frameCount;
        const float total = (*program)->totalTime;
        FrameOf(c.seconds);
        EXPECT_NEAR(zo::FrameTimeD, c.expected, 1e-9);
        EXPECT_FLOAT_EQ(zo::FrameTime, static_cast<float>(c.expected));
        EXPECT_FLOAT_EQ(zo::UIFrameTime, static_cast<float>(c.expected));
        EXPECT_EQ((*program)->frameCount, count + 1);
        EXPECT_FLOAT_EQ((*program)->totalTime, total + zo::FrameTime);
    }
}

// Without the reset the first frame would span 10.02 s and be held to 1/3 s instead of measuring
// 0.02 s.
TEST_F(ProgramTime, ResetTimersLeavesTheLongStartOutOfTheFirstFrame)
{
    clock.AdvanceSeconds(10.0);
    (*program)->ResetTimers();
    FrameOf(0.02);
    EXPECT_NEAR(zo::FrameTimeD, 0.02, 1e-12);
}

class Counted : public zo::AutoUpdateObjectConst {
public:
    void Update() override
    {
        ++updates;
        AutoUpdateObjectConst::Update();
    }
    int updates = 0;
};

// Repeated calls within a frame cost one Update, and the next UpdateTime allows one more: 3 calls
// give 1, then 2 calls give 2. Without a program, before or after, nothing runs.
TEST(AutoUpdateObject, UpdatesOnceAFrameAndNeverWithoutAProgram)
{
    Counted object;
    object.UpdateIfNeeded();
    EXPECT_EQ(object.updates, 0);   // no program object
    {
        test::ScopedProgram<> program;
        test::ManualClock clock;
        program->UpdateTime();
        for (int i = 0; i < 3; ++i)
            object.UpdateIfNeeded();
        EXPECT_EQ(object.updates, 1);
        program->UpdateTime();
        object.UpdateIfNeeded();
        object.UpdateIfNeeded();
        EXPECT_EQ(object.updates, 2);
        EXPECT_EQ(object.GetFrameNumber(), program->frameCount);
    }
    object.UpdateIfNeeded();
    EXPECT_EQ(object.updates, 2);
}

} // namespace
