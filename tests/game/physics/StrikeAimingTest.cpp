#include "game/physics/snooker_solver.h"
#include "tests/game/physics/DrawCounter.h"
#include "tests/game/physics/FixedPrint.h"
#include "tests/game/physics/RecordingObserver.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using g::Fixed;
using g::FixedVector;
using g::SnookerSolver;

// A lone ball at the origin of an open 2 × 4 table; the cue strikes along +z.
struct Cue : testing::Test {
    Cue()
    {
        solver.SetTableLength(4.0f);
        solver.SetTableWidth(2.0f);
        solver.AddObserver(&events);
        const float at[3] = {0, 0, 0};
        solver.AddBall(at);
    }
    SnookerSolver::Ball& b() { return *solver.GetBall(0); }
    Fixed R() const { return solver.GetConstants().ballRadius; }
    // The hit point behind the centre, moved by side (x) and height (y) in raw units.
    FixedVector Behind(int32_t side = 0, int32_t height = 0) { return {side, R() + height, -R()}; }
    void Strike(const FixedVector& hit, Fixed power, uint32_t seed = 1)
    {
        solver.StrikeAndNotify(0, hit, {0, 0, 65536}, power, seed);
    }

    SnookerSolver solver;
    test::RecordingObserver events;
};

TEST_F(Cue, PowerBandsAndTheirBoundaries)
{
    // A centre hit with the default coefficients: every correction factor is exactly 1.0,
    // so the speed is TimeTick · acceleration and shows the band's value.
    const struct { Fixed power; int32_t speed; } cases[] = {
        {0, 0},
        {21626, 21978},        // the middle band's start: MaxKickAccLow (333) exactly
        {43252, 43956},        // the high band's start: MaxKickAccMiddle (666)
        {65536, 66441},        // 1.0 lies 0.34 into the high band: 666 + 334·1.02 = 1006.7
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power.raw);
        solver.SetBallPositionFixed(0, {0, R(), 0});
        Strike(Behind(), c.power);
        EXPECT_NEAR(b().velocity.z.raw, c.speed, c.power == 65536 ? 1 : 0);
        EXPECT_EQ(b().velocity.x, 0);
        EXPECT_EQ(b().velocity.y, 0);
    }
    solver.SetBallPositionFixed(0, {0, R(), 0});
    Strike(Behind(), 21625);
    EXPECT_LT(b().velocity.z.raw, 21978);
}

TEST_F(Cue, EveryStrikeDrawsSixtyTimesFromTheSeed)
{
    for (Fixed power : {Fixed(0), Fixed(30000), Fixed(60000)}) {
        solver.SetBallPositionFixed(0, {0, R(), 0});
        g::FixedRoundingState = 12;
        Strike(Behind(500, -300), power, 777);
        EXPECT_EQ(test::DrawsBetween(777, g::FixedRoundingState), 60);
        EXPECT_EQ(solver.GetSavedRoundingState(), 777u);
    }
    solver.SetSideSpinTable({0.3f, 0.7f, 1.0f});
    solver.SetBallPositionFixed(0, {0, R(), 0});
    Strike(Behind(500, -300), 30000, 777);
    EXPECT_EQ(test::DrawsBetween(777, g::FixedRoundingState), 60);
}

TEST_F(Cue, StartsTheShot)
{
    Strike(Behind(), 0);
    EXPECT_TRUE(b().moving);   // even without speed
    EXPECT_TRUE(solver.IsShotInProgress());
}

TEST_F(Cue, ACentreHitGivesAlmostNoSpin)
{
    Strike(Behind(), 40000);
    const Fixed spin = g::FixedLength(b().angularVelocity);
    EXPECT_LT(spin.raw, 200);
    EXPECT_GT(b().velocity.z.raw, 20000);
}

TEST_F(Cue, TopAndBottomSpinTurnTheBallAndTheirCoefficientsScaleThePower)
{
    solver.SetTopSpinKickCoef(0.5f);
    Strike(Behind(0, 1000), 40000);
    const Fixed topSpeed = b().velocity.z;
    EXPECT_LT(b().angularVelocity.x, -10000);   // rolling forwards along +z
    solver.SetBallPositionFixed(0, {0, R(), 0});
    Strike(Behind(0, -1000), 40000);
    EXPECT_GT(b().angularVelocity.x, 10000);    // back spin
    EXPECT_LT(topSpeed, b().velocity.z);        // top spin took half the power correction
}

