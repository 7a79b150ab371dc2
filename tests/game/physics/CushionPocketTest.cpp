/*
 * Tests how a ball meets cushions, pocket jaws and the drop into a pocket, from plain polyline
 * geometry up to whole shots on a full table. Both fixtures hold a solver with one ball and a
 * recording observer; a test places the ball, calls CollideTable, CollidePocket or MoveBall
 * directly, then reads back the ball and the recorded events. Positions and velocities are 16.16
 * raw words, so 65536 is 1.0, and squared distances are 32.32. The rounding generator is one
 * global state, so the tests that count draws set it first.
 */
#include "game/physics/polyline.h"
#include "game/physics/snooker_solver.h"
#include "tests/game/physics/DrawCounter.h"
#include "tests/game/physics/FixedPrint.h"
#include "tests/game/physics/PhysicsTestSupport.h"
#include "tests/game/physics/RecordingObserver.h"
#include "tests/support/PhysicsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using g::Fixed;
using g::FixedVector;
using g::SnookerSolver;
using g::WideFixed;
using test::kWideOne;
using test::Line;

// ---- Polyline geometry ---------------------------------------------------------------

TEST(ClosestPointOnSegment, Cases)
{
    const FixedVector a{0, 0, 0}, b{65536, 0, 0};
    // The square is the raw product of two 16.16 numbers, which is already 32.32: 16384 · 16384 =
    // 2^28, a sixteenth of kWideOne. t is held between 0 and 65536, so a point outside the segment
    // is measured to an end.
    const struct { FixedVector p; Fixed t; int64_t squared; } cases[] = {
        {{32768, 0, 16384}, 32768, kWideOne / 16},     // above the middle, 0.25 away
        {{-16384, 0, 0}, 0, kWideOne / 16},            // before A: measured to A
        {{98304, 0, 0}, 65536, kWideOne / 4},          // beyond B: measured to B
        {{65536, 0, 0}, 65536, 0},                     // exactly 1.0 counts as inside
        {{16384, 999, -32768}, 16384, kWideOne / 4},   // the height plays no part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x.raw << ", " << c.p.z.raw);
        Fixed t = -1;
        EXPECT_EQ(g::ClosestPointOnSegment(a, b, c.p, t), c.squared);
        EXPECT_EQ(t, c.t);
    }
    // A degenerate segment is measured to its midpoint, with t = 0.5.
    Fixed t = -1;
    // The ends lie only two raw units apart. Their midpoint, x = 101, is straight across from the
    // point, and 32768 squared is 2^30, a quarter of kWideOne.
    EXPECT_EQ(g::ClosestPointOnSegment({100, 0, 0}, {102, 0, 0}, {101, 0, 32768}, t), kWideOne / 4);
    EXPECT_EQ(t, 32768);
}

TEST(ClosestPointOnPolyline, NearestSegmentFirstOfEqualsAndItsDraws)
{
    const std::vector<FixedVector> line = {{0, 0, 0}, {65536, 0, 0}, {65536, 0, 65536}};
    FixedVector q{7, 7, 7};
    int index = -9;
    Fixed t = -9;
    g::FixedRoundingState = 1;
    test::DrawCounter counter;
    // (1.0, 0, 0) is the end of segment 0 and the start of segment 1: the first wins.
    EXPECT_EQ(g::ClosestPointOnPolyline(line, {65536 + 16384, 0, -16384}, q, index, t), kWideOne / 8);
    // Four draws cover the whole search over both segments. The count matters as much as the
    // distance: one draw more or less would shift the rounding of the products that follow.
    EXPECT_EQ(counter.Count(), 4);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(t, 65536);
    EXPECT_EQ(q, (FixedVector{65536, 7, 0}));   // q.y stays as it was

    // This point lies beside segment 1, which runs along x = 65536: 70000 - 65536 = 4464, and that
    // offset squared is the result.
    EXPECT_EQ(g::ClosestPointOnPolyline(line, {70000, 0, 32768}, q, index, t), WideFixed(int64_t(4464) * 4464));
    EXPECT_EQ(index, 1);

    // Fewer than two points make no segment. The largest possible distance comes back, so this
    // line cannot win a search for the nearest one, and index must change from 5 to -1 to say that
    // nothing was found.
    for (const std::vector<FixedVector>& tooShort : {std::vector<FixedVector>{}, std::vector<FixedVector>{{1, 2, 3}}}) {
        counter.Reset();
        index = 5;
        EXPECT_EQ(g::ClosestPointOnPolyline(tooShort, {}, q, index, t), INT64_MAX);
        EXPECT_EQ(index, -1);
        EXPECT_EQ(counter.Count(), 0);
    }
}

