// The balls of a table scene bound to the real solver: registration and its refusals,
// the node and the shadow that mirror the solver's ball, and the re-spot search.
#include "tests/game/table/TableFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tabletest::TableScene;
using tabletest::ThrownText;
using tabletest::Translation;
using tabletest::V3;

// Builds table scenes, binds their balls to a real solver and compares three views of each ball:
// the solver's state, the matrix of the ball's node and its shadow. The solver holds the position;
// the node and shadow follow it when Frame runs, and the node also directly after a re-spot. Balls
// must be bound before they can be moved, shot or re-spotted, and a ball's solver index is its
// place in the order of binding. The helpers here read the node's side and the solver's side in
// the same form, so the two can be compared exactly.
x::Matrix4x4 NodeMatrix(g::SnookerBall* ball) { return ball->GetNode()->GetControl()->GetMatrix(); }

x::Matrix4x4 SolverMatrix(g::SnookerSolver& solver, int index)
{
    x::Matrix4x4 m;
    solver.GetBallMatrix(index, m.m);
    return m;
}

V3 SolverPosition(g::SnookerSolver& solver, int index)
{
    float p[3] = {};
    solver.GetBallPosition(index, p);
    return {p[0], p[1], p[2]};
}

// Binding does several things at once: it registers the ball, records its spot, replaces the
// node's controller and detaches the shadow from the node.
TEST(Balls, EachBallRegistersAtItsNodeAndTakesItsShadowAlong)
{
    TableScene t;
    ASSERT_EQ(t.balls.size(), size_t(test::kBallCount));
    t.BindAll();
    ASSERT_EQ(t.solver->GetBallCount(), test::kBallCount);
    const std::vector<test::BallSpot> spots = test::StartingSpots();
    for (int i = 0; i < test::kBallCount; ++i) {
        SCOPED_TRACE(i);
        g::SnookerBall* ball = t.balls[size_t(i)];
        EXPECT_EQ(ball->GetSolverIndex(), i);
        EXPECT_EQ(ball->GetState(), g::SnookerBall::AtRest);
        EXPECT_EQ(ball->Type, test::StartingTypes()[size_t(i)]) << "the props set the type";
        EXPECT_NEAR(ball->spot.x, spots[size_t(i)].x, 1e-6f);
        // The spot is the centre of a resting ball, so its height is one radius and not zero.
        EXPECT_FLOAT_EQ(ball->spot.y, t.solver->GetBallRadius());
        EXPECT_NEAR(ball->spot.z, spots[size_t(i)].z, 1e-6f);
        EXPECT_NE(dynamic_cast<g::GameObjMatrixControl*>(ball->GetNode()->GetControl()), nullptr);
        EXPECT_EQ(NodeMatrix(ball), SolverMatrix(*t.solver, i));
        ASSERT_NE(ball->GetShadow(), nullptr);
        EXPECT_TRUE(ball->GetNode()->GetChildren().empty()) << "the shadow does not turn with the ball";
        // The shadow has no parent any more, so it inherits no transform and has to be placed on
        // its own each frame.
        EXPECT_EQ(ball->GetShadow()->GetParent(), nullptr);
        EXPECT_TRUE(ball->GetShadow()->visible);
        EXPECT_NE(dynamic_cast<g::GameObjMatrixControl*>(ball->GetShadow()->GetControl()), nullptr);
        EXPECT_FLOAT_EQ(ball->GetShadowDrop(), 0.025f);
    }
    // Binding the colours also fills the global ColourSpots, in rack order, so index 5 is the
    // black's spot that the re-spot search uses.
    for (int colour = 0; colour < 6; ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(g::ColourSpots[colour], t.balls[size_t(test::kFirstColour + colour)]->spot);
    }
}

