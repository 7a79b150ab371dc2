// Picking and dragging balls with the scripted mouse on a loaded table: the left button
// picks, the right one drags inside the D (anywhere with the cheat), a refused move puts
// ball and cursor back, and the moved-ball callback reports what the solver holds.
#include "game/table/ball_pointer.h"
#include "tests/game/table/TableLoadFixture.h"

namespace {

using tabletest::MovedBalls;
using tabletest::V3;

constexpr int kCueBall = 0;
constexpr int kPinkBall = 20;

class TablePickingTest : public tabletest::TableLoadTest {
protected:
    // Ball selection on, the right button held over the ball.
    void StartDrag(int ball)
    {
        CursorAt(BallPosition(ball));
        Button(1, true);
        Step();
    }
    using V2 = x::Vector2_<float>;
    V2 Cursor() const { return {zo::GetMouse()->x, zo::GetMouse()->y}; }
};

TEST_F(TablePickingTest, TheLeftButtonPicksTheBallUnderTheCursor)
{
    g::SnookerTable& t = LoadedTable();
    t.BeginBallSelection();
    CursorAt(BallPosition(kPinkBall));
    Button(0, true);
    Step();
    EXPECT_EQ(t.GetSelectedBall(), kPinkBall);
    EXPECT_EQ(t.pointer->state, g::BallPointer::Shown);
    EXPECT_EQ(t.pointer->basePosition, BallPosition(kPinkBall));
    // Over the bare cloth the pick finds nothing and the selection stays.
    CursorAt({0.6f, 0.0f, -0.3f});
    Step();
    EXPECT_EQ(t.GetSelectedBall(), kPinkBall);
    Button(0, false);
    Step();
    // Outside ball selection the mouse picks nothing.
    t.EndBallSelection();
    CursorAt(BallPosition(kCueBall));
    Button(0, true);
    Step();
    EXPECT_EQ(t.GetSelectedBall(), kPinkBall);
    EXPECT_TRUE(MovedBalls().empty());
}

// At a low frame rate a click is over before the next frame: its press still picks.
TEST_F(TablePickingTest, AClickWithinOneFramePicksTheBallUnderTheCursor)
{
    g::SnookerTable& t = LoadedTable();
    t.BeginBallSelection();
    CursorAt(BallPosition(kPinkBall));
    Button(0, true);
    Button(0, false);
    Step();
    EXPECT_EQ(t.GetSelectedBall(), kPinkBall);
    EXPECT_EQ(t.pointer->state, g::BallPointer::Shown);
}

TEST_F(TablePickingTest, TheCueBallMovesInsideTheDOnlyAndTheReleaseReportsWhereItIs)
{
    g::SnookerTable& t = LoadedTable();
    t.SelectBall(kCueBall);
    t.BeginBallSelection();
    // Without the referee's leave nothing drags.
    StartDrag(kCueBall);
    EXPECT_FALSE(t.IsDragging());
    Button(1, false);
    Step();

    t.SetBallDragAllowed(true);
    StartDrag(kCueBall);
    ASSERT_TRUE(t.IsDragging());
    const V3 start = BallPosition(kCueBall);
    // A frame without movement moves nothing and sends nothing.
    Step();
    EXPECT_EQ(BallPosition(kCueBall), start);
    EXPECT_TRUE(MovedBalls().empty());

    // A few pixels to the right stay in the D: the solver takes the ball there.
    Step(6, 0);
    const V3 moved = BallPosition(kCueBall);
    EXPECT_GT(moved.x, start.x + 0.01f);
    EXPECT_FLOAT_EQ(moved.y, start.y);
    ASSERT_EQ(MovedBalls().size(), 1u);
    EXPECT_EQ(MovedBalls()[0].ball, kCueBall);
    // The point asked for, which the solver holds to 16.16.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR((&MovedBalls()[0].at.x)[k], (&moved.x)[k], 1.0f / 65536) << k;
    float sx = 0, sy = 0, depth = 0, rw = 0;
    ASSERT_TRUE(t.WorldToScreen(moved, sx, sy, depth, rw));
    EXPECT_NEAR(sx, Cursor().x, 0.01f) << "the ball stays under the cursor";

    // Far up the screen is beyond the baulk line: ball and cursor stay.
    const V2 before = Cursor();
    Step(0, -120);
    EXPECT_EQ(BallPosition(kCueBall), moved);
    EXPECT_EQ(Cursor(), before);
    EXPECT_EQ(MovedBalls().size(), 1u);

    // Onto the brown (inside the D, but the solver refuses): the same.
    const V3 brown = BallPosition(18);
    ASSERT_TRUE(t.WorldToScreen(brown, sx, sy, depth, rw));
    const V2 at = Cursor();
    Step(int(sx - at.x), int(sy - at.y));
    EXPECT_EQ(BallPosition(kCueBall), moved);
    EXPECT_EQ(MovedBalls().size(), 1u);

    // The release reports the ball's place after the refused moves.
    Button(1, false);
    Step();
    EXPECT_FALSE(t.IsDragging());
    ASSERT_EQ(MovedBalls().size(), 2u);
    EXPECT_EQ(MovedBalls()[1].ball, kCueBall);
    EXPECT_EQ(MovedBalls()[1].at, moved);
}

TEST_F(TablePickingTest, WithTheCheatAnyBallDragsAnywhereTheSolverTakesIt)
{
    g::SnookerTable& t = LoadedTable({}, u"DragBallsCheat=\"true\"");
    ASSERT_TRUE(t.DragBallsCheat);
    t.SelectBall(kCueBall);
    t.BeginBallSelection();
    // The pink, not selected and far from the D, becomes the dragged ball.
    StartDrag(kPinkBall);
    ASSERT_TRUE(t.IsDragging());
    EXPECT_EQ(t.GetSelectedBall(), kPinkBall);
    const V3 start = BallPosition(kPinkBall);
    Step(-40, 0);
    const V3 moved = BallPosition(kPinkBall);
    EXPECT_LT(moved.x, start.x - 0.05f);
    ASSERT_EQ(MovedBalls().size(), 1u);
    EXPECT_EQ(MovedBalls()[0].ball, kPinkBall);
    Button(1, false);
    Step();
    ASSERT_EQ(MovedBalls().size(), 2u);
    EXPECT_EQ(MovedBalls()[1].at, moved);
}

} // namespace
