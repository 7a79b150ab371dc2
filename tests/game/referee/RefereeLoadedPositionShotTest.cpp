// A position loaded at the break-off, the cue ball in hand, and one straight shot at a red
// hanging over the right middle pocket's mouth, played through the real cue, solver and
// rules evaluator: struck half a radius below the centre, the red drops and the cue ball
// stays on the bed, a legal pot of one; the crosshair in the middle of the sight strikes above the centre (the
// sight's eye is over the ball), the cue ball follows the red in, and the in-off gives the
// opponent four. Played by hand, the ball pointer follows the loaded cue ball and no ball
// but the struck ones moves, nor stays moved after the undo.
#include "base/xMemoryStream.h"
#include "engine/devices/zoInputMouse.h"
#include "game/table/ball_pointer.h"
#include "game/table/ball_positions.h"
#include "game/table/snooker_undo_list.h"
#include "tests/game/referee/RefereeTurnFixture.h"
#include "tests/support/PhysicsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using refereetest::V3;

constexpr float kHangR = test::kBallRadius;
constexpr int32_t kHangingRed = 1;
// Touching-close to the mouth, a millimetre off the side cushion's line.
constexpr float kHangingRedX = test::kHalfWidth - kHangR - 0.001f;
// The sight view's middle, where the crosshair sits before the player moves it.
constexpr float kSightMiddleX = 500, kSightMiddleY = 95;
constexpr int kShotFrameLimit = 3600;