// Two things can refuse a ball: the solver, for a place that is taken or outside the cushions, and
// the ball itself, when its node has no matrix controller. With a radius of 0.02625 two centres
// need 0.0525 between them, so 0.04 is too close.
TEST(Balls, ARefusedBallFailsToBindAndStaysUnbound)
{
    struct Case {
        const char* what;
        test::BallSpot second;
        bool control;
        std::u16string text;
    } cases[] = {
        {"closer than two radii", {0.04f, 0.0f}, true, u"Ball not register in solver"},
        {"beyond the cushion less a radius", {0.86f, 0.0f}, true, u"Ball not register in solver"},
        {"beyond the top cushion", {0.0f, 1.74f}, true, u"Ball not register in solver"},
        {"without a matrix controller", {0.5f, 0.5f}, false, u"Ball node has not matrix control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TableSceneOptions o;
        o.balls = {{0.0f, 0.0f}, c.second};
        o.types = {0, 1};
        o.ballControls = c.control;
        TableScene t(o);
        // The option removes the controllers of both balls, so the first gets one back; otherwise
        // its own Bind would throw before the second is tried.
        if (!c.control) {
            // Only the second ball lacks its controller.
            t.balls[0]->GetNode()->SetControl(new zo::MatrixC);
        }
        t.BindPockets();
        // The balls are bound one by one, so that only the second call is expected to throw.
        t.balls[0]->Bind(t.solver.GetPtr());
        g::SnookerBall* refused = t.balls[1];
        EXPECT_EQ(ThrownText([&] { refused->Bind(t.solver.GetPtr()); }), c.text);
        EXPECT_EQ(t.solver->GetBallCount(), 1);
        EXPECT_EQ(refused->GetState(), g::SnookerBall::Unbound);
        EXPECT_EQ(refused->GetSolverIndex(), -1);
        // The controller is replaced before the solver is asked and is not put back on a refusal.
        // In the case without a controller there is nothing to replace.
        if (c.control) {
            EXPECT_NE(dynamic_cast<g::GameObjMatrixControl*>(refused->GetNode()->GetControl()), nullptr)
                << "the new controller stays";
        }
        // An unbound ball's update leaves its node alone.
        const x::Matrix4x4 before = refused->GetNode()->GetControl() ? NodeMatrix(refused) : x::Matrix4x4{};
        // A frame with an unbound ball must not copy a matrix from the solver, where the index -1
        // names no ball.
        t.Frame(0.02f);
        if (c.control) {
            EXPECT_EQ(NodeMatrix(refused), before);
        }
        EXPECT_TRUE(refused->GetNode()->visible);
    }
}

TEST(Balls, TheShadowStretchesAwayFromTheTableCentre)
{
    // The settings are global, so they are kept here and put back at the end for the tests that
    // follow in the same process.
    const g::BallShadowSettings kept = g::BallShadow;
    // In the order used below: the plain scale, the extra stretch per unit of distance from the
    // centre, and the outward shift as a share of that distance.
    g::BallShadow = {2.0f, 3.0f, 0.1f};
    struct Case {
        const char* what;
        test::BallSpot at;
        // Row 2 is the outward direction times the stretch, 3.5 × (0.6, 0, 0.8) = (2.1, 0, 2.8).
        // Row 0 is at right angles to it and keeps the plain scale, 2 × (0.8, 0, -0.6) = (1.6, 0,
        // -1.2).
        float row0[3], row2[3];
        V3 position;
    } cases[] = {
        // d = 0.5, u = (0.6, 0, 0.8): s = 3 × 0.5 + 2 = 3.5, moved out by 0.1 × 0.5.
        {"off the centre", {0.3f, 0.4f}, {1.6f, 0, -1.2f}, {2.1f, 0, 2.8f}, {0.33f, 0.02625f - 0.025f, 0.44f}},
        {"at the centre", {0.0f, 0.0f}, {2.0f, 0, 0}, {0, 0, 2.0f}, {0, 0.02625f - 0.025f, 0}},
        {"within 0.01 of it", {0.006f, 0.008f}, {2.0f, 0, 0}, {0, 0, 2.0f}, {0.006f, 0.02625f - 0.025f, 0.008f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TableSceneOptions o;
        o.balls = {c.at};
        o.types = {0};
        TableScene t(o);
        t.BindAll();
        t.Frame(0.02f);
        zo::Node* shadow = t.balls[0]->GetShadow();
        const x::Matrix4x4 m = shadow->GetControl()->GetMatrix();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.m[0][k], c.row0[k], 1e-4f) << k;
            EXPECT_NEAR(m.m[1][k], k == 1 ? 1.0f : 0.0f, 1e-6f) << k;
            EXPECT_NEAR(m.m[2][k], c.row2[k], 1e-4f) << k;
        }
        const V3 p = Translation(m);
        // Off the centre the shift is 0.05 along the outward direction: 0.3 + 0.03 = 0.33 and 0.4
        // + 0.04 = 0.44. At a distance of 0.01 or less there is no usable direction, so the shadow
        // is neither turned nor moved.
        EXPECT_NEAR(p.x, c.position.x, 1e-4f);
        EXPECT_NEAR(p.y, c.position.y, 1e-4f);
        EXPECT_NEAR(p.z, c.position.z, 1e-4f);
        EXPECT_EQ(Translation(shadow->GetWorldMatrix()), p) << "the shadow node is updated";
    }
    g::BallShadow = kept;
}

// A ball sent into a corner pocket: while it drops it is drawn, its shadow is not; at
// rest in the pocket it stays drawn until the shot's marks are cleared.
TEST(Balls, APottedBallHidesOnceItsMarkClearsItsShadowAtOnce)
{
    test::TableSceneOptions o;
    // The second ball lies far from the shot and shows that only the potted one is hidden.
    o.balls = {{0.70f, 1.55f}, {-0.5f, -1.0f}};
    o.types = {0, 1};
    TableScene t(o);
    t.BindAll();
    g::SnookerBall* ball = t.balls[0];
    t.Frame(0.02f);
    EXPECT_TRUE(ball->GetShadow()->visible);
    test::StrikeShot(*t.solver, 0, {0.885f, 1.76f, 0, 0, 0.25f, 7});
    bool sawMovingInPocket = false;
    // The limit of 1500 steps of 0.02 is 30 seconds of play, so a shot that does not settle ends
    // in a failed check and not in an endless loop.
    for (int frame = 0; frame < 1500 && (t.solver->IsAnyBallMoving() || t.solver->IsShotInProgress()); ++frame) {
        // The solver steps before the scene does, so the node and shadow are compared with the
        // state of the same step.
        t.solver->Update(0.02f);
        t.Frame(0.02f);
        bool moving = false, potted = false;
        t.solver->GetBallState(0, moving, potted);
        if (potted) {
            EXPECT_EQ(ball->GetState(), g::SnookerBall::Potted);
            EXPECT_TRUE(ball->GetNode()->visible) << "dropping into the pocket";
            EXPECT_FALSE(ball->GetShadow()->visible) << "the shadow goes at once";
            // Records that the ball was seen potted and still moving. Without it the checks in
            // this block could be skipped altogether and the test would still pass.
            sawMovingInPocket |= moving;
        }
    }
    ASSERT_TRUE(sawMovingInPocket) << "the ball fell into the pocket";
    ASSERT_FALSE(t.solver->IsAnyBallMoving());
    ASSERT_TRUE(t.solver->IsBallPocketedThisShot(0));
    t.Frame(0.02f);
    EXPECT_EQ(ball->GetState(), g::SnookerBall::Potted);
    EXPECT_TRUE(ball->GetNode()->visible) << "shown while the shot's mark stands";
    // Clearing the marks does not touch the node; the next frame reads the missing mark and hides
    // it.
    t.solver->ClearMarks();
    t.Frame(0.02f);
    EXPECT_FALSE(ball->GetNode()->visible);
    EXPECT_FALSE(ball->GetShadow()->visible);
    EXPECT_TRUE(t.balls[1]->GetNode()->visible) << "the other ball stays";
    EXPECT_TRUE(t.balls[1]->GetShadow()->visible);
}

// Tells whether a ball overlaps no other ball on the table. Balls below the cloth, with a negative
// height, are passed over, since potted ones are parked there; a negative gap means an overlap.
bool ClearOfOthers(g::SnookerSolver& solver, int index)
{
    for (int i = 0; i < solver.GetBallCount(); ++i)
        if (i != index && SolverPosition(solver, i).y >= 0 && solver.BallGap(index, i) < 0)
            return false;
    return true;
}

// Each stage of the search is reached only when every earlier one is taken.
TEST(Balls, RespotSearchesStageByStage)
{
    // The places where the search can end. In the cases a colour tries its own spot, then the
    // black spot, then the line toward the top cushion, while a red whose spot is taken ends on
    // the spiral.
    enum Where { OwnSpot, BlackSpot, ForwardLine, Spiral };
    struct Case {
        const char* what;
        int ball;                       // index in the standard rack
        std::vector<test::BallSpot> moved;  // where other balls are moved first, by index from 0
        bool blackPotted;
        Where where;
    } cases[] = {
        {"a red on a free spot", 1, {}, false, OwnSpot},
        {"a colour on a free spot", 20, {}, false, OwnSpot},
        {"a colour whose spot is taken goes to the black spot", 20, {{0.0f, 0.875f}}, true, BlackSpot},
        {"every colour spot taken: toward the top cushion", 19, {{0.0f, 0.0f}}, false, ForwardLine},
        {"a red whose spot is taken: the spiral", 5, {}, false, Spiral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableScene t;
        t.BindAll();
        g::SnookerBall* ball = t.balls[size_t(c.ball)];
        // The ball is taken off the table first, as a potted ball is.
        const float away[3] = {0.0f, -0.3f, -5.0f};
        // The height of -0.3 puts the ball under the table, where it blocks no spot.
        t.solver->SetBallPosition(c.ball, away);
        if (!c.moved.empty()) {
            // Ball 0 serves as the blocker: (0, 0.875) is the spot of ball 20 and (0, 0) that of
            // ball 19.
            const float onSpot[3] = {c.moved[0].x, test::kBallRadius, c.moved[0].z};
            t.solver->SetBallPosition(0, onSpot);
        }
        if (c.blackPotted) {
            // The black is parked one unit away from the ball under test, so the two do not
            // overlap below the table.
            const float under[3] = {0.0f, -0.3f, -6.0f};
            t.solver->SetBallPosition(test::kFirstColour + 5, under);
        }
        if (c.where == Spiral) {
            // Another red put on this red's spot.
            const float onSpot[3] = {ball->spot.x, ball->spot.y, ball->spot.z};
            t.solver->SetBallPosition(0, onSpot);
        }
        ASSERT_TRUE(ball->Respot(-1));
        EXPECT_EQ(ball->GetState(), g::SnookerBall::Moving);
        const V3 p = SolverPosition(*t.solver, c.ball);
        // No frame has run since the call, so Respot itself must have moved the node.
        EXPECT_EQ(Translation(NodeMatrix(ball)), p) << "the node follows";
        EXPECT_TRUE(ClearOfOthers(*t.solver, c.ball));
        switch (c.where) {
        case OwnSpot:
            EXPECT_NEAR(p.x, ball->spot.x, 1e-4f);
            EXPECT_NEAR(p.z, ball->spot.z, 1e-4f);
            break;
        case BlackSpot:
            EXPECT_NEAR(p.x, g::ColourSpots[5].x, 1e-4f);
            EXPECT_NEAR(p.z, g::ColourSpots[5].z, 1e-4f);
            break;
        case ForwardLine: {
            EXPECT_NEAR(p.x, ball->spot.x, 1e-4f);
            // The search goes along +z in steps of 0.001. The blocker stands on the spot itself
            // and the centres need 0.0525 between them, so the first free place is about 53 steps
            // on.
            const float k = (p.z - ball->spot.z) / 0.001f;
            EXPECT_GT(k, 0.5f);
            EXPECT_NEAR(k, std::round(k), 0.05f) << "a whole number of steps";
            // The step before was taken.
            const float before[3] = {p.x, p.y, p.z - 0.001f};
            // The refusal one step back shows that the search stopped at the first free place and
            // did not jump over one.
            EXPECT_FALSE(t.solver->PlaceBall(c.ball, before, -1));
            break;
        }
        case Spiral: {
            // The rings are 0.01 apart. The lower bound rules out the taken spot itself, the upper
            // one a search that ran away.
            const float r = std::hypot(p.x - ball->spot.x, p.z - ball->spot.z);
            EXPECT_GT(r, 0.005f);
            EXPECT_LT(r, 2.0f);
            EXPECT_NEAR(r / 0.01f, std::round(r / 0.01f), 0.01f) << "on a ring";
            break;
        }
        }
    }
}

// A small table filled with a grid of balls leaves no place: the search runs through
// every stage, the ball stays where it was, and the answer is false.
TEST(Balls, RespotOnAFullTableFailsAndLeavesTheBall)
{
    test::TableSceneOptions o;
    o.balls.clear();
    o.types.clear();
    // Wider apart than the plain clearance, closer than the wider one.
    const float step = 2 * test::kBallRadius + 0.0003f;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            // The balls go in row by row, so the one in the middle has index 2 × 5 + 2 = 12, and
            // it is the only colour among reds.
            o.balls.push_back({(col - 2) * step, (row - 2) * step});
            o.types.push_back(row == 2 && col == 2 ? 7 : 1);
        }
    TableScene t(o);
    // Both sides become 5 × 0.0528 + 0.001 = 0.265. The outer centres lie at 0.1056, and with the
    // radius they reach 0.13185 of the half width 0.1325, so all 25 balls fit but no further one
    // does.
    t.solver->SetTableWidth(5 * step + 0.001f);
    t.solver->SetTableLength(5 * step + 0.001f);
    t.BindBalls();
    ASSERT_EQ(t.solver->GetBallCount(), 25);
    g::SnookerBall* black = t.balls[12];
    const x::Matrix4x4 before = SolverMatrix(*t.solver, 12);
    // With the ball's own index the wider clearance applies, and the 0.0003 between neighbours
    // does not meet it, not even on the ball's own spot. With -1 the plain clearance applies and
    // the same spot is accepted.
    EXPECT_FALSE(black->Respot(12));
    EXPECT_EQ(SolverMatrix(*t.solver, 12), before);
    EXPECT_EQ(NodeMatrix(black), before);
    // A failed search must not leave the ball in the Moving state that a successful one sets.
    EXPECT_EQ(black->GetState(), g::SnookerBall::AtRest);
    // A wider gap frees the middle: the ball's own clearance is what held it.
    EXPECT_TRUE(black->Respot(-1)) << "its own spot again";
}

TEST(Balls, GetPositionReadsTheSolver)
{
    TableScene t;
    t.BindAll();
    const float moved[3] = {0.25f, test::kBallRadius, -0.5f};
    // No frame runs after the move, so a position taken from the node could still be the old one.
    t.solver->SetBallPosition(3, moved);
    float p[3] = {};
    t.balls[3]->GetPosition(p);
    EXPECT_EQ(V3(p[0], p[1], p[2]), SolverPosition(*t.solver, 3));
}

} // namespace