// The tangent turns from the previous segment's direction at t = 0 to the segment's own at t = 1,
// so it does not jump at a joint. Segment 0 has nothing before it and uses its own direction. Only
// x and z are written; the 5 in y must survive each call.
TEST(PolylineTangent, TurnsFromThePreviousSegment)
{
    const std::vector<FixedVector> line = {{0, 0, 0}, {65536, 0, 0}, {65536, 0, 65536}};
    FixedVector dir{0, 5, 0};
    g::PolylineTangent(line, dir, 0, 32768);
    EXPECT_EQ(dir, (FixedVector{65536, 5, 0}));
    g::PolylineTangent(line, dir, 1, 0);
    EXPECT_EQ(dir, (FixedVector{65536, 5, 0}));
    g::PolylineTangent(line, dir, 1, 65536);
    EXPECT_EQ(dir, (FixedVector{0, 5, 65536}));
    g::PolylineTangent(line, dir, 1, 32768);
    // Halfway between +x and +z both parts are equal, and at length 1 each is 65536 / sqrt(2) =
    // 46341. The tolerance of 2 leaves room for the rounding draws.
    EXPECT_NEAR(dir.x.raw, 46341, 2);
    EXPECT_NEAR(dir.z.raw, 46341, 2);
    // Repeated points (a malformed jaw) give no direction, and no fault.
    g::PolylineTangent({{3, 0, 3}, {3, 0, 3}}, dir, 0, 0);
    EXPECT_EQ(dir, (FixedVector{0, 5, 0}));
}

// ---- Cushions ------------------------------------------------------------------------

struct Cushions : testing::Test {
    Cushions()
    {
        solver.SetTableLength(4.0f);   // L = 2
        solver.SetTableWidth(2.0f);    // W = 1
        solver.AddObserver(&events);
        const float at[3] = {0, 0, 0};
        solver.AddBall(at);
        b().moving = true;
    }
    SnookerSolver::Ball& b() { return *solver.GetBall(0); }
    Fixed R() const { return solver.GetConstants().ballRadius; }
    // Where the ball's centre stands when it touches the right cushion: one radius short of the
    // half width of 1.0.
    Fixed Line() const { return kOne - R(); }

    static constexpr Fixed kOne = 65536;
    SnookerSolver solver;
    test::RecordingObserver events;
};

// Contact is judged by position alone, so a ball on the line counts as a hit even when its
// velocity of -20000 already leads away. Such a hit reports the same speed before and after, as
// only motion into the cushion is reversed.
TEST_F(Cushions, ABallOnTheLineIsClampedAndReportedEvenMovingAway)
{
    b().position = {Line(), R(), 0};
    b().velocity = {-20000, 0, 10000};
    for (int tick = 0; tick < 3; ++tick) {
        solver.CollideTable(b(), 66);
        // Puts the ball back on the line so that each tick starts in contact; three ticks must
        // give three events, since repeats are not filtered.
        b().position.x = Line();
    }
    ASSERT_EQ(events.cushionHits.size(), 3u);
    const g::CushionHitEvent& e = events.cushionHits[0];
    EXPECT_EQ(e.ball, 0);
    EXPECT_LT(e.after[0], 0.0f);   // not reversed
    EXPECT_FLOAT_EQ(e.before[0], e.after[0]);
    EXPECT_EQ(e.unset[0], 0.0f);
}

