// The local player's turn by scripted clicks on a loaded practice table with the real cue
// and solver: the phases from choosing the ball to the strike against their transitions,
// the nomination, backing out, the cue-ball restore after an angled foul, the strike in
// practice and in network play, and the colour icons under the cursor.
#include "game/table/snooker_undo_list.h"
#include "tests/game/referee/RefereeTurnFixture.h"
#include "tests/support/PhysicsTable.h"
#include "ui/uiGfxLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using test::BallSpot;

constexpr float kGone = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kFirstRed = 1, kPinkBall = 20, kBlackBall = 21;

std::vector<g::SnookerShotData>& SentShots()
{
    static std::vector<g::SnookerShotData> shots;
    return shots;
}

// The replay's recording is another part of the screen: here it is only counted.
class CountingReferee : public g::SnookerGameReferee {
public:
    void RecordShot(const g::SnookerShotData& data) override { recorded.push_back(data); }
    std::vector<g::SnookerShotData> recorded;
};

// The cue ball at (0, -0.5) aims along +z once selected.
std::vector<BallSpot> AimLayout(std::initializer_list<std::pair<int, BallSpot>> on)
{
    std::vector<BallSpot> spots(test::kBallCount, BallSpot{kGone, 0});
    spots[0] = {0.0f, -0.5f};
    for (const auto& [ball, at] : on)
        spots[size_t(ball)] = at;
    return spots;
}

class TurnTest : public refereetest::TurnFixture {
protected:
    void SetUp() override
    {
        TurnFixture::SetUp();
        SentShots().clear();
        g::GameCallbacks.shotData = [](const g::SnookerShotData& d) { SentShots().push_back(d); };
        counting = new CountingReferee;
        ref.reset(counting);
        g::GameReferee = counting;
    }
    void StartTurn()
    {
        StartPractice();
        PlaceHudWindows();
    }
    // The turn from its start: the layout, the ball on, the cue ball selected in state 3.
    void Begin(const std::vector<BallSpot>& layout, int32_t ballOn, bool anyColor, bool freeBall)
    {
        test::ApplyLayout(*table->solver, layout);
        table->cue->LeaveAimMode();
        ref->State = g::ERefereeState_SelectBall;
        ref->shot.BallOnType = ballOn;
        ref->shot.AnyColor = anyColor;
        ref->shot.FreeBall = freeBall;
        ref->shot.BookedBallType = -1;
        table->SelectBall(0);
        table->BeginBallSelection();
        // Behind the cue ball, on no ball and no icon: the cue aims along +z.
        CursorAt({0.0f, test::kBallRadius, -0.8f});
    }

    CountingReferee* counting = nullptr;
};

