/*
 * Pins down the solver's data model: constants, balls, pockets, observers and the takeover of a
 * synchronised state. Numbers are fixed point with 65536 as 1.0, and expected values are mostly
 * given raw. Rounding draws on the global g::FixedRoundingState, so several tests set that state
 * first, then count the draws or replay the same multiplications to get the exact result. Balls
 * and pockets are addressed by index in the order of adding, and the fixtures size the table
 * before placing anything, because AddBall checks against the cushions.
 */
#include "game/physics/snooker_solver.h"
#include "tests/game/physics/DrawCounter.h"
#include "tests/game/physics/FixedPrint.h"
#include "tests/game/physics/PhysicsTestSupport.h"
#include "tests/game/physics/RecordingObserver.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using g::Fixed;
using g::FixedVector;
using g::SnookerSolver;
using test::Line;

TEST(SolverModel, ConstructionDefaults)
{
    g::FixedRoundingState = 1000;
    const uint32_t before = g::FixedRoundingState;
    SnookerSolver s;
    EXPECT_EQ(test::DrawsBetween(before, g::FixedRoundingState), 2);

    // Rewound to the state the constructor started from, the same two multiplications in the same
    // order must round the same way. 1966 · 1966 / 65536 is 58.98, so the square is 58 or 59, and
    // 0.4 of it (26214 raw) ends as 23 or 24 depending on the draws. That is why the expected
    // factor is computed here and not written as a number.
    g::FixedRoundingState = before;
    const Fixed square = g::FixedMul(1966, 1966);
    EXPECT_TRUE(square == 58 || square == 59);
    EXPECT_EQ(s.GetInertiaFactor(), g::FixedMul(square, 26214));

    const g::SnookerConstants& c = s.GetConstants();
    // 1966 is 0.03, 9830400 is 150.0 and 21823488 is 333.0. Two defaults are rounded up where the
    // setters would truncate: 0.8 · 65536 = 52428.8 stands as 52429, and a tick of 0.001 · 65536 =
    // 65.5 as 66. Setting the same decimals through the properties gives 52428 and 65.
    const struct { const char* name; Fixed value, expected; } rows[] = {
        {"half length", c.halfTableLength, 65536}, {"half width", c.halfTableWidth, 65536},
        {"radius", c.ballRadius, 1966}, {"mass", c.ballMass, 26214},
        {"ball-ball friction", c.ballBallFriction, 65536}, {"ball-table friction", c.ballTableFriction, 65536},
        {"cushion friction", c.ballCushionFriction, 6000}, {"ball-ball restitution", c.ballBallRestitution, 58982},
        {"cushion restitution", c.ballCushionRestitution, 52429}, {"table speed", c.tableSpeed, 9830400},
        {"loss rotation", c.lossRotation, 524288}, {"kick low", c.maxKickAccLow, 21823488},
        {"kick middle", c.maxKickAccMiddle, 43646976}, {"kick high", c.maxKickAccHigh, 65536000},
        {"side coef", c.sideSpinKickCoef, 65536}, {"top coef", c.topSpinKickCoef, 65536},
        {"bottom coef", c.bottomSpinKickCoef, 65536}, {"side impulse", c.sideImpulseFromSideSpin, 0},
        {"time tick", s.GetTimeTickFixed(), 66}, {"accumulator", s.GetTimeAccumulator(), 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.value, r.expected);
    }
    EXPECT_TRUE(s.GetSideSpinTable().empty());
    EXPECT_FALSE(s.bLogKick || s.ShowCueBallTrail || s.IsPaused() || s.IsRunning() || s.IsShotInProgress());
    EXPECT_FLOAT_EQ(s.fSideHeight, 0.045f);
    EXPECT_FLOAT_EQ(s.GetSpeed(), 1.0f);
    EXPECT_EQ(s.GetBallCount(), 0);
    EXPECT_EQ(s.GetPocketCount(), 0);
}

