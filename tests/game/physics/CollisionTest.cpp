#include "game/physics/snooker_solver.h"
#include "tests/game/physics/DrawCounter.h"
#include "tests/game/physics/FixedPrint.h"
#include "tests/game/physics/RecordingObserver.h"

#include <gtest/gtest.h>

namespace {

using g::Fixed;
using g::FixedVector;
using g::SnookerSolver;

// Two balls on an open table, a at the origin and b on the x axis.
struct TwoBalls : testing::Test {
    TwoBalls()
    {
        solver.SetTableLength(4.0f);
        solver.SetTableWidth(2.0f);
        solver.AddObserver(&events);
        const float at[3] = {0, 0, 0}, far[3] = {0.5f, 0, 0};
        solver.AddBall(at);
        solver.AddBall(far);
    }
    SnookerSolver::Ball& a() { return *solver.GetBall(0); }
    SnookerSolver::Ball& b() { return *solver.GetBall(1); }
    Fixed R() const { return solver.GetConstants().ballRadius; }
    // b at gap raw units beyond contact, both previous positions where the balls are now.
    void Place(int32_t gap)
    {
        solver.SetBallPositionFixed(1, {R() * 2 + gap, R(), 0});
        solver.SetBallPositionFixed(0, {0, R(), 0});
    }
    void Collide(bool preview = false) { solver.CollideBalls(a(), b(), 66, preview); }

    SnookerSolver solver;
    test::RecordingObserver events;
};

TEST_F(TwoBalls, TouchingBallsAtRestAreLeftAlone)
{
    Place(0);
    g::FixedRoundingState = 4;
    Collide();
    EXPECT_EQ(g::FixedRoundingState, 4u);
    EXPECT_TRUE(events.ballHits.empty());
    EXPECT_FALSE(a().moving || b().moving);
}

TEST_F(TwoBalls, AMovingBallTouchingAtExactlyTwoRadiiIsResolved)
{
    Place(0);
    a().moving = true;
    a().velocity = {30000, 0, 0};
    Collide();
    ASSERT_EQ(events.ballHits.size(), 1u);
    const g::BallHitEvent& e = events.ballHits[0];
    EXPECT_EQ(e.first, 0);
    EXPECT_EQ(e.second, 1);
    EXPECT_FLOAT_EQ(e.firstBefore[0], 30000 / 65536.0f);
    EXPECT_EQ(e.secondBefore[0], 0.0f);
    EXPECT_FLOAT_EQ(e.firstAfter[0], g::FixedToFloat(a().velocity.x));
    EXPECT_FLOAT_EQ(e.secondAfter[0], g::FixedToFloat(b().velocity.x));
    EXPECT_EQ(e.unset[0], 0.0f);
    EXPECT_TRUE(b().moving);
    EXPECT_GT(b().velocity.x, 0);

    events.ballHits.clear();
    Place(1);   // one unit apart: no contact
    a().moving = true;
    a().velocity = {30000, 0, 0};
    Collide();
    EXPECT_TRUE(events.ballHits.empty());
}

TEST_F(TwoBalls, ContactIsDecidedAsTheRootDecidesIt)
{
    // Around 2R along x, along z and on a diagonal: a contact exactly when 2R minus the
    // root of the squared distance is not negative.
    const g::WideFixed twoR = int64_t((R() * 2).raw) * 65536;
    for (int32_t offset = -6; offset <= 6; ++offset) {
        for (int dir = 0; dir < 3; ++dir) {
            const int32_t d = (R() * 2).raw + offset;
            const int32_t dx = dir == 0 ? d : dir == 1 ? 0 : (d * 46341) >> 16;
            const int32_t dz = dir == 0 ? 0 : dir == 1 ? d : (d * 46341) >> 16;
            solver.SetBallPositionFixed(0, {0, R(), 0});
            solver.SetBallPositionFixed(1, {dx, R(), dz});
            a().moving = true;
            a().velocity = {1000, 0, 1000};
            events.ballHits.clear();
            Collide();
            const g::WideFixed squared = int64_t(dx) * dx + int64_t(dz) * dz;
            const bool touching = twoR - g::WideSqrt(squared) >= 0;
            EXPECT_EQ(events.ballHits.size(), touching ? 1u : 0u) << offset << " along " << dir;
        }
    }
}

TEST_F(TwoBalls, HeadOnSplitWithoutBallFriction)
{
    solver.SetBallBallFrictionConst(0.0f);
    for (int32_t v : {6554, 65536, 196608}) {
        SCOPED_TRACE(v);
        Place(0);
        a().moving = true;
        a().velocity = {v, 0, 0};
        Collide();
        EXPECT_NEAR(a().velocity.x.raw, 0.05 * v, 0.001 * v + 2);
        EXPECT_NEAR(b().velocity.x.raw, 0.95 * v, 0.001 * v + 2);
        EXPECT_EQ(a().velocity.z, 0);
        EXPECT_EQ(b().velocity.z, 0);
    }
}

// The friction acts on the whole relative velocity of the two surfaces at the contact,
// the normal part included, so a head-on impact does not split 0.05 : 0.95 once the
// friction is on. Equal and opposite forces still keep the momentum.
TEST_F(TwoBalls, BallFrictionKeepsTheMomentumOfAHeadOnImpact)
{
    const struct { float friction; int32_t speed; } cases[] = {{0.05f, 65536}, {1.0f, 6554}, {1.0f, 65536}, {1.0f, 196608}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.friction << " " << c.speed);
        solver.SetBallBallFrictionConst(c.friction);
        Place(0);
        a().moving = true;
        a().velocity = {c.speed, 0, 0};
        Collide();
        EXPECT_NEAR((a().velocity.x + b().velocity.x).raw, c.speed, 0.001 * c.speed + 4);
        EXPECT_GT(a().velocity.x.raw, 0.06 * c.speed);   // more than the frictionless share
        EXPECT_EQ(a().velocity.y, 0);
    }
}