TEST_F(Cushions, AnImpactReversesWithTheRestitution)
{
    // The ball starts 100 raw units past the line and must end exactly on it, not merely be turned
    // round.
    b().position = {Line() + 100, R(), 0};
    b().velocity = {30000, 0, 0};
    solver.CollideTable(b(), 66);
    EXPECT_EQ(b().position.x, Line());
    ASSERT_EQ(events.cushionHits.size(), 1u);
    const float before = events.cushionHits[0].before[0];
    EXPECT_GT(before, 0.4f);
    // The restitution is 0.8: 30000 raw is about 0.458, so the ball should leave at about -0.366.
    // The speed before the impact is taken from the event itself.
    EXPECT_NEAR(events.cushionHits[0].after[0], -0.8f * before, 0.001f);
    EXPECT_NEAR(b().velocity.x.raw, -0.8 * before * 65536, 70);

    // The other side, and both lines of a corner in one tick: one event.
    events.cushionHits.clear();
    // Both coordinates are 5 raw units too far. Each is clamped and turned on its own, yet the two
    // walls share one event.
    b().position = {-Line() - 5, R(), -(kOne * 2 - R()) - 5};
    b().velocity = {-30000, 0, -30000};
    solver.CollideTable(b(), 66);
    EXPECT_EQ(b().position.x, -Line());
    EXPECT_EQ(b().position.z, -(kOne * 2 - R()));
    ASSERT_EQ(events.cushionHits.size(), 1u);
    EXPECT_GT(b().velocity.x, 0);
    EXPECT_GT(b().velocity.z, 0);
}

// Random impacts on the right cushion, with the normal along -x and the ball moving into the
// cushion or along it. Spin about the vertical axis may only shrink toward zero: 1000 may become
// 400 or 0, but not 1200 or -5.
TEST_F(Cushions, NeverCreateIncreaseOrReverseSideSpin)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> speed(-80000, 80000), spin(-3000000, 3000000);
    int kept = 0, removed = 0;
    for (int i = 0; i < 2000; ++i) {
        b().position = {Line(), R(), 0};
        b().velocity = {std::abs(speed(rng)), 0, speed(rng)};
        // Every fourth ball starts without side spin. With old at 0 the check below fails for
        // either sign of now, so an impact that creates spin is caught.
        const Fixed old = i % 4 == 0 ? 0 : spin(rng);
        b().angularVelocity = {spin(rng), old, spin(rng)};
        solver.CushionImpact(b(), {kOne, R(), 0}, {-kOne, 0, 0}, std::abs(speed(rng)) * 20, 13107, 66);
        const Fixed now = b().angularVelocity.y;
        if (now == 0) {
            ++removed;
            continue;
        }
        ++kept;
        ASSERT_TRUE(old > 0 ? now > 0 && now < old : now < 0 && now > old) << old.raw << " -> " << now.raw;
    }
    // Both outcomes have to turn up often, or the loop would have exercised only one of them.
    EXPECT_GT(kept, 100);
    EXPECT_GT(removed, 100);
}

// The ball touches the cushion for 50 ticks with no speed into it. Friction acting without any
// normal impact would show up here as side spin.
TEST_F(Cushions, ARollingBallAlongTheCushionGetsNoSideSpin)
{
    b().position = {Line(), R(), 0};
    b().velocity = {0, 0, 40000};
    b().angularVelocity = {-g::FixedDiv(40000, R()), 0, 0};   // rolling along +z
    for (int tick = 0; tick < 50; ++tick) {
        solver.CollideTable(b(), 66);
        ASSERT_EQ(b().angularVelocity.y, 0) << tick;
    }
}

// ---- Pockets -------------------------------------------------------------------------