TEST_F(Cue, SideSpinAndItsSidewaysPush)
{
    solver.SetSideImpulseFromSideSpin(2.0f);
    Strike(Behind(800), 40000);
    EXPECT_NE(b().angularVelocity.y, 0);
    EXPECT_GT(b().velocity.x, 0);   // pushed towards the side the tip met
    solver.SetBallPositionFixed(0, {0, R(), 0});
    Strike(Behind(-800), 40000);
    EXPECT_LT(b().velocity.x, 0);
}

TEST_F(Cue, TheSeedDecidesTheLowBits)
{
    auto velocityWith = [&](uint32_t seed) {
        solver.SetBallPositionFixed(0, {0, R(), 0});
        Strike(Behind(300, 200), 33333, seed);
        return std::make_pair(b().velocity, b().angularVelocity);
    };
    const auto first = velocityWith(5);
    EXPECT_EQ(velocityWith(5), first);
    int differ = 0;
    for (uint32_t seed = 6; seed < 16; ++seed)
        differ += velocityWith(seed) != first;
    EXPECT_GT(differ, 0);
}

TEST_F(Cue, AHitAtTheCentreLeavesTheOffsetAloneAndNoSpin)
{
    Strike({0, R(), 0}, 40000);
    EXPECT_EQ(b().angularVelocity, FixedVector{});
    EXPECT_GT(b().velocity.z, 0);
}

TEST_F(Cue, StrikeAndNotifyTellsTheObserversAndSeedsEvenForABadIndex)
{
    b().velocity = {1000, 0, 0};
    Strike(Behind(), 30000);
    ASSERT_EQ(events.cueHits.size(), 1u);
    const g::CueHitEvent& e = events.cueHits[0];
    EXPECT_EQ(e.ball, 0);
    EXPECT_FLOAT_EQ(e.point[2], -g::FixedToFloat(R()));
    EXPECT_FLOAT_EQ(e.direction[2], 1.0f);
    EXPECT_FLOAT_EQ(e.velocityChange[0], g::FixedToFloat(b().velocity.x - 1000));
    EXPECT_FLOAT_EQ(e.velocityChange[2], g::FixedToFloat(b().velocity.z));

    g::FixedRoundingState = 3;
    solver.StrikeAndNotify(1, Behind(), {0, 0, 65536}, 30000, 4242);
    solver.StrikeAndNotify(-1, Behind(), {0, 0, 65536}, 30000, 4242);
    EXPECT_EQ(events.cueHits.size(), 1u);
    EXPECT_EQ(g::FixedRoundingState, 4242u);
    EXPECT_EQ(solver.GetSavedRoundingState(), 4242u);
}

TEST_F(Cue, TheKickIsLoggedWithTheTrailSwitch)
{
    test::LogCapture log;
    Strike(Behind(), 30000);
    EXPECT_TRUE(log.Lines().empty());
    solver.ShowCueBallTrail = true;
    solver.SetBallPositionFixed(0, {0, R(), 0});
    Strike({32768, R(), -16384}, 30000);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Text(), "Kick (0.500000, 0.000000, -0.250000)");
}

TEST(SideSpinFactor, RatioOfTheCurveToTheLine)
{
    const std::vector<float> table = {0.8f, 1.0f};
    const struct { Fixed sigma; Fixed g; } cases[] = {
        {10000, 104857},   // x = 0.25: half way to the first row, 0.4, over 0.25
        {20000, 104857},   // x = 0.5: the first row, 0.8, over 0.5
        {30000, 78643},    // x = 0.75: 0.9 over 0.75
        {40000, 65536},    // x = 1.0: the last row
        {80000, 65536},    // beyond the end: held at 1.0
        {3, 65536},        // too close to zero to divide by
        {-5000, 65536},    // only a negative radius makes this; read as the curve's start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sigma.raw);
        EXPECT_NEAR(SnookerSolver::SideSpinFactor(table, c.sigma).raw, c.g.raw, 1);
    }
    EXPECT_EQ(SnookerSolver::SideSpinFactor({}, 20000), 65536);
}

// ---- Aiming queries -------------------------------------------------------------------

struct Aiming : testing::Test {
    Aiming()
    {
        solver.SetTableLength(4.0f);
        solver.SetTableWidth(2.0f);
    }
    int Add(float x, float z)
    {
        const float at[3] = {x, 0, z};
        return solver.AddBall(at);
    }
    float R() const { return solver.GetBallRadius(); }