struct ShotCase {
    const char* name;
    float behind;                    // from the cue ball's centre to the red's
    float power;
    std::optional<float> tipHeight;  // in radii above the centre; none: the sight's middle
    bool inOff;
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

const ShotCase kShotCases[] = {
    {"ScrewFromAFifthOfAMetre", 0.2f, 0.3f, -0.5f, false},
    {"ScrewFromACentimetresGap", 2 * kHangR + 0.01f, 0.3f, -0.5f, false},
    {"TheSightsMiddleFromAFifthOfAMetre", 0.2f, 0.3f, std::nullopt, true},
    {"TheSightsMiddleFromACentimetresGap", 2 * kHangR + 0.01f, 0.3f, std::nullopt, true},
};

class HangingRedTest : public refereetest::TurnFixture {
protected:
    // Every red potted but the hanging one, the cue ball on the line to the pocket's centre,
    // the colours on their spots; written and loaded as the practice menu loads a file.
    void LoadHangingRed(float behind)
    {
        std::vector<x::Vector3_<float>> balls;
        for (const test::BallSpot& s : test::StartingSpots())
            balls.push_back({s.x, kHangR, s.z});
        for (int32_t i = kHangingRed; i < kHangingRed + 15; ++i)
            balls[size_t(i)].y = -0.1f;
        balls[0] = {kHangingRedX - behind, kHangR, 0};
        balls[size_t(kHangingRed)] = {kHangingRedX, kHangR, 0};
        x::mStream bytes;
        g::WriteBallPositions(bytes, balls);
        folder.Write("hanging red.sbp", std::string(reinterpret_cast<const char*>(bytes.buffer), bytes.size));
        g::LoadBallPositions(*ref, u"hanging red.sbp");
    }
    // The turn as the player takes it: the cue ball clicked, the cursor behind it on the
    // line to the red for the power, the target confirmed, the crosshair put where the tip
    // meets the ball at the height asked (none: left in the sight's middle), the strike.
    // The referee's frames, a sixtieth of a second each, until the stroke is judged.
    void RunShotToRest()
    {
        int frames = 0;
        for (; frames < kShotFrameLimit && ref->GetState() == g::ERefereeState_ShotRunning; ++frames) {
            zo::FrameTime = 1.0f / 60;
            Step();
            ref->Update();
        }
        ASSERT_LT(frames, kShotFrameLimit) << "the shot never ended";
    }
    void Strike(float power, std::optional<float> tipHeight)
    {
        const V3 cue = BallPosition(0);
        CursorAt(cue);
        Click(kLeft);
        ASSERT_EQ(ref->GetState(), g::ERefereeState_SelectTarget);
        CursorAt({cue.x - power * table->cue->SelAimForceRadius, kHangR, cue.z});
        Step();
        Click(kLeft);
        ASSERT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
        float bestY = kSightMiddleY;
        if (tipHeight) {
            // The view's rows from top to bottom, the one whose contact comes nearest.
            float nearest = kHangR;
            for (float y = 20; y < 170; y += 0.5f) {
                Cursor(kSightMiddleX, y);
                Step();
                const float off = std::fabs(table->cue->GetContactPoint().y - kHangR * (1 + *tipHeight));
                if (table->cue->IsOnBall() && off < nearest) {
                    nearest = off;
                    bestY = y;
                }
            }
        }
        Cursor(kSightMiddleX, bestY);
        Step();
        ASSERT_TRUE(table->cue->IsOnBall());
        PressView();
        ASSERT_EQ(ref->GetState(), g::ERefereeState_ShotRunning);
        RunShotToRest();
    }
};

class LoadedPositionShotTest : public HangingRedTest, public testing::WithParamInterface<ShotCase> {};

TEST_P(LoadedPositionShotTest, PotsTheHangingRedForOneOrGivesFourForTheInOff)
{
    const ShotCase& c = GetParam();
    StartPractice();
    PlaceHudWindows();
    // High over the table: the cursor reaches every point of the bed.
    camera.emplace(V3{0.0f, 6.0f, -0.8f}, V3{0.0f, 0.0f, 0.0f});
    LoadHangingRed(c.behind);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    ASSERT_EQ(ref->shot.BallOnType, 1);
    // One red and the colours, counted as the position comes in.
    EXPECT_EQ(ref->frame.PointsOnTable, 8 + 27);
    EXPECT_EQ(Text(g::SnookerGameReferee::kPanelPointsOnTable, g::SnookerGameReferee::kHudScorePanel),
              u"Points on table: 35");
    ASSERT_TRUE(ref->EnableDragBall);
    Strike(c.power, c.tipHeight);
    if (HasFatalFailure())
        return;

    if (!c.tipHeight) {
        EXPECT_GT(table->cue->GetContactPoint().y, kHangR) << "the sight's middle is above the centre";
    }
    EXPECT_TRUE(Potted(kHangingRed));
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    EXPECT_EQ(ref->frame.PointsOnTable, 27);
    if (c.inOff) {
        // The cue ball back in hand in the D, the colours on from the yellow.
        EXPECT_EQ(ref->GetCurrentPlayer(), 1);
        EXPECT_EQ(ref->GetScore(0), 0);
        EXPECT_EQ(ref->GetScore(1), 4);
        EXPECT_EQ(ref->frame.CurrentBreak, 0);
        EXPECT_EQ(ref->shot.BallOnType, 2);
        EXPECT_TRUE(ref->EnableDragBall);
        const V3 cue = BallPosition(0);
        EXPECT_LT(std::hypot(cue.x, cue.z + 1.029f), 0.289f) << cue.x << " " << cue.z;
    } else {
        EXPECT_FALSE(Potted(0));
        EXPECT_EQ(ref->GetCurrentPlayer(), 0);
        EXPECT_EQ(ref->GetScore(0), 1);
        EXPECT_EQ(ref->GetScore(1), 0);
        EXPECT_EQ(ref->frame.CurrentBreak, 1);
        EXPECT_TRUE(ref->shot.AnyColor);
        EXPECT_FALSE(ref->EnableDragBall);
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, LoadedPositionShotTest, testing::ValuesIn(kShotCases),
                         [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

// The pointer's place in the game's mouse space when the file dialog's Open button took
// the press that loaded the position.
constexpr float kOpenButtonX = 265, kOpenButtonY = 348;
// A hand moves the pointer a few device units a frame.
constexpr int kHandStep = 8;
constexpr int kHandStepLimit = 4000;
// Balls that nothing touched stand where they were to the last 16.16 step or so.
constexpr float kStill = 1e-4f;

// The turn played with the pointer moved through the mouse device, frame by frame, as
// the player moves it between the clicks: the table's drag reads the frame's motion.
class HangingRedByHandTest : public HangingRedTest {
protected:
    void MoveCursorTo(float x, float y)
    {
        zo::Mouse& mouse = *zo::GetMouse();
        for (int i = 0; i < kHandStepLimit; ++i) {
            const float s = mouse.sensitivity;
            const int dx = int(std::clamp((x - mouse.x) / s, float(-kHandStep), float(kHandStep)));
            const int dy = int(std::clamp((y - mouse.y) / s, float(-kHandStep), float(kHandStep)));
            if (dx == 0 && dy == 0)
                return;
            Step(dx, dy);
            ref->Update();
        }
        ADD_FAILURE() << "the cursor never reached " << x << ", " << y;
    }
    void MoveCursorTo(const V3& world)
    {
        float sx = 0, sy = 0, depth = 0, rw = 0;
        ASSERT_TRUE(table->WorldToScreen(world, sx, sy, depth, rw));
        MoveCursorTo(sx, sy);
    }
    std::vector<V3> Positions() const
    {
        std::vector<V3> at;
        for (int32_t i = 0; i < table->solver->GetBallCount(); ++i)
            at.push_back(BallPosition(i));
        return at;
    }
    // Every ball from `first` on where it was, the potted ones too.
    void ExpectStill(const std::vector<V3>& before, int32_t first) const
    {
        const std::vector<V3> now = Positions();
        ASSERT_EQ(now.size(), before.size());
        for (size_t i = size_t(first); i < now.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(now[i].x, before[i].x, kStill);
            EXPECT_NEAR(now[i].y, before[i].y, kStill);
            EXPECT_NEAR(now[i].z, before[i].z, kStill);
        }
    }
    // The bobbing marker over the cue ball, where it stands now.
    void ExpectPointerOnTheCueBall() const
    {
        const V3 cue = BallPosition(0);
        EXPECT_EQ(table->pointer->state, g::BallPointer::Shown);
        EXPECT_NEAR(table->pointer->basePosition.x, cue.x, kStill);
        EXPECT_NEAR(table->pointer->basePosition.z, cue.z, kStill);
    }
};

// The position loaded from the practice menu while the cue ball was in hand at the
// break-off: the pointer, yellow, is carried to the cue ball's new place instead of being
// left on the cloth near the baulk colours, where it passes for the yellow ball. Through
// the choice, the aim, the stroke and the undo no other ball moves.
TEST_F(HangingRedByHandTest, ThePointerFollowsTheLoadedCueBallAndOnlyTheStruckBallsMove)
{
    StartPractice();
    PlaceHudWindows();
    camera.emplace(V3{0.0f, 6.0f, -0.8f}, V3{0.0f, 0.0f, 0.0f});
    Cursor(kOpenButtonX, kOpenButtonY);
    Step();
    LoadHangingRed(2 * kHangR + 0.01f);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    ExpectPointerOnTheCueBall();
    const std::vector<V3> loaded = Positions();

    MoveCursorTo(loaded[0]);
    Click(kLeft);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_SelectTarget);
    EXPECT_EQ(table->pointer->state, g::BallPointer::Hidden);
    ExpectStill(loaded, 0);
    MoveCursorTo({loaded[0].x - 0.2f * table->cue->SelAimForceRadius, kHangR, loaded[0].z});
    Click(kLeft);
    ASSERT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
    ExpectStill(loaded, 0);

    // Down the sight's rows to the one whose contact lies nearest half a radius below the centre.
    float bestY = kSightMiddleY, nearest = kHangR;
    for (float y = 20; y < 170; ++y) {
        MoveCursorTo(kSightMiddleX, y);
        const float off = std::fabs(table->cue->GetContactPoint().y - kHangR * 0.5f);
        if (table->cue->IsOnBall() && off < nearest) {
            nearest = off;
            bestY = y;
        }
    }
    MoveCursorTo(kSightMiddleX, bestY);
    ASSERT_TRUE(table->cue->IsOnBall());
    ExpectStill(loaded, 0);
    PressView();
    ASSERT_EQ(ref->GetState(), g::ERefereeState_ShotRunning);
    RunShotToRest();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(Potted(kHangingRed));
    EXPECT_EQ(ref->GetScore(0), 1);
    ExpectStill(loaded, kHangingRed + 1);
    ExpectPointerOnTheCueBall();

    ref->GetUndoList()->Undo(*ref);
    EXPECT_FALSE(Potted(kHangingRed));
    ExpectStill(loaded, 0);
    ExpectPointerOnTheCueBall();
}

} // namespace