TEST_F(TurnTest, ClicksMoveThroughThePhasesAsTheirTransitionsSay)
{
    StartTurn();
    const auto redAhead = AimLayout({{kFirstRed, {0.0f, 0.3f}}, {kPinkBall, {0.4f, 0.875f}}});
    const auto pinkAhead = AimLayout({{kFirstRed, {0.4f, 0.3f}}, {kPinkBall, {0.0f, 0.875f}}});
    const auto nothingAhead = AimLayout({{kFirstRed, {0.4f, 0.3f}}});
    // Steps: L and R are clicks, P a click with the cursor on the pink's icon, S the red
    // selected on the table.
    struct Case {
        const char* what;
        std::vector<BallSpot> layout;
        int32_t ballOn;
        bool anyColor, freeBall;
        std::string steps;
        int32_t state, booked;
        int32_t selection;   // the table's selection mode afterwards
    } cases[] = {
        {"3: a click on the cue ball",                    redAhead, 1, false, false, "L", 4, -1, 1},
        {"3: a click with no ball selected does nothing", redAhead, 1, false, false, "-L", 3, -1, 0},
        {"4: the red on: booked, aim",                    redAhead, 1, false, false, "LL", 6, 1, 1},
        {"4: a click while a red is selected does nothing", redAhead, 1, false, false, "SLL", 4, -1, 1},
        {"4: any colour, a red ahead: nominate",          redAhead, -1, true, false, "LL", 5, -1, 0},
        {"4: any colour, the pink ahead: booked",         pinkAhead, -1, true, false, "LL", 6, 6, 1},
        {"4: any colour, nothing ahead: nominate",        nothingAhead, -1, true, false, "LL", 5, -1, 0},
        {"4: a free ball, a red ahead: the red booked",   redAhead, 1, false, true, "LL", 6, 1, 1},
        {"4: a right click backs out",                    redAhead, 1, false, false, "LR", 3, -1, 0},
        {"5: the pink's icon books the pink",             redAhead, -1, true, false, "LLP", 6, 6, 1},
        {"5: the cue ball selected is no nomination",     redAhead, -1, true, false, "LLL", 5, -1, 0},
        {"5: a selected red is no nomination",            redAhead, -1, true, false, "LLSL", 5, -1, 0},
        {"5: with a free ball a selected red is",         nothingAhead, 1, false, true, "LLSL", 6, 1, 1},
        {"5: a right click backs out",                    redAhead, -1, true, false, "LLR", 4, -1, 1},
        {"6: a right click backs out",                    redAhead, 1, false, false, "LLR", 4, -1, 1},
        {"6: then the target again",                      redAhead, 1, false, false, "LLRL", 6, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(c.layout, c.ballOn, c.anyColor, c.freeBall);
        for (char step : c.steps) {
            switch (step) {
            case 'L': Click(kLeft); break;
            case 'R': Click(kRight); break;
            case '-': table->SelectBall(-1); break;
            case 'S': table->SelectBall(kFirstRed); break;
            case 'P': {
                ui::Window* pink = hud->FindChild(46);
                Cursor(pink->GetScreenPos().x + 10, pink->GetScreenPos().y + 10);
                Click(kLeft);
                break;
            }
            default: FAIL() << step;
            }
        }
        EXPECT_EQ(ref->GetState(), c.state);
        EXPECT_EQ(ref->shot.BookedBallType, c.booked);
        EXPECT_EQ(table->GetSelectionMode(), c.selection);
    }
}

TEST_F(TurnTest, TheColourIconUnderTheCursorEdgesIncluded)
{
    StartTurn();
    // Yellow at x 100-120, green at 130-150, ... black at 250-270, all at y 300-320.
    struct Case {
        float x, y;
        int32_t value;
    } cases[] = {
        {100, 300, 2}, {120, 320, 2}, {110, 310, 2}, {121, 310, -1}, {130, 300, 3},
        {260, 320, 7}, {270, 310, 7}, {271, 310, -1}, {110, 299, -1}, {110, 321, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Cursor(c.x, c.y);
        EXPECT_EQ(ref->PickColourIcon(), c.value);
    }
    // Overlapping icons: the first in id order wins.
    hud->FindChild(43)->pos.SetOffset({110, 300});
    hud->UpdateScreenPositions();
    Cursor(115, 310);
    EXPECT_EQ(ref->PickColourIcon(), 2);
}

TEST_F(TurnTest, TheCueBallMayBePutBackOnlyInTheFirstUpdateAfterAnAngledFoul)
{
    StartTurn();
    const auto layout = AimLayout({{kFirstRed, {0.4f, 0.3f}}});
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        Begin(layout, 1, false, false);
        ref->EnableDragBall = false;
        table->SetBallDragAllowed(false);
        ref->shot.AngledBall = true;
        if (!first) {
            Step();
            ref->Update();
        }
        Click(kRight);
        EXPECT_FALSE(ref->shot.AngledBall);
        EXPECT_EQ(ref->EnableDragBall, first);
        EXPECT_EQ(table->IsDragAllowed(), first);
        EXPECT_NEAR(BallPosition(0).z, first ? test::StartingSpots()[0].z : -0.5f, 1e-4f);
        EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    }
}

TEST_F(TurnTest, AStrikeInPracticeRunsTheShotAndJudgesItOnceTheBallsRest)
{
    StartTurn();
    // The red ahead, straight into the top middle of the table: a gentle shot.
    Begin(AimLayout({{kFirstRed, {0.0f, 0.3f}}, {kBlackBall, {0.5f, 1.4f}}}), 1, false, false);
    ref->players[0].Chalk = 1;
    Click(kLeft);
    Click(kLeft);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
    // The cursor in the middle of the sight view, on the ball.
    Cursor(500, 95);
    Step();
    ASSERT_TRUE(table->cue->IsOnBall());
    view->pressed = true;
    Step();
    ref->Update();
    view->pressed = false;
    ASSERT_EQ(ref->GetState(), g::ERefereeState_ShotRunning);
    ASSERT_EQ(SentShots().size(), 1u);
    EXPECT_EQ(SentShots()[0].ballIndex, 0);
    EXPECT_EQ(SentShots()[0].bookedBallType, 1);
    ASSERT_EQ(counting->recorded.size(), 1u);
    EXPECT_EQ(counting->recorded[0], SentShots()[0]);
    EXPECT_EQ(ref->GetUndoList()->GetCount(), 1);
    EXPECT_FALSE(ref->EnableDragBall);

    // The shot runs until the cue has gone and no ball moves; then it is judged.
    int frames = 0;
    for (; frames < 3600 && ref->GetState() == g::ERefereeState_ShotRunning; ++frames) {
        zo::FrameTime = 1.0f / 60;
        Step();
        ref->Update();
    }
    ASSERT_LT(frames, 3600) << table->cue->GetState() << " " << table->solver->IsAnyBallMoving();
    EXPECT_FALSE(table->solver->IsAnyBallMoving());
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    // The red was struck first and stayed on the table: no points, no foul, bob's turn.
    EXPECT_GT(std::fabs(BallPosition(kFirstRed).z - 0.3f), 0.01f);
    EXPECT_FALSE(Potted(kFirstRed));
    EXPECT_EQ(ref->GetCurrentPlayer(), 1);
    EXPECT_EQ(ref->players[1].Score, 0);
    EXPECT_EQ(ref->players[0].Chalk, 0);
    EXPECT_EQ(ref->shot.FirstBallType, -1);   // the record is reset for the next shot
    EXPECT_EQ(table->GetSelectedBall(), ref->CueBall);
    EXPECT_EQ(table->GetSelectionMode(), g::SnookerTable::kBallSelection);
    EXPECT_TRUE(ArcBallSwitch());

    // The chalk never goes below nothing.
    ref->State = g::ERefereeState_ShotRunning;
    ref->Update();
    EXPECT_EQ(ref->players[ref->GetCurrentPlayer()].Chalk, 0);

    // A left press read in the update after the balls stopped was made while they ran: it
    // chooses nothing. The next one chooses the cue ball.
    ASSERT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    Button(kLeft, true);
    Step();
    ref->Update();
    Button(kLeft, false);
    Step();
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall) << "a stale press chose the ball";
    Click(kLeft);
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectTarget);
}