// One pocket on the right side of an open 2 × 4 table, with symmetric jaws.
struct OnePocket : testing::Test {
    OnePocket()
    {
        solver.SetTableLength(4.0f);
        solver.SetTableWidth(2.0f);
        solver.AddObserver(&events);
        const float at[3] = {0, 0, 0};
        solver.AddBall(at);
    }
    // mouth is half the opening between the jaws, which lie on x = 1 and reach out to z = -0.3 and
    // 0.3. capture is the distance from the centre within which the ball falls, and outer sizes
    // the square where the pocket takes over from the cushions.
    void AddPocket(float mouth, float capture, float outer)
    {
        // Entries 0 and 1 are the jaws, the first running away from the mouth and the second
        // toward it; entry 2 is the fall path. The path drops 0.2 straight down and then runs
        // sqrt(0.2² + 0.1²) = sqrt(0.05) outward, and the sum is passed as its length. The other
        // entries stay empty.
        x::H<zo::Spline> splines[6] = {
            Line({{1.0f, 0, -mouth}, {1.0f, 0, -0.3f}}),
            Line({{1.0f, 0, 0.3f}, {1.0f, 0, mouth}}),
            Line({{1.1f, -0.05f, 0}, {1.1f, -0.25f, 0}, {1.3f, -0.35f, 0}}, 0.2f + std::sqrt(0.05f)),
        };
        const float centre[3] = {1.1f, 0, 0};
        solver.AddPocket(centre, capture, outer, splines);
    }
    SnookerSolver::Ball& b() { return *solver.GetBall(0); }
    Fixed R() const { return solver.GetConstants().ballRadius; }

    SnookerSolver solver;
    test::RecordingObserver events;
};

TEST_F(OnePocket, InsideTheOuterSquareTheCushionsAreNotExamined)
{
    AddPocket(0.1f, 0.01f, 0.3f);
    b().moving = true;
    // 500 raw units past the cushion line, where a ball away from the pocket would be clamped. The
    // jaws end 0.1 to either side and the centre is about 0.12 away, far outside the capture
    // distance of 0.01, so nothing touches the ball.
    b().position = {65536 - R() + 500, R(), 0};
    b().velocity = {1000, 0, 0};
    solver.CollideTable(b(), 66);
    EXPECT_EQ(b().position.x, 65536 - R() + 500);
    EXPECT_TRUE(events.cushionHits.empty());
}

TEST_F(OnePocket, OnlyTheFirstPocketWhoseSquareHoldsTheBall)
{
    AddPocket(0.1f, 0.5f, 0.3f);
    AddPocket(0.1f, 0.5f, 0.3f);
    b().moving = true;
    // 0.15 from the centre of both pockets, so either would capture the ball at a distance of 0.5.
    // The search has to stop at the first.
    b().position = {g::FloatToFixed(0.95f), R(), 0};
    b().velocity = {1000, 0, 0};
    solver.CollideTable(b(), 66);
    EXPECT_EQ(b().pocket, 0);
    // The list holds ball numbers, not pocket numbers: its single 0 means that ball 0 was reported
    // once.
    EXPECT_EQ(events.pockets, (std::vector<int32_t>{0}));
}

TEST_F(OnePocket, EqualJawDistancesUseTheRightJaw)
{
    AddPocket(0.02f, 0.01f, 0.3f);   // a mouth narrower than the ball
    b().moving = true;
    // Each jaw end is sqrt(0.01² + 0.02²) = 0.022 away, less than the radius of 0.03, so the ball
    // touches both.
    b().position = {g::FloatToFixed(0.99f), R(), 0};
    b().velocity = {3000, 0, 0};
    solver.CollidePocket(b(), *solver.GetPocketRecord(0), 66);
    // Both jaws end 0.02 from the mouth's middle; the ball is pushed out from the right
    // jaw's end (z = +0.02), not the left one's (z = -0.02), and turned back.
    EXPECT_EQ(b().position.x, g::FloatToFixed(1.0f) - R());
    // The ball ends up straight in front of the jaw's end: it is moved along the jaw's normal, not
    // along the line from that end to the ball.
    EXPECT_EQ(b().position.z, g::FloatToFixed(0.02f));
    EXPECT_LT(b().velocity.x, 0);
}

