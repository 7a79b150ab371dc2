#include "game/physics/snooker_solver.h"
#include "tests/game/physics/DrawCounter.h"
#include "tests/game/physics/FixedPrint.h"
#include "tests/game/physics/RecordingObserver.h"
#include "tests/support/PhysicsTable.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using g::Fixed;
using g::FixedVector;
using g::SnookerSolver;

// An open table (4 × 2, no pockets) with balls placed by hand.
struct OpenTable : testing::Test {
    OpenTable()
    {
        solver.SetTableLength(4.0f);
        solver.SetTableWidth(2.0f);
        solver.AddObserver(&events);
        solver.Start();
    }
    SnookerSolver::Ball& Add(float x, float z)
    {
        const float at[3] = {x, 0, z};
        return *solver.GetBall(solver.AddBall(at));
    }
    Fixed R() const { return solver.GetConstants().ballRadius; }

    SnookerSolver solver;
    test::RecordingObserver events;
};

TEST_F(OpenTable, AnAccumulatorEqualToTheTickRunsNoTick)
{
    solver.Update(66.0f / 65536.0f);
    EXPECT_EQ(solver.GetTimeAccumulator(), 66);
    solver.Update(1.0f / 65536.0f);
    EXPECT_EQ(solver.GetTimeAccumulator(), 1);
    solver.Update(0.0f);
    solver.Update(-10.0f / 65536.0f);   // a negative frame takes time back and ticks nothing
    EXPECT_EQ(solver.GetTimeAccumulator(), -9);
}

TEST_F(OpenTable, FrameTimeIsScaledByTheSpeedFactorAndTruncated)
{
    solver.SetSpeed(0.5f);
    solver.Update(0.0100f);   // 655.36 raw scaled by one half: 327
    EXPECT_EQ(solver.GetTimeAccumulator().raw, 327 % 66);
}

TEST_F(OpenTable, PausedOrStoppedSolversKeepEverything)
{
    SnookerSolver::Ball& b = Add(0, 0);
    b.velocity = {0, 0, 30000};
    b.moving = true;
    const uint32_t saved = solver.GetSavedRoundingState();
    solver.SetPaused(true);
    g::FixedRoundingState = 17;
    solver.Update(1.0f);
    EXPECT_EQ(solver.GetTimeAccumulator(), 0);
    EXPECT_EQ(b.position.z, 0);
    EXPECT_EQ(g::FixedRoundingState, 17u);
    solver.SetPaused(false);
    solver.Stop();
    solver.Update(1.0f);
    EXPECT_EQ(solver.GetTimeAccumulator(), 0);
    EXPECT_EQ(solver.GetSavedRoundingState(), saved);
    EXPECT_EQ(g::FixedRoundingState, 17u);
}

TEST_F(OpenTable, ATickThatIsNotAboveZeroNeverRuns)
{
    solver.SetTimeTick(0.0f);
    solver.Update(1.0f);
    EXPECT_EQ(solver.GetTimeAccumulator(), 65536);
    solver.SetTimeTick(-0.001f);
    solver.Update(1.0f);
    EXPECT_EQ(solver.GetTimeAccumulator(), 131072);
}

TEST_F(OpenTable, TheTicksStartFromTheSeedWhateverHappenedBetween)
{
    SnookerSolver::Ball& b = Add(0, 0);
    SnookerSolver twin;
    twin.SetTableLength(4.0f);
    twin.SetTableWidth(2.0f);
    // The inertia factor is rounded with whatever state the generator had: make both equal.
    for (SnookerSolver* s : {&solver, &twin}) {
        g::FixedRoundingState = 0;
        s->SetBallRadius(1966.0f / 65536.0f);
    }
    solver.StrikeAndNotify(0, {0, 0, -1720}, {0, 0, 65536}, 40000, 99);
    EXPECT_EQ(solver.GetSavedRoundingState(), 99u);
    const float at[3] = {0, 0, 0};
    twin.AddBall(at);
    twin.Start();
    twin.StrikeAndNotify(0, {0, 0, -1720}, {0, 0, 65536}, 40000, 99);
    g::FixedRoundingState = 12345;   // a draw outside the ticks, e.g. an aiming query
    solver.Update(0.1f);
    g::FixedRoundingState = 777;
    twin.Update(0.1f);
    EXPECT_EQ(b.position, twin.GetBall(0)->position);
    EXPECT_EQ(b.orientation, twin.GetBall(0)->orientation);
    EXPECT_EQ(solver.GetSavedRoundingState(), twin.GetSavedRoundingState());
    EXPECT_EQ(g::FixedRoundingState, twin.GetSavedRoundingState());
}