// A press on the sight view that cannot strike leaves the aim as it was, and the status
// line tells the player why.
TEST_F(TurnTest, APressBesideTheBallInTheSightStrikesNothingAndTheStatusSaysWhy)
{
    StartTurn();
    Begin(AimLayout({{kFirstRed, {0.0f, 0.3f}}}), 1, false, false);
    Click(kLeft);
    Click(kLeft);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
    // The view's corner: the sky over the ball.
    Cursor(402, 22);
    Step();
    ASSERT_FALSE(table->cue->IsOnBall());
    PressView();
    EXPECT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
    EXPECT_TRUE(SentShots().empty());
    auto* status = x::DynamicCast<ui::GfxLabel>(hud->FindChild(g::SnookerGameReferee::kHudStatus));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text.str, u"Press on the cue ball in the sight");
    EXPECT_TRUE(status->IsVisible());
}

TEST_F(TurnTest, AStrikeInNetworkPlayGoesToWatchingAndIsNotRecorded)
{
    Table();
    PlaceHudWindows();
    SeatPlayers(2, false);
    ASSERT_TRUE(ref->StartFrame(false));
    ref->CueBall = 0;
    ref->SetShotMode();
    Begin(AimLayout({{kFirstRed, {0.0f, 0.3f}}}), 1, false, false);
    Click(kLeft);
    Click(kLeft);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
    Cursor(500, 95);
    Step();
    ASSERT_TRUE(table->cue->IsOnBall());
    view->pressed = true;
    Step();
    ref->Update();
    EXPECT_EQ(ref->GetState(), g::ERefereeState_Watch);
    EXPECT_EQ(SentShots().size(), 1u);
    EXPECT_TRUE(counting->recorded.empty());
}

TEST_F(TurnTest, TheViewsContextPressBacksOutOfTheAim)
{
    StartTurn();
    Begin(AimLayout({{kFirstRed, {0.0f, 0.3f}}}), 1, false, false);
    Click(kLeft);
    Click(kLeft);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
    view->contextPressed = true;
    Step();
    ref->Update();
    view->contextPressed = false;
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectTarget);
    EXPECT_EQ(ref->shot.BookedBallType, -1);
    EXPECT_EQ(table->cue->GetState(), g::SnookerCue::Aiming);
    EXPECT_TRUE(SentShots().empty());
}

} // namespace