TEST(SolverModel, StorageOrderOfTheConstants)
{
    // kOrder holds pointers to members, so an index selects a constant. A position is recognised
    // by its default, for instance 7 and 8 by 58982 and 52429, which would show if the two
    // restitutions changed places.
    g::SnookerConstants c;
    EXPECT_EQ(c.*g::SnookerConstants::kOrder[0], 65536);
    EXPECT_EQ(c.*g::SnookerConstants::kOrder[2], 1966);
    EXPECT_EQ(c.*g::SnookerConstants::kOrder[6], 6000);
    EXPECT_EQ(c.*g::SnookerConstants::kOrder[7], 58982);
    EXPECT_EQ(c.*g::SnookerConstants::kOrder[8], 52429);
    EXPECT_EQ(c.*g::SnookerConstants::kOrder[13], 65536000);
    EXPECT_EQ(c.*g::SnookerConstants::kOrder[17], 0);
}

TEST(SolverModel, PropertiesConvertByTruncation)
{
    SnookerSolver s;
    s.SetTableLength(3.5f);
    EXPECT_EQ(s.GetConstants().halfTableLength, 114688);
    EXPECT_FLOAT_EQ(s.GetTableLength(), 3.5f);

    s.SetTableWidth(3.0f / 65536.0f);   // 3 raw: half truncates to 1
    EXPECT_EQ(s.GetConstants().halfTableWidth, 1);
    EXPECT_FLOAT_EQ(s.GetTableWidth(), 2.0f / 65536.0f);

    s.SetBallBallRestitution(0.95f);
    EXPECT_EQ(s.GetConstants().ballBallRestitution, 62259);
    EXPECT_FLOAT_EQ(s.GetBallBallRestitution(), 0.94999695f);
    // The property called BallTableRestitution writes the cushion restitution; the ball-ball value
    // set just above must stay as it is.
    s.SetBallTableRestitution(0.5f);
    EXPECT_EQ(s.GetConstants().ballCushionRestitution, 32768);
    EXPECT_EQ(s.GetConstants().ballBallRestitution, 62259);

    // -0.00101 · 65536 = -66.19: truncation goes toward zero, where rounding down would give -67.
    // This setter takes a negative tick as it comes, while ApplyPhysSync refuses one.
    s.SetTimeTick(-0.00101f);
    EXPECT_EQ(s.GetTimeTickFixed(), -66);
    s.SetSideSpinTable({0.5f, 1.0f});
    EXPECT_EQ(s.GetSideSpinTable(), (std::vector<float>{0.5f, 1.0f}));
}

TEST(SolverModel, RadiusSetterRederivesTheInertiaFactorWithTwoDraws)
{
    SnookerSolver s;
    s.SetBallMass(5.0f);
    g::FixedRoundingState = 31;
    test::DrawCounter counter;
    s.SetBallRadius(0.5f);
    EXPECT_EQ(counter.Count(), 2);
    EXPECT_EQ(s.GetConstants().ballRadius, 32768);
    // 0.5 squared is exactly 16384, but 0.4 of that is 16384 · 26214 / 65536 = 6553.5, so a draw
    // decides between 6553 and 6554. Replaying from state 31 gives the expected value only while
    // the setter multiplies in this order.
    g::FixedRoundingState = 31;
    const Fixed square = g::FixedMul(32768, 32768);
    EXPECT_EQ(square, 16384);
    EXPECT_EQ(s.GetInertiaFactor(), g::FixedMul(square, 26214));   // 0.4 of it, independent of the mass
}

struct TableSolver : testing::Test {
    TableSolver()
    {
        solver.SetTableLength(4.0f);   // L = 2.0
        solver.SetTableWidth(2.0f);    // W = 1.0
    }
    // Integers of this size, and their quotients by a power of two, are exact in a float, so the
    // solver's conversion gets back the very raw value the test named.
    float Edge(int32_t raw) const { return static_cast<float>(raw) / 65536.0f; }