    SnookerSolver solver;
};

TEST_F(Aiming, FindBallOnRayTakesTheNearestOnTheTable)
{
    Add(0, 0);
    Add(0, 0.5f);
    Add(0, -0.5f);
    const float below[3] = {0, -0.2f, -0.5f};
    solver.SetBallPosition(2, below);   // in a pocket: never found
    int index = -7;
    float hit[3];
    const float origin[3] = {0, R(), -1.0f}, along[3] = {0, 0, 1};
    ASSERT_TRUE(solver.FindBallOnRay(index, hit, origin, along));
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(hit[2], -R(), 1e-5f);
    const float away[3] = {0, 0, -1};
    EXPECT_FALSE(solver.FindBallOnRay(index, hit, origin, away));
    EXPECT_EQ(index, -1);
}

TEST_F(Aiming, GhostBallAndSegment)
{
    Add(0, 0);
    Add(0.01f, 0.5f);
    Add(0, 0.9f);
    int index = -1;
    float centre[3];
    const float along[3] = {0, 0, 1};
    ASSERT_TRUE(solver.FindGhostBall(index, centre, 0, along));
    EXPECT_EQ(index, 1);
    const float expected = 0.5f - std::sqrt(4 * R() * R() - 0.01f * 0.01f);
    EXPECT_NEAR(centre[2], expected, 1e-4f);
    EXPECT_FALSE(solver.FindGhostBall(index, centre, 5, along));
    EXPECT_EQ(index, -1);

    float point[3];
    const float from[3] = {0, R(), 0.2f}, to[3] = {0, R(), 1.0f};
    ASSERT_TRUE(solver.FindBallOnSegment(index, point, 1, from, to));
    EXPECT_EQ(index, 2);   // ball 1 excluded
    EXPECT_NEAR(point[2], 0.9f - 2 * R(), 1e-4f);
}

TEST_F(Aiming, RailPointAndRailHeight)
{
    Add(0.25f, 0.5f);
    float point[3] = {9, 9, 9};
    const float right[3] = {1, 0, 0};
    solver.RailPointOnRay(point, 0, right);
    EXPECT_FLOAT_EQ(point[0], 1.0f);   // the table's edge, not the cushion line
    EXPECT_FLOAT_EQ(point[2], 0.5f);
    const float diagonal[3] = {-0.6f, 0, 0.8f};
    solver.RailPointOnRay(point, 0, diagonal);
    EXPECT_NEAR(point[0], 0.25f - 0.6f * (1.5f / 0.8f), 1e-5f);
    EXPECT_NEAR(point[2], 2.0f, 1e-5f);
    float untouched[3] = {9, 9, 9};
    solver.RailPointOnRay(untouched, 3, right);
    EXPECT_EQ(untouched[0], 9);

    // From 0.1 above the cloth, falling 0.05 over the metre to the rail: it meets 0.05 high.
    const float high[3] = {0, 0.1f, 0};
    const float falling[3] = {0.99875f, -0.05f, 0};
    EXPECT_FALSE(solver.IsBelowRailHeight(high, falling));
    const float steeper[3] = {0.9988f, -0.06f, 0};
    EXPECT_TRUE(solver.IsBelowRailHeight(high, steeper));
    const float straightUp[3] = {0, 1, 0};
    const float low[3] = {0, 0.01f, 0};
    EXPECT_FALSE(solver.IsBelowRailHeight(low, straightUp));   // 10000 along, far above the rail
}

TEST_F(Aiming, PredictedObjectBallDirection)
{
    Add(0, 0.5f);   // the object ball
    Add(0, -0.5f);
    // The search runs from each ball's previous position: a new ball has its own before
    // any tick.
    const SnookerSolver::Ball before = *solver.GetBall(0);
    float dir[3];
    const float ghost[3] = {0, R(), 0.5f - 2 * R()}, velocity[3] = {0, 0, 1};
    solver.PredictObjectBallDirection(ghost, velocity, 0, dir);
    EXPECT_NEAR(dir[0], 0.0f, 1e-3f);
    EXPECT_NEAR(dir[2], 1.0f, 1e-3f);

    // A half-ball contact without friction between the balls: the object ball leaves
    // along the line of centres. With the friction it is thrown along the cue ball's path.
    const float s = 2 * R() * 0.70710678f;
    const float side[3] = {-s, R(), 0.5f - s};
    solver.PredictObjectBallDirection(side, velocity, 0, dir);
    const float thrown = dir[0];
    EXPECT_LT(thrown, 0.6f);
    solver.SetBallBallFrictionConst(0.0f);
    solver.PredictObjectBallDirection(side, velocity, 0, dir);
    EXPECT_NEAR(dir[0], 0.7071f, 0.002f);
    EXPECT_NEAR(dir[2], 0.7071f, 0.002f);
    EXPECT_EQ(solver.GetBall(0)->position, before.position);
    EXPECT_FALSE(solver.GetBall(0)->moving);

    float untouched[3] = {9, 9, 9};
    solver.PredictObjectBallDirection(side, velocity, 2, untouched);
    EXPECT_EQ(untouched[0], 9);
}