TEST_F(OnePocket, AJawReflectsAndKeepsTheSpeed)
{
    AddPocket(0.1f, 0.01f, 0.3f);
    b().moving = true;
    // Ahead of the lower jaw (x = 1, z in [-0.3, -0.1]), closer than a radius, moving into it.
    b().position = {g::FloatToFixed(1.0f) - R() + 300, R(), g::FloatToFixed(-0.2f)};
    // Only the x part points into the jaw and turns from 20000 to -16000; the 20000 along the jaw
    // stays. Friction may then bend the direction, but the length is brought back to sqrt(16000² +
    // 20000²), about 25612.
    b().velocity = {20000, 0, 20000};
    // The speed after the reflection (0.8 of the normal part) is kept through the friction.
    const Fixed speed = g::FixedLength({-16000, 0, 20000});
    solver.CollidePocket(b(), *solver.GetPocketRecord(0), 66);
    EXPECT_EQ(b().position.x, g::FloatToFixed(1.0f) - R());
    EXPECT_LT(b().velocity.x, 0);
    EXPECT_GT(b().velocity.z, 0);
    EXPECT_NEAR(g::FixedLength(b().velocity).raw, speed.raw, 4);
    EXPECT_EQ(b().velocity.y, 0);
    EXPECT_TRUE(events.pockets.empty());
}

TEST_F(OnePocket, AHeadOnJawImpactWithoutRestitutionLeavesAStillBall)
{
    // The jaws take their restitution from this setting. At 0 the head-on speed vanishes and there
    // is none along the jaw, so the step that restores the speed meets a zero vector and must
    // leave it at zero.
    solver.SetBallTableRestitution(0.0f);
    AddPocket(0.1f, 0.01f, 0.3f);
    b().moving = true;
    b().position = {g::FloatToFixed(1.0f) - R() + 300, R(), g::FloatToFixed(-0.2f)};
    b().velocity = {20000, 0, 0};
    solver.CollidePocket(b(), *solver.GetPocketRecord(0), 66);
    EXPECT_EQ(b().velocity, FixedVector{});   // no direction left to scale
    // The impact does not end the motion by itself: the flag stays set although the velocity is
    // zero.
    EXPECT_TRUE(b().moving);
}

TEST_F(OnePocket, TouchesPocketJawMeasuresBothJaws)
{
    AddPocket(0.1f, 0.01f, 0.3f);
    const SnookerSolver::Pocket& p = *solver.GetPocketRecord(0);
    g::FixedRoundingState = 6;
    test::DrawCounter counter;
    EXPECT_TRUE(solver.TouchesPocketJaw({g::FloatToFixed(0.98f), 0, g::FloatToFixed(0.2f)}, p));
    // This query steps the same generator as the motion does, so calling it more or less often
    // changes later rounding.
    EXPECT_EQ(counter.Count(), 8);
    EXPECT_FALSE(solver.TouchesPocketJaw({g::FloatToFixed(1.0f), 0, 0}, p));   // in the mouth
    EXPECT_FALSE(solver.TouchesPocketJaw({g::FloatToFixed(0.9f), 0, g::FloatToFixed(0.2f)}, p));
}

TEST_F(OnePocket, OnTheBedInsideTheCushionLinesAndOutOfThePocketMouth)
{
    AddPocket(0.1f, 0.06f, 0.3f);
    // The radius is 0.03, so the side cushion lines lie at x = -0.97 and 0.97, and the rows at
    // 0.95 and 0.975 fall on either side of one.
    const struct { float x, z; bool onBed; } cases[] = {
        {0.0f, 0.0f, true},
        {0.98f, 0.2f, false},   // in the pocket's square and nearer than a radius to its jaw
        {0.95f, 0.0f, true},    // in the square, clear of the jaws, inside the cushion lines
        {0.975f, 0.0f, false},  // clear of the jaws but beyond the cushion line
        {-0.98f, 0.0f, false},
        // The point is scaled by 65535: up to two units beyond the line z = L - R
        // (129106 raw) still count.
        {0.0f, 129106 / 65536.0f, true},
        {0.0f, 129107 / 65536.0f, true},
        {0.0f, 129108 / 65536.0f, false},
    };
    for (const auto& c : cases) {
        const float point[3] = {c.x, 0.5f, c.z};
        EXPECT_EQ(solver.IsOnBed(point), c.onBed) << c.x << ", " << c.z;
    }
}