    SnookerSolver solver;
    // Must equal the solver's default radius, which this fixture does not change.
    const int32_t r = 1966;
};

TEST_F(TableSolver, AddBallAcceptsTheCushionLineAndNoFurther)
{
    // A centre may come within one radius of the table's edge: 65536 - 1966 = 63570 across (x) and
    // 131072 - 1966 = 129106 along (z). On that line the ball is accepted; one raw unit further
    // gives -1.
    const int32_t w = 65536 - r, l = 131072 - r;
    const struct { int32_t x, z; int expected; } cases[] = {
        {w, 0, 0}, {w + 1, 0, -1}, {-w, 0, 0}, {-w - 1, 0, -1},
        {0, l, 0}, {0, l + 1, -1}, {0, -l, 0}, {0, -l - 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        solver.ClearBalls();
        const float at[3] = {Edge(c.x), 0.5f, Edge(c.z)};
        EXPECT_EQ(solver.AddBall(at), c.expected);
    }
    solver.ClearBalls();
    const float onLine[3] = {0, 0.5f, Edge(-l)};
    ASSERT_EQ(solver.AddBall(onLine), 0);
    const SnookerSolver::Ball* b = solver.GetBall(0);
    EXPECT_EQ(b->position, (FixedVector{0, r, -l}));   // the height is always the radius
    EXPECT_EQ(b->index, 0);
    EXPECT_EQ(b->orientation, g::FixedMatrix{});
    EXPECT_FALSE(b->moving);
    EXPECT_EQ(b->pocket, -1);
}

TEST_F(TableSolver, AddBallDecidesTheOverlapWithoutDraws)
{
    const float first[3] = {0, 0, 0};
    ASSERT_EQ(solver.AddBall(first), 0);
    // 4·((R·R) >> 16) = 232; a centre 3899 away squares (truncated) to 231, 3900 to 232.
    g::FixedRoundingState = 5;
    // Two radii are 3932, yet 3900 is far enough below, since both sides of the comparison are
    // truncated and equality counts as clear.
    const float tooClose[3] = {Edge(3899), 0, 0};
    EXPECT_EQ(solver.AddBall(tooClose), -1);
    // Each axis is truncated on its own: 2757 squared / 65536 is 115.98, kept as 115, so the sum
    // is 230 and the ball is refused.
    const float diagonalClose[3] = {Edge(2757), 0, Edge(2757)};   // 115 + 115 < 232
    EXPECT_EQ(solver.AddBall(diagonalClose), -1);
    const float justClear[3] = {Edge(3900), 0, 0};
    EXPECT_EQ(solver.AddBall(justClear), 1);
    EXPECT_EQ(g::FixedRoundingState, 5u);
}

TEST_F(TableSolver, AddBallWithMatrixTakesTheRowsAndDrawsPerComparedBall)
{
    // Rows 0 to 2 are the orientation and row 3 is the position, whose height of 7.0 is replaced
    // by the radius.
    float m[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0.25f, 7.0f, -0.5f, 1}};
    g::FixedRoundingState = 9;
    test::DrawCounter counter;
    ASSERT_EQ(solver.AddBallWithMatrix(m), 0);
    EXPECT_EQ(counter.Count(), 1);   // 4R² only
    const SnookerSolver::Ball& b = *solver.GetBall(0);
    EXPECT_EQ(b.orientation.row[0], (FixedVector{0, 65536, 0}));
    EXPECT_EQ(b.orientation.row[1], (FixedVector{-65536, 0, 0}));
    EXPECT_EQ(b.position, (FixedVector{16384, r, -32768}));

    m[3][0] = -0.25f;
    ASSERT_EQ(solver.AddBallWithMatrix(m), 1);
    // Clear of both earlier balls, so it is compared with each: one draw for 4R² and two for each
    // distance, 5 in all.
    m[3][0] = 0.5f;
    counter.Reset();
    ASSERT_EQ(solver.AddBallWithMatrix(m), 2);
    EXPECT_EQ(counter.Count(), 1 + 2 * 2);

    // An overlap with ball 0 ends the comparisons there.
    m[3][0] = 0.25f;
    // The spot is that of ball 0, so the count stops at 1 + 2 = 3; comparing with all three balls
    // would take 7.
    counter.Reset();
    EXPECT_EQ(solver.AddBallWithMatrix(m), -1);
    EXPECT_EQ(counter.Count(), 1 + 2);

    // Outside the cushions: refused before any draw.
    m[3][0] = 2.0f;
    counter.Reset();
    EXPECT_EQ(solver.AddBallWithMatrix(m), -1);
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(TableSolver, AddBallWithMatrixAtExactlyTwoRadiiDependsOnTheDraws)
{
    // 4R² rounds to 232 or 236, the square of 2R to 235 or 236: the draws decide.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // 4R² is four times a rounded square, 4 · 58 or 4 · 59, while the distance is squared as a
    // whole. A squared distance of 235 against 236 is refused, and either value against 232 is
    // accepted, so one position can give both answers.
    int accepted = 0, refused = 0;
    for (uint32_t seed = 0; seed < 256; ++seed) {
        solver.ClearBalls();
        m[3][0] = 0;
        ASSERT_EQ(solver.AddBallWithMatrix(m), 0);
        m[3][0] = Edge(2 * r);
        // Set after ball 0 is added, because that call draws as well. The product wraps at 32
        // bits, and as the factor is odd, the 256 seeds give 256 different states.
        g::FixedRoundingState = seed * 2654435761u;
        ++(solver.AddBallWithMatrix(m) >= 0 ? accepted : refused);
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(TableSolver, BallMatrixAndPositionAccessors)
{
    const float at[3] = {0.5f, 0, -0.25f};
    ASSERT_EQ(solver.AddBall(at), 0);
    float m[4][4];
    solver.GetBallMatrix(0, m);
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, r / 65536.0f, -0.25f, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(m[i][j], expected[i][j]) << i << j;

    float untouched[4][4] = {{7}};
    float p[3] = {7, 7, 7};
    bool moving = true, inPocket = true;
    for (int bad : {-1, 1}) {
        solver.GetBallMatrix(bad, untouched);
        solver.GetBallPosition(bad, p);
        solver.GetBallVelocity(bad, p);
        solver.GetBallState(bad, moving, inPocket);
        EXPECT_FALSE(solver.IsBallPocketedThisShot(bad));
        EXPECT_EQ(solver.GetBall(bad), nullptr);
    }
    EXPECT_EQ(untouched[0][0], 7);
    EXPECT_EQ(p[0], 7);
    EXPECT_TRUE(moving && inPocket);
}

TEST_F(TableSolver, PlaceBallClearancesAndGuard)
{
    // Ball 0 stays at the centre, ball 1 is the one moved, and ball 2 is put below the cloth by
    // SetBallPosition, which unlike PlaceBall keeps the height it is given.
    const float spots[3][3] = {{0, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}};
    for (const auto& spot : spots)
        ASSERT_GE(solver.AddBall(spot), 0);
    // Ball 2 lies in a pocket (negative height): it is never in the way.
    const float below[3] = {0.0f, -0.1f, 0.3f};
    solver.SetBallPosition(2, below);

    // c1 = 4·(R + 6)² (236 or 240 after rounding), c2 = 4·(R + 40)² (244 or 248): the centres
    // 2R + 50 apart (241 or 242) are clear without the guard, not with it.
    const struct { float x, z; int guarded; bool ok; } cases[] = {
        {Edge(2 * r + 50), 0.0f, -1, true},
        {Edge(2 * r + 50), 0.0f, 1, false},   // the moved ball itself is guarded
        {Edge(2 * r + 50), 0.0f, 0, false},   // the ball it comes near is guarded
        {Edge(2 * r + 50), 0.0f, 2, true},    // a third ball guarded changes nothing here
        {Edge(2 * r + 150), 0.0f, 0, true},
        {Edge(2 * r - 50), 0.0f, -1, false},
        {0.0f, 0.3f, -1, true},               // on the potted ball's x-z spot
        {1.0f, 0.0f, -1, false},              // beyond the cushion line
    };
    // The cases share one solver without clearing it. That works because the moved ball is not
    // compared with itself, so the place where the previous case left ball 1 has no influence, and
    // balls 0 and 2 stay put.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " guard " << c.guarded);
        SnookerSolver::Ball& b = *solver.GetBall(1);
        const FixedVector before = b.position;
        b.velocity = {100, 0, 100};
        b.moving = true;
        b.pocket = 3;
        const float at[3] = {c.x, 0.9f, c.z};
        // At 2R + 150 the squared distance is 254 or 255, beyond even the guarded limit of 248. At
        // 2R - 50 it is 229 or 230, below the smallest unguarded limit, 236.
        EXPECT_EQ(solver.PlaceBall(1, at, c.guarded), c.ok);
        if (c.ok) {
            EXPECT_EQ(b.position, (FixedVector{g::FloatToFixed(c.x), r, g::FloatToFixed(c.z)}));
            EXPECT_EQ(b.pocket, -1);
            EXPECT_EQ(b.velocity, FixedVector{});
            EXPECT_TRUE(b.moving);   // left as it was
        } else {
            EXPECT_EQ(b.position, before);
            EXPECT_EQ(b.pocket, 3);
        }
    }
    const float anywhere[3] = {0, 0, 0.7f};
    EXPECT_FALSE(solver.PlaceBall(3, anywhere, -1));
}

TEST_F(TableSolver, PlaceBallDrawsTwoThresholdsThenTwoPerComparedBall)
{
    // Both clearances are computed even when no ball is guarded, and ball 0 is not compared with
    // itself: 2 draws for the thresholds and 2 for each of the other two balls, 6 in all.
    for (float x : {0.0f, 0.4f, -0.4f}) {
        const float at[3] = {x, 0, 0.5f};
        ASSERT_GE(solver.AddBall(at), 0);
    }
    const float to[3] = {0.2f, 0, -0.5f};
    g::FixedRoundingState = 3;
    test::DrawCounter counter;
    EXPECT_TRUE(solver.PlaceBall(0, to, -1));
    EXPECT_EQ(counter.Count(), 2 + 2 * 2);
}

TEST_F(TableSolver, PositionSettersPottingAndMarks)
{
    const float at[3] = {0, 0, 0};
    ASSERT_EQ(solver.AddBall(at), 0);
    SnookerSolver::Ball& b = *solver.GetBall(0);
    b.velocity = {5, 6, 7};
    b.angularVelocity = {1, 2, 3};
    b.moving = true;
    const float to[3] = {0.25f, -0.5f, 0.75f};
    // The height is stored as given, -0.5 as -32768. The previous position has to move along,
    // because a search for contacts starts from it and would otherwise run from the ball's old
    // place.
    solver.SetBallPosition(0, to);
    EXPECT_EQ(b.position, (FixedVector{16384, -32768, 49152}));
    EXPECT_EQ(b.previousPosition, b.position);
    EXPECT_EQ(b.velocity, FixedVector{});
    EXPECT_EQ(b.angularVelocity, FixedVector{});
    EXPECT_FALSE(b.moving);

    // No pocket to put it in: nothing happens.
    solver.SetBallPotted(0, true);
    EXPECT_EQ(b.pocket, -1);
    x::H<zo::Spline> none[6];
    const float centre[3] = {1, 0, 2};
    solver.AddPocket(centre, 0.1f, 0.2f, none);
    solver.AddPocket(centre, 0.1f, 0.2f, none);
    solver.SetBallPotted(0, true);
    EXPECT_EQ(b.pocket, 0);
    bool moving = true, inPocket = false;
    solver.GetBallState(0, moving, inPocket);
    EXPECT_FALSE(moving);
    EXPECT_TRUE(inPocket);
    solver.SetBallPotted(0, false);
    EXPECT_EQ(b.pocket, -1);

    b.pocketedThisShot = true;
    solver.GetPocketRecord(1)->ballsInside = 2;
    EXPECT_TRUE(solver.IsBallPocketedThisShot(0));
    solver.ResetMarks();
    EXPECT_FALSE(solver.IsBallPocketedThisShot(0));
    EXPECT_EQ(solver.GetPocketRecord(1)->ballsInside, 0);

    solver.SetBallPositionFixed(0, {1, 2, 3});
    EXPECT_EQ(b.position, (FixedVector{1, 2, 3}));
    solver.ClearBalls();
    EXPECT_EQ(solver.GetBallCount(), 0);
}

TEST(SolverPockets, AddAndGetPocket)
{
    SnookerSolver s;
    // Entry 0 becomes the left jaw, entry 1 the right jaw and entry 2 the path; the other three
    // are null. The coordinates are chosen to convert exactly, as in 1.5 · 65536 = 98304.
    x::H<zo::Spline> splines[6] = {Line({{1, 0, 2}, {1.5f, 0, 2.5f}}), Line({{-1, 0, 0.5f}}), Line({{0, -1, 0}})};
    const float centre[3] = {0.5f, 0.25f, -0.125f};
    EXPECT_EQ(s.AddPocket(centre, 0.0625f, 0.125f, splines), 0);
    EXPECT_EQ(s.AddPocket(centre, 0.0625f, 0.125f, splines), 1);
    EXPECT_EQ(s.GetPocketCount(), 2);

    FixedVector position;
    Fixed capture, outer;
    std::vector<FixedVector> left, right;
    x::H<zo::Spline> path;
    s.GetPocket(1, position, capture, outer, left, right, path);
    EXPECT_EQ(position, (FixedVector{32768, 16384, -8192}));
    EXPECT_EQ(capture, 4096);
    EXPECT_EQ(outer, 8192);
    EXPECT_EQ(left, (std::vector<FixedVector>{{65536, 0, 131072}, {98304, 0, 163840}}));
    EXPECT_EQ(right, (std::vector<FixedVector>{{-65536, 0, 32768}}));
    EXPECT_EQ(path.GetPtr(), splines[2].GetPtr());

    FixedVector untouched{7, 7, 7};
    s.GetPocket(2, untouched, capture, outer, left, right, path);
    s.GetPocket(-1, untouched, capture, outer, left, right, path);
    EXPECT_EQ(untouched, (FixedVector{7, 7, 7}));
}

TEST(SolverObservers, RemoveTakesTheFirstEntryOnly)
{
    SnookerSolver s;
    const float at[3] = {0, 0, 0};
    s.AddBall(at);
    test::RecordingObserver a, b;
    s.AddObserver(&a);
    s.AddObserver(&b);
    // The list allows duplicates and an observer is told once per entry, so the first strike gives
    // a two events. Removing a takes away one entry and leaves the other, so the second strike
    // adds one more, making three.
    s.AddObserver(&a);
    s.StrikeAndNotify(0, {-1966, 1966, 0}, {65536, 0, 0}, 30000, 1);
    EXPECT_EQ(a.cueHits.size(), 2u);
    EXPECT_EQ(b.cueHits.size(), 1u);
    s.RemoveObserver(&a);
    s.RemoveObserver(&b);
    s.RemoveObserver(&b);   // not in the list any more: nothing happens
    s.StrikeAndNotify(0, {-1966, 1966, 0}, {65536, 0, 0}, 30000, 1);
    EXPECT_EQ(a.cueHits.size(), 3u);
    EXPECT_EQ(b.cueHits.size(), 1u);
}

struct PhysSync : testing::Test {
    PhysSync()
    {
        solver.SetTableLength(4.0f);
        solver.SetTableWidth(2.0f);
        const float at[3] = {0.25f, 0, 0.5f};
        solver.AddBall(at);
        solver.GetBall(0)->moving = true;
        x::H<zo::Spline> none[6];
        for (int i = 0; i < 2; ++i) {
            const float centre[3] = {float(i), 0, 1};
            splines[i][0] = Line({{0, 0, 0}, {1, 0, 0}});
            splines[i][2] = Line({{0, -1, 0}, {0, -2, 0}});
            solver.AddPocket(centre, 0.05f, 0.1f, splines[i]);
            // Counts of 1 and 2 let a test tell pockets that were kept from rebuilt ones, which
            // start at 0.
            solver.GetPocketRecord(i)->ballsInside = i + 1;
        }
        data.constants.halfTableLength = 100000;
        data.constants.halfTableWidth = 50000;
        data.constants.ballRadius = 1700;
        data.constants.ballMass = 9000;
        data.constants.sideImpulseFromSideSpin = -77;
        data.sideSpinTable = {0.25f, 0.5f};
        data.timeTick = 70;
        // Does not fit the radius on purpose: 0.4 · 1700² / 65536 is about 17.6, so a factor
        // derived again from the radius would be noticed.
        data.inertiaFactor = 31;
    }
    g::PhysSyncPocket Pocket(int32_t x) const
    {
        // x identifies the pocket, and the jaws have two and three points so that swapped sides
        // show. The y of each shape's point is its place in the array.
        g::PhysSyncPocket p;
        p.position = {x, 0, 3};
        p.captureRadius = 400;
        p.outerRadius = 900;
        p.leftJaw = {{1, 0, 1}, {2, 0, 2}};
        p.rightJaw = {{3, 0, 3}, {4, 0, 4}, {5, 0, 5}};
        for (int i = 0; i < 3; ++i)
            p.shapes[i] = Line({{float(x), float(i), 0}});
        return p;
    }

    SnookerSolver solver;
    x::H<zo::Spline> splines[2][6];
    g::PhysSyncData data;
};

TEST_F(PhysSync, TakesOverTheConstantsRawAndKeepsTheBalls)
{
    const SnookerSolver::Ball before = *solver.GetBall(0);
    data.pockets = {Pocket(10), Pocket(20)};
    EXPECT_TRUE(solver.ApplyPhysSync(data));
    const g::SnookerConstants& c = solver.GetConstants();
    EXPECT_EQ(c.halfTableLength, 100000);
    EXPECT_FLOAT_EQ(solver.GetTableLength(), 200000 / 65536.0f);
    EXPECT_FLOAT_EQ(solver.GetTableWidth(), 100000 / 65536.0f);
    EXPECT_EQ(c.ballRadius, 1700);
    EXPECT_EQ(c.sideImpulseFromSideSpin, -77);
    EXPECT_EQ(c.maxKickAccHigh, 65536000);
    EXPECT_EQ(solver.GetSideSpinTable(), data.sideSpinTable);
    EXPECT_EQ(solver.GetTimeTickFixed(), 70);
    EXPECT_EQ(solver.GetInertiaFactor(), 31);   // taken as sent, not derived from the radius

    // As many pockets as before: copied in place, handles and counts kept.
    ASSERT_EQ(solver.GetPocketCount(), 2);
    SnookerSolver::Pocket& p = *solver.GetPocketRecord(1);
    EXPECT_EQ(p.position, (FixedVector{20, 0, 3}));
    EXPECT_EQ(p.captureRadius, 400);
    EXPECT_EQ(p.outerRadius, 900);
    EXPECT_EQ(p.leftJaw.size(), 2u);
    EXPECT_EQ(p.rightJaw.size(), 3u);
    EXPECT_EQ(p.splines[0].GetPtr(), splines[1][0].GetPtr());
    EXPECT_EQ(p.splines[2].GetPtr(), splines[1][2].GetPtr());
    EXPECT_EQ(p.ballsInside, 2);

    const SnookerSolver::Ball& after = *solver.GetBall(0);
    EXPECT_EQ(after.position, before.position);
    EXPECT_TRUE(after.moving);
}

TEST_F(PhysSync, ADifferentPocketCountRebuildsTheList)
{
    data.pockets = {Pocket(10), Pocket(20), Pocket(30)};
    data.pockets[2].leftJaw = {{9, 0, 9}};   // a single point makes no jaw
    solver.GetBall(0)->pocket = 1;
    ASSERT_TRUE(solver.ApplyPhysSync(data));
    ASSERT_EQ(solver.GetPocketCount(), 3);
    const SnookerSolver::Pocket& p = *solver.GetPocketRecord(2);
    EXPECT_EQ(p.position, (FixedVector{30, 0, 3}));
    EXPECT_EQ(p.ballsInside, 0);
    // The first sent shape is the fall path, the second and third the jaws' outlines.
    EXPECT_EQ(p.splines[2].GetPtr(), data.pockets[2].shapes[0].GetPtr());
    EXPECT_EQ(p.splines[0].GetPtr(), data.pockets[2].shapes[1].GetPtr());
    EXPECT_EQ(p.splines[1].GetPtr(), data.pockets[2].shapes[2].GetPtr());
    for (int i = 3; i < 6; ++i)
        EXPECT_FALSE(p.splines[i]);
    EXPECT_TRUE(p.leftJaw.empty());
    EXPECT_EQ(p.rightJaw.size(), 3u);
    EXPECT_EQ(solver.GetBall(0)->pocket, 1);

    // Fewer pockets than the ball's index: a ball falling into a pocket that is gone stops.
    data.pockets = {Pocket(40)};
    ASSERT_TRUE(solver.ApplyPhysSync(data));
    SnookerSolver::Ball& b = *solver.GetBall(0);
    // The ball is made to fall with pocket index 1, which the sync left on it, while only pocket 0
    // remains. MoveBall has to cope with such an index, because ApplyPhysSync does not correct it
    // when the list gets shorter.
    b.moving = true;
    b.velocity = {0, -5000, 0};
    b.position.y = -3000;
    solver.MoveBall(b, 66);
    EXPECT_FALSE(b.moving);
    EXPECT_EQ(b.velocity, FixedVector{});
}

TEST_F(PhysSync, RefusesABlockWithoutPositiveTickRadiusMassOrInertia)
{
    // Each row names its field through one of two pointers to members and leaves the other null,
    // because tick and inertia belong to the block itself and radius and mass to its constants.
    const struct { const char* name; Fixed g::PhysSyncData::* field; Fixed g::SnookerConstants::* constant; Fixed bad; } cases[] = {
        {"tick zero", &g::PhysSyncData::timeTick, nullptr, 0},
        {"tick negative", &g::PhysSyncData::timeTick, nullptr, -66},
        {"inertia zero", &g::PhysSyncData::inertiaFactor, nullptr, 0},
        {"radius zero", nullptr, &g::SnookerConstants::ballRadius, 0},
        {"radius negative", nullptr, &g::SnookerConstants::ballRadius, -1},
        {"mass zero", nullptr, &g::SnookerConstants::ballMass, 0},
    };
    // The cases share one solver: a refusal must change nothing, so each case starts from the
    // state the fixture built.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g::PhysSyncData bad = data;
        bad.pockets = {Pocket(1)};
        if (c.field)
            bad.*c.field = c.bad;
        else
            bad.constants.*c.constant = c.bad;
        test::LogCapture log;
        EXPECT_FALSE(solver.ApplyPhysSync(bad));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Text().find("^1SnookerSolver::ApplyPhysSync - physics sync refused"), std::string::npos);
        EXPECT_EQ(solver.GetConstants().halfTableLength, 131072);
        EXPECT_EQ(solver.GetTimeTickFixed(), 66);
        EXPECT_TRUE(solver.GetSideSpinTable().empty());
        EXPECT_EQ(solver.GetPocketCount(), 2);
    }
}

} // namespace