TEST_F(OpenTable, MoveBallDrawsSeventyFiveTimesForASpinningBall)
{
    SnookerSolver::Ball& b = Add(0, 0);
    b.moving = true;
    b.velocity = {1000, 0, 2000};
    b.angularVelocity = {30000, 5000, -20000};
    g::FixedRoundingState = 8;
    test::DrawCounter counter;
    solver.MoveBall(b, 66);
    EXPECT_EQ(counter.Count(), 75);
    EXPECT_TRUE(b.moving);

    // Without spin above 655 the orientation stays: two draws for the position.
    b.angularVelocity = {600, 0, 0};
    counter.Reset();
    const g::FixedMatrix before = b.orientation;
    solver.MoveBall(b, 66);
    EXPECT_EQ(counter.Count(), 2);
    EXPECT_EQ(b.orientation, before);

    // A resting ball and a ball in a pocket at rest draw nothing.
    b.moving = false;
    counter.Reset();
    solver.MoveBall(b, 66);
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(OpenTable, MoveBallStopsASlowBallAndKeepsTheHeight)
{
    // The table root falls short of the true length: a velocity of 655 raw measures 654,
    // and (2, 0, 655) measures exactly 655.
    EXPECT_EQ(g::FixedLength({0, 0, 655}), 654);
    const FixedVector exactly{2, 0, 655};
    ASSERT_EQ(g::FixedLength(exactly), 655);

    SnookerSolver::Ball& b = Add(0, 0);
    const struct { FixedVector velocity; FixedVector spin; bool moving; } cases[] = {
        {{0, 0, 654}, {3275, 0, 0}, false},
        {exactly, {0, 0, 0}, true},   // a measured 655 is not below it
        {{0, 0, 654}, {3276, 0, 0}, true},
        {{0, 0, 655}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.velocity.z.raw);
        b.moving = true;
        b.position = {0, R(), 0};
        b.velocity = c.velocity;
        b.angularVelocity = c.spin;
        solver.MoveBall(b, 66);
        EXPECT_EQ(b.moving, c.moving);
        EXPECT_EQ(b.position.y, R());   // the height is not integrated
        if (!c.moving) {
            EXPECT_EQ(b.velocity, FixedVector{});
            EXPECT_EQ(b.angularVelocity, FixedVector{});
        }
    }
}

TEST_F(OpenTable, StopSlowBallsLooksAtSpeedOnly)
{
    Add(0, 0);
    Add(0.5f, 0);
    SnookerSolver::Ball& a = *solver.GetBall(0);
    SnookerSolver::Ball& b = *solver.GetBall(1);
    a.moving = b.moving = true;
    a.velocity = {0, 0, 600};
    a.angularVelocity = {0, 100000, 0};   // spinning on the spot
    b.velocity = {656, 0, 0};             // measures 656
    solver.StopSlowBalls();
    EXPECT_TRUE(a.moving && b.moving);
    b.velocity = {2, 0, 655};             // measures 655
    solver.StopSlowBalls();
    EXPECT_FALSE(a.moving || b.moving);
    EXPECT_EQ(a.angularVelocity, FixedVector{});
    EXPECT_EQ(b.velocity, FixedVector{});
}

TEST_F(OpenTable, ApplyForceDrawsFifteenTimesWhateverTheForce)
{
    for (const FixedVector& f : {FixedVector{}, FixedVector{0, 5000, 0}, FixedVector{100, -200, 300}}) {
        g::FixedRoundingState = 3;
        test::DrawCounter counter;
        FixedVector v, w;
        solver.ApplyForce({0, 0, 0}, f, {0, R(), 0}, 66, {10, 20, 30}, {1, 2, 3}, v, w);
        EXPECT_EQ(counter.Count(), 15);
        EXPECT_EQ(v.y, 0);   // the cloth holds the ball: no vertical velocity
        if (f == FixedVector{}) {
            EXPECT_EQ(w, (FixedVector{1, 2, 3}));
        }
    }
}

TEST_F(OpenTable, ApplyForcePushesAndTurns)
{
    // A push along +z at the bottom of the ball: the ball speeds up and gains back spin.
    FixedVector v, w;
    g::FixedRoundingState = 4;
    solver.ApplyForce({0, 0, 0}, {0, 0, 65536}, {0, R(), 0}, 6554, {}, {}, v, w);
    EXPECT_NEAR(v.z.raw, 16384, 2);   // F·dt/m = 1 · 0.1 / 0.4
    EXPECT_EQ(v.x, 0);
    EXPECT_GT(w.x, 0);                // F × r with r pointing down: back spin
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.z, 0);
}