TEST_F(Aiming, GapsBetweenBalls)
{
    EXPECT_FLOAT_EQ(solver.NearestBallGap(0), g::FixedToFloat(INT32_MAX));
    Add(0, 0);
    EXPECT_FLOAT_EQ(solver.NearestBallGap(0), g::FixedToFloat(INT32_MAX));
    Add(0.5f, 0);
    Add(0, 0.25f);
    EXPECT_NEAR(solver.NearestBallGap(0), 0.25f - 2 * R(), 1e-4f);
    EXPECT_NEAR(solver.BallGap(0, 1), 0.5f - 2 * R(), 1e-4f);
    EXPECT_FLOAT_EQ(solver.BallGap(0, 7), g::FixedToFloat(INT32_MAX));
}

struct ShotPath : Aiming {
    ShotPath()
    {
        a = Add(0, -0.5f);
        b = Add(0, 0.5f);
    }
    int a = -1, b = -1;
};

TEST_F(ShotPath, AClearPathReachesTheTarget)
{
    bool blocked = false, jaw = true;
    EXPECT_EQ(solver.CheckShotPath(blocked, jaw, a, b), b);
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(jaw);
}

TEST_F(ShotPath, ABallInTheWayBlocksIt)
{
    const int c = Add(0.01f, 0);
    bool blocked = false, jaw = true;
    EXPECT_EQ(solver.CheckShotPath(blocked, jaw, a, b), c);
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(jaw);

    // Beside the line by three radii: every line passes it.
    solver.SetBallPosition(c, std::array<float, 3>{3 * R(), R(), 0}.data());
    EXPECT_EQ(solver.CheckShotPath(blocked, jaw, a, b), b);
    EXPECT_FALSE(blocked);
}

TEST_F(ShotPath, APocketJawAcrossThePath)
{
    x::H<zo::Spline> jaw(new zo::Spline);
    jaw->SetPoints({{-0.1f, 0, 0}, {0.1f, 0, 0.01f}});
    x::H<zo::Spline> splines[6] = {jaw};
    const float centre[3] = {0.15f, 0, 0};
    solver.AddPocket(centre, 0.05f, 0.2f, splines);
    bool blocked = true, jawInTheWay = false;
    EXPECT_EQ(solver.CheckShotPath(blocked, jawInTheWay, a, b), b);
    EXPECT_TRUE(jawInTheWay);
    EXPECT_FALSE(blocked);

    // The same jaw under a pocket whose circle lies away from the path is not examined.
    SnookerSolver::Pocket& p = *solver.GetPocketRecord(0);
    p.position.x = g::FloatToFixed(0.5f);
    EXPECT_EQ(solver.CheckShotPath(blocked, jawInTheWay, a, b), b);
    EXPECT_FALSE(jawInTheWay);
}

TEST_F(ShotPath, EarlyEndsGiveZero)
{
    bool blocked = false, jaw = true;
    EXPECT_EQ(solver.CheckShotPath(blocked, jaw, a, 5), 0);
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(jaw);
    EXPECT_EQ(solver.CheckShotPath(blocked, jaw, -1, b), 0);
    solver.GetBall(b)->pocket = 0;
    EXPECT_EQ(solver.CheckShotPath(blocked, jaw, a, b), 0);
    solver.GetBall(b)->pocket = -1;
    // Touching balls: the rays still run (b is reachable), then the query ends with 0.
    solver.SetBallPosition(b, std::array<float, 3>{0, R(), -0.5f + 2 * R()}.data());
    EXPECT_EQ(solver.CheckShotPath(blocked, jaw, a, b), 0);
    EXPECT_FALSE(blocked);
}

} // namespace