// The fall has two phases. While y is 0 or more the ball crosses the lip, and fallStart holds the
// place where it was captured. At y = -1 raw it joins the path, and fallStart[0] changes its
// meaning to the distance covered along the path, beginning at 0.
TEST_F(OnePocket, CaptureThenAStraightRollAndTheFallDownThePath)
{
    AddPocket(0.1f, 0.06f, 0.3f);
    SnookerSolver::Ball& ball = b();
    ball.moving = true;
    ball.position = {g::FloatToFixed(1.06f), R(), 0};
    ball.velocity = {5000, 0, 0};   // 0.076: at most 0.1, so it rolls straight to the path's start
    solver.CollideTable(ball, 66);
    ASSERT_EQ(events.pockets, (std::vector<int32_t>{0}));
    ASSERT_EQ(ball.pocket, 0);
    EXPECT_TRUE(ball.moving);
    EXPECT_FLOAT_EQ(ball.fallStart[0], g::FixedToFloat(g::FloatToFixed(1.06f)));
    EXPECT_EQ(ball.fallTime, 0.0f);

    // Over the lip: x and z on the line from the start to the first point of the path.
    int ticks = 0;
    // The limit turns a ball that never gets over the lip into a failed check instead of an
    // endless loop. ticks runs on into the second loop, so 20000 is the limit for both together.
    while (ball.position.y >= 0 && ticks < 10000) {
        solver.MoveBall(ball, 66);
        ++ticks;
        EXPECT_NEAR(g::FixedToFloat(ball.position.z), 0.0f, 1e-4f);
        EXPECT_GE(g::FixedToFloat(ball.position.x), 1.06f - 1e-4f);
        EXPECT_LE(g::FixedToFloat(ball.position.x), 1.1f + 1e-4f);
    }
    ASSERT_EQ(ball.position.y, -1);
    EXPECT_EQ(ball.position.x, g::FloatToFixed(1.1f));
    EXPECT_LT(ball.velocity.y, 0);
    EXPECT_EQ(ball.fallStart[0], 0.0f);

    // Down the path to its end, where it rests.
    while (ball.moving && ticks < 20000) {
        solver.MoveBall(ball, 66);
        ++ticks;
        EXPECT_LT(ball.position.y, 0);
    }
    EXPECT_FALSE(ball.moving);
    EXPECT_TRUE(ball.pocketedThisShot);
    EXPECT_EQ(solver.GetPocketRecord(0)->ballsInside, 1);
    EXPECT_EQ(ball.velocity, FixedVector{});
    EXPECT_NEAR(g::FixedToFloat(ball.position.x), 1.3f, 1e-3f);
}

TEST_F(OnePocket, TheThirdBallRestsFourRadiiShortOfThePathsEnd)
{
    AddPocket(0.1f, 0.06f, 0.3f);
    SnookerSolver::Pocket& p = *solver.GetPocketRecord(0);
    // The two balls inside take a diameter each, so the third stops 2 · 2R = 4R early: with a path
    // of about 0.424 and R = 0.03 it rests at about 0.304.
    p.ballsInside = 2;
    SnookerSolver::Ball& ball = b();
    ball.moving = true;
    ball.pocket = 0;
    // This is the state a ball has once it is over the lip, so the test can start on the path
    // without a capture.
    ball.position = {g::FloatToFixed(1.1f), -1, 0};
    ball.velocity = {0, -65536, 0};
    ball.fallStart[0] = 0.0f;
    for (int tick = 0; tick < 5000 && ball.moving; ++tick)
        solver.MoveBall(ball, 66);
    ASSERT_FALSE(ball.moving);
    EXPECT_EQ(p.ballsInside, 3);
    const float length = p.splines[2]->m_fLength;
    EXPECT_FLOAT_EQ(ball.fallStart[0], length - g::FixedToFloat(R() * 4));
}