TEST_F(OpenTable, SurfaceVelocityAddsTheTurn)
{
    SnookerSolver::Ball& b = Add(0, 0);
    b.velocity = {0, 0, 65536};
    b.angularVelocity = {65536, 0, 0};   // one radian per second about x
    FixedVector u;
    g::FixedRoundingState = 2;
    test::DrawCounter counter;
    solver.GetSurfaceVelocity(b, {0, 0, 0}, u);   // the bottom of the ball
    EXPECT_EQ(counter.Count(), 6);
    // (0, -R, 0) × (1, 0, 0) = (0, 0, R): the bottom moves forwards.
    EXPECT_EQ(u, (FixedVector{0, 0, 65536 + R().raw}));
}

// The cloth's sliding friction turns sliding into rolling; its overshoot test compares
// the sliding speed with a dot product of two velocities, so the last ticks before
// rolling go back and forth across zero instead of stopping at it.
TEST_F(OpenTable, ClothFrictionTurnsSlidingIntoSpin)
{
    SnookerSolver::Ball& b = Add(0, 0);
    b.moving = true;
    b.velocity = {0, 0, 65536};
    auto sliding = [&] {
        FixedVector u;
        solver.GetSurfaceVelocity(b, {b.position.x, b.position.y - R(), b.position.z}, u);
        return g::FixedLength(u);
    };
    g::FixedRoundingState = 1;
    Fixed previousSlide = sliding();
    Fixed previousSpin = 0;
    int ticks = 0;
    // One tick's change of the sliding speed: 3.5 · g · μ · dt.
    const int32_t perTick = 2300;
    while (sliding() > perTick && ticks < 1000) {
        solver.ApplyClothFriction(b, 66);
        const Fixed slide = sliding(), spin = g::FixedLength(b.angularVelocity);
        EXPECT_LT(slide, previousSlide) << ticks;
        EXPECT_GT(spin, previousSpin) << ticks;
        previousSlide = slide;
        previousSpin = spin;
        ++ticks;
    }
    EXPECT_GT(ticks, 5);
    EXPECT_LT(ticks, 1000);
    EXPECT_LT(b.angularVelocity.x, 0);   // rolling forwards along +z
    for (int i = 0; i < 200; ++i) {
        solver.ApplyClothFriction(b, 66);
        EXPECT_LE(sliding(), perTick) << i;
    }
}

TEST_F(OpenTable, ClothFrictionLeavesARollingBallToTheRollingResistance)
{
    SnookerSolver::Ball& b = Add(0, 0);
    b.moving = true;
    b.velocity = {0, 0, 65536};
    // Rolling: the contact's velocity v + (0, -R, 0) × ω is zero for ω.x = -v / R.
    b.angularVelocity = {-g::FixedDiv(65536, R()), 0, 0};
    FixedVector u;
    g::FixedRoundingState = 1;
    solver.GetSurfaceVelocity(b, {0, 0, 0}, u);
    ASSERT_LT(g::FixedLength(u), 65);
    const FixedVector spin = b.angularVelocity;
    solver.ApplyClothFriction(b, 66);
    EXPECT_EQ(b.angularVelocity, spin);   // no side spin: nothing decays, nothing slides
    // a = dt·g / TableSpeedConst: 4 raw a tick
    EXPECT_NEAR(b.velocity.z.raw, 65536 - 4, 1);
}

TEST_F(OpenTable, VerticalSpinDecaysAndVanishesWhenSmall)
{
    SnookerSolver::Ball& b = Add(0, 0);
    b.moving = true;
    b.angularVelocity = {0, 300000, 0};
    g::FixedRoundingState = 1;
    solver.ApplyClothFriction(b, 66);
    // e = LossRotationConst · dt · q², q = 1: 8 · 0.00101 = 0.008 (528 raw)
    EXPECT_NEAR(b.angularVelocity.y.raw, 300000 - 528, 4);
    b.angularVelocity = {0, 65, 0};
    solver.ApplyClothFriction(b, 66);
    EXPECT_EQ(b.angularVelocity, FixedVector{});
    b.velocity = {0, 0, 3};
    solver.ApplyClothFriction(b, 66);
    EXPECT_EQ(b.velocity, FixedVector{});   // slower than one tick's resistance
}