TEST_F(TwoBalls, ContactIsFoundByBisectionBetweenTheTicksStates)
{
    // a came from 2R + 0.1 away from b and ends the tick overlapping it by a quarter radius.
    a().moving = true;
    a().velocity = {65536, 0, 0};
    solver.SetBallPositionFixed(1, {R() * 2, R(), 0});
    a().previousPosition = {-6554, R(), 0};
    a().position = {R() >> 2, R(), 0};
    a().moving = true;
    a().velocity = {65536, 0, 0};
    Collide();
    ASSERT_EQ(events.ballHits.size(), 1u);
    const Fixed apart = g::FixedLength(b().position - a().position);
    EXPECT_NEAR(apart.raw, (R() * 2).raw, 2);
    EXPECT_LT(a().position.x, R() >> 2);
    EXPECT_GT(a().position.x, -6554);
}

TEST_F(TwoBalls, TheBisectionRunsOnceAtLeast)
{
    // Already in contact at the start of the tick: the first midpoint is the contact itself.
    Place(0);
    a().moving = true;
    a().velocity = {30000, 0, 0};
    const FixedVector before = a().position;
    Collide();
    EXPECT_NEAR(a().position.x.raw, before.x.raw, 1);
    EXPECT_EQ(a().position.z, 0);
    EXPECT_EQ(a().position.y, R());   // heights are left as they were
}

TEST_F(TwoBalls, PreviewChangesTheBallsAlikeButTellsNobody)
{
    auto run = [&](bool preview) {
        Place(0);
        a().moving = true;
        a().velocity = {40000, 0, 3000};
        a().angularVelocity = {100000, 0, -50000};
        g::FixedRoundingState = 21;
        Collide(preview);
        return std::make_pair(*solver.GetBall(0), *solver.GetBall(1));
    };
    const auto real = run(false);
    const auto preview = run(true);
    EXPECT_EQ(events.ballHits.size(), 1u);
    EXPECT_EQ(real.first.velocity, preview.first.velocity);
    EXPECT_EQ(real.second.velocity, preview.second.velocity);
    EXPECT_EQ(real.first.angularVelocity, preview.first.angularVelocity);
    EXPECT_EQ(real.second.position, preview.second.position);
}

TEST_F(TwoBalls, BallsOnTheSameSpotOrInAPocketAreSkipped)
{
    solver.SetBallPositionFixed(1, {0, R(), 0});
    a().moving = true;
    a().velocity = {30000, 0, 0};
    g::FixedRoundingState = 8;
    Collide();
    EXPECT_TRUE(events.ballHits.empty());
    EXPECT_EQ(a().velocity, (FixedVector{30000, 0, 0}));
    EXPECT_EQ(g::FixedRoundingState, 8u);

    Place(0);
    a().moving = true;
    b().pocket = 0;
    Collide();
    EXPECT_TRUE(events.ballHits.empty());
}

TEST_F(TwoBalls, AGlancingHitThrowsTheObjectBallAlongTheLineOfCentres)
{
    solver.SetBallBallFrictionConst(0.0f);
    // b sits 45 degrees off a's path: it leaves along the line of centres.
    const Fixed d = g::FixedDiv(R() * 2, 92682);   // 2R / sqrt 2
    solver.SetBallPositionFixed(1, {d, R(), d});
    solver.SetBallPositionFixed(0, {0, R(), 0});
    a().moving = true;
    a().velocity = {65536, 0, 0};
    Collide();
    EXPECT_NEAR(b().velocity.x.raw, b().velocity.z.raw, 64);
    EXPECT_GT(b().velocity.x, 0);
    // a keeps its tangential part: it goes off at a right angle to b (plus the restitution's share).
    EXPECT_GT(a().velocity.x, 0);
    EXPECT_LT(a().velocity.z, 0);
}

} // namespace