TEST_F(OnePocket, AFastCaptureCurvesOverTheLip)
{
    AddPocket(0.1f, 0.06f, 0.3f);
    SnookerSolver::Ball& ball = b();
    ball.moving = true;
    ball.position = {g::FloatToFixed(1.06f), R(), 0};
    // 30000 raw is about 0.46, above the limit of 0.1 for the straight roll, so the ball crosses
    // the lip the other way, with some sideways speed as well.
    ball.velocity = {30000, 0, 3000};
    solver.CollideTable(ball, 66);
    ASSERT_EQ(ball.pocket, 0);
    float highest = 0;
    int ticks = 0;
    for (; ticks < 20000 && ball.moving; ++ticks) {
        solver.MoveBall(ball, 66);
        highest = std::max(highest, g::FixedToFloat(ball.position.y));
    }
    EXPECT_FALSE(ball.moving);
    EXPECT_GT(highest, 0.0f);
    EXPECT_TRUE(ball.pocketedThisShot);
}

TEST_F(OnePocket, APocketWithoutAFallPathStillEndsTheFall)
{
    // Only the jaws are filled in, so the entry for the fall path is empty. The ball must still
    // come to rest below the bed.
    x::H<zo::Spline> splines[6] = {Line({{1.0f, 0, -0.1f}, {1.0f, 0, -0.3f}}), Line({{1.0f, 0, 0.3f}, {1.0f, 0, 0.1f}})};
    const float centre[3] = {1.1f, 0, 0};
    solver.AddPocket(centre, 0.06f, 0.3f, splines);
    SnookerSolver::Ball& ball = b();
    ball.moving = true;
    ball.position = {g::FloatToFixed(1.06f), R(), 0};
    ball.velocity = {5000, 0, 0};
    solver.CollideTable(ball, 66);
    ASSERT_EQ(ball.pocket, 0);
    for (int tick = 0; tick < 20000 && ball.moving; ++tick)
        solver.MoveBall(ball, 66);
    EXPECT_FALSE(ball.moving);
    EXPECT_LT(ball.position.y, 0);
}

TEST(FullTablePockets, BallsRolledAtEveryPocketDropIn)
{
    SnookerSolver s;
    test::SetUpTable(s);
    test::RackBalls(s);
    s.Start();
    test::RecordingObserver events;
    s.AddObserver(&events);
    // Each pocket in turn: a lone ball near the middle of the table sent at its centre.
    const float targets[6][2] = {{-0.885f, -1.76f}, {0.885f, -1.76f}, {-0.905f, 0.0f},
                                 {0.905f, 0.0f},    {-0.885f, 1.76f}, {0.885f, 1.76f}};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        std::vector<test::BallSpot> layout(test::kBallCount, {NAN, 0});
        // For a corner pocket the ball starts 0.5 from the middle, on the target's side; for a
        // middle pocket it starts at the very centre.
        layout[0] = {0.0f, 0.5f * (targets[p][1] > 0 ? 1.0f : targets[p][1] < 0 ? -1.0f : 0.0f)};
        test::ApplyLayout(s, layout);
        s.ClearMarks();
        // Without this the list would still hold the ball from the round before, and the check for
        // exactly one entry would fail.
        events.pockets.clear();
        test::StrikeShot(s, 0, {targets[p][0], targets[p][1], 0.0f, 0.0f, 0.3f, 100u + p});
        ASSERT_GT(test::RunToRest(s, 0.04f, 5000), 0);
        EXPECT_EQ(events.pockets, (std::vector<int32_t>{0}));
        EXPECT_TRUE(s.IsBallPocketedThisShot(0));
        EXPECT_EQ(s.GetBall(0)->pocket, p);
    }
}

} // namespace