TEST_F(OpenTable, OnAllStoppedFiresOnceAndTheRestOfTheFrameWaits)
{
    SnookerSolver::Ball& b = Add(0, 0);
    solver.StrikeAndNotify(0, {0, R(), -R()}, {0, 0, 65536}, 3000, 5);
    ASSERT_TRUE(b.moving);
    ASSERT_TRUE(solver.IsShotInProgress());
    solver.Update(60.0f);
    EXPECT_FALSE(b.moving);
    EXPECT_FALSE(solver.IsShotInProgress());
    EXPECT_EQ(events.allStopped, 1);
    const Fixed left = solver.GetTimeAccumulator();
    EXPECT_GT(left, 66 * 1000);
    solver.Update(0.0f);
    EXPECT_EQ(events.allStopped, 1);
    EXPECT_LE(solver.GetTimeAccumulator(), 66);

    // A flag cleared while the ball moves: the next update stops after one tick and
    // raises it again without an event; the shot's end is reported as usual.
    solver.StrikeAndNotify(0, {0, R(), -R()}, {0, 0, 65536}, 3000, 5);
    solver.ClearShotFlag();
    const Fixed before = solver.GetTimeAccumulator();
    solver.Update(1.0f);
    EXPECT_EQ(solver.GetTimeAccumulator(), before + 65536 - 66);
    EXPECT_TRUE(solver.IsShotInProgress());
    EXPECT_EQ(events.allStopped, 1);
    solver.Update(60.0f);
    EXPECT_EQ(events.allStopped, 2);
}

TEST_F(OpenTable, DebugDrawingWithTheTrail)
{
    Add(0, 0);
    Add(0.5f, 0);
    solver.Update(0.01f);   // no panel and no switch: nothing
    solver.ShowCueBallTrail = true;
    solver.Update(0.01f);   // switched on but no panel: nothing
    std::vector<test::RecordingDebugPanel::Line> lines;
    float first[3] = {}, second[3] = {};
    {
        test::RecordingDebugPanel panel;
        solver.Update(0.01f);
        solver.GetBallPosition(0, first);
        solver.Update(0.01f);
        solver.GetBallPosition(0, second);
        lines = panel.lines;
    }
    solver.Update(0.01f);   // the panel gone: nothing, and nothing breaks
    // First update: one trail point (no line) and three axes per ball; second: one trail
    // line more, from the cue ball (the first ball) where it is now to where it was.
    ASSERT_EQ(lines.size(), 6u + 1u + 6u);
    EXPECT_EQ(lines[0].colour, (x::Color4_<float>{1, 0, 0, 1}));
    EXPECT_EQ(lines[1].colour, (x::Color4_<float>{1, 1, 1, 1}));
    EXPECT_EQ(lines[2].colour, (x::Color4_<float>{0, 0, 1, 1}));
    EXPECT_EQ(lines[6].colour, (x::Color4_<float>{0, 1, 0, 1}));
    EXPECT_EQ(lines[6].from, (x::Vector3_<float>{second[0], second[1], second[2]}));
    EXPECT_EQ(lines[6].to, (x::Vector3_<float>{first[0], first[1], first[2]}));
}

TEST(FullTable, SixteenAndFortyMillisecondFramesGiveTheSameShot)
{
    std::vector<uint64_t> hashes;
    std::vector<SnookerSolver::Ball> balls;
    for (float frame : {0.016f, 0.040f, 0.0333f}) {
        SnookerSolver s;
        test::SetUpTable(s);
        test::RackBalls(s);
        s.Start();
        test::StrikeShot(s, 0, {0.13f, 1.10f, 0.3f, 0.0f, 0.8f, 12345});
        ASSERT_GT(test::RunToRest(s, frame, 100000), 0);
        hashes.push_back(test::HashBalls(s));
        if (balls.empty())
            for (int i = 0; i < s.GetBallCount(); ++i)
                balls.push_back(*s.GetBall(i));
        else
            for (int i = 0; i < s.GetBallCount(); ++i)
                EXPECT_EQ(s.GetBall(i)->position, balls[static_cast<size_t>(i)].position) << i;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
}

} // namespace
