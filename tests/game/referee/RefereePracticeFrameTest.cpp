// A whole practice frame of 147 on a loaded table with the real cue, solver and rules
// evaluator: before each shot the cue ball is put in line with the ball on and a pocket,
// the player clicks through the turn and strikes, and once the balls rest the score
// panel, the status line and the break counters show what a maximum break shows; the
// referee's dump at the end matches the golden one kept beside this test.
#include "base/xFormat.h"
#include "game/table/snooker_ball.h"
#include "tests/game/referee/RefereeTurnFixture.h"
#include "tests/support/PhysicsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

using test::BallSpot;

constexpr float kFrameR = test::kBallRadius;
constexpr int32_t kFrameRed = 1, kFrameBlack = 21;
// The cue ball waits this far behind the object ball: near enough that a stun shot is
// still sliding when it arrives and stops dead.
constexpr float kCueBehind = 0.2f;
// A line is clear when no ball centre comes nearer than two radii and this much.
constexpr float kLineMargin = 0.012f;
// The cue needs this much room behind the cue ball, and the cue ball this much from the
// cushions.
constexpr float kCueRoom = 0.45f;
constexpr float kCushionRoom = 0.08f;
// The tip this far below the centre: a touch of screw keeps the cue ball out of the pocket.
constexpr float kScrewHeight = 0.25f * kFrameR;
constexpr int kFrameLimit = 3600;

// The reds spread over the table, each with a clear line to some pocket; the colours on
// their spots, the cue ball in the D.
std::vector<BallSpot> SpreadLayout()
{
    std::vector<BallSpot> spots = test::StartingSpots();
    const BallSpot reds[15] = {
        {-0.55f, -0.45f}, {0.55f, -0.45f}, {-0.30f, -0.25f}, {0.30f, -0.25f}, {-0.60f, 0.35f},
        {0.60f, 0.35f},   {-0.30f, 0.45f}, {0.30f, 0.45f},   {-0.55f, 0.95f}, {0.55f, 0.95f},
        {-0.35f, 1.20f},  {0.35f, 1.20f},  {-0.15f, -0.60f}, {0.15f, -0.60f}, {0.0f, 0.55f},
    };
    for (int i = 0; i < 15; ++i)
        spots[size_t(kFrameRed + i)] = reds[i];
    spots[0] = {0.0f, -1.15f};
    return spots;
}

std::string FrameGolden(const std::string& name)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/game/referee/golden/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Plan {
    int32_t ball;
    BallSpot cue;      // where the cue ball is put
    BallSpot toward;   // the unit direction from the cue ball through the object ball
    float distance;    // from the object ball to the pocket
};

class PracticeFrameTest : public refereetest::TurnFixture {
protected:
    bool OnTable(int32_t ball) const { return !Potted(ball); }
    BallSpot Spot(int32_t ball) const
    {
        const auto p = BallPosition(ball);
        return {p.x, p.z};
    }
    // Whether the segment from a to b passes every ball on the table but the ones named.
    bool Clear(BallSpot a, BallSpot b, int32_t skip1, int32_t skip2) const
    {
        const float dx = b.x - a.x, dz = b.z - a.z, n2 = dx * dx + dz * dz;
        for (int32_t i = 0; i < test::kBallCount; ++i) {
            if (i == skip1 || i == skip2 || !OnTable(i))
                continue;
            const BallSpot c = Spot(i);
            const float t = std::clamp(((c.x - a.x) * dx + (c.z - a.z) * dz) / n2, 0.0f, 1.0f);
            const float ex = a.x + t * dx - c.x, ez = a.z + t * dz - c.z;
            if (std::sqrt(ex * ex + ez * ez) < 2 * kFrameR + kLineMargin)
                return false;
        }
        return true;
    }
    // The first ball of the value on, by index, with a straight pot into some pocket.
    std::optional<Plan> PlanPot(int32_t value) const
    {
        for (int32_t ball = 1; ball < test::kBallCount; ++ball) {
            if (!OnTable(ball) || table->GetBall(ball)->Type != value)
                continue;
            const BallSpot o = Spot(ball);
            for (const test::PocketShape& pocket : test::TablePocketShapes()) {
                const float dx = pocket.cx - o.x, dz = pocket.cz - o.z, n = std::sqrt(dx * dx + dz * dz);
                const BallSpot u{dx / n, dz / n};
                // A corner takes a ball from the bed's diagonal side, a middle pocket one
                // coming square to the side cushion.
                const bool middle = pocket.cz == 0.0f;
                if (middle ? std::fabs(u.x) < 0.85f : (u.x * pocket.cx < 0.3f || u.z * pocket.cz < 0.3f))
                    continue;
                const BallSpot cue{o.x - kCueBehind * u.x, o.z - kCueBehind * u.z};
                const BallSpot butt{cue.x - kCueRoom * u.x, cue.z - kCueRoom * u.z};
                const bool onBed = std::fabs(cue.x) <= test::kHalfWidth - kCushionRoom &&
                                   std::fabs(cue.z) <= test::kHalfLength - kCushionRoom;
                if (!onBed)
                    continue;
                if (Clear(o, {pocket.cx, pocket.cz}, 0, ball) && Clear(butt, o, 0, ball))
                    return Plan{ball, cue, u, n};
            }
        }
        return std::nullopt;
    }
    // The turn as the player takes it: the cue ball clicked, the cursor behind it on the
    // line for the aim and the power, the target confirmed, the crosshair lowered on the
    // ball for a touch of screw, and the strike.
    void Strike(const Plan& plan)
    {
        const float at[3] = {plan.cue.x, kFrameR, plan.cue.z};
        table->solver->SetBallPosition(0, at);
        CursorAt({plan.cue.x, kFrameR, plan.cue.z});
        Click(kLeft);
        ASSERT_EQ(ref->GetState(), g::ERefereeState_SelectTarget);
        // The power grows with the cursor's distance behind the ball.
        const float power = std::min(0.35f + 0.12f * plan.distance, 0.9f);
        const float back = power * table->cue->SelAimForceRadius;
        CursorAt({plan.cue.x - back * plan.toward.x, kFrameR, plan.cue.z - back * plan.toward.z});
        Step();
        Click(kLeft);
        ASSERT_EQ(ref->GetState(), g::ERefereeState_TakeAim);
        ASSERT_EQ(ref->shot.BookedBallType, table->GetBall(plan.ball)->Type);
        bool onBall = false;
        for (float y = 95; y < 170 && !onBall; y += 1) {
            Cursor(499, y);
            Step();
            onBall = table->cue->IsOnBall() && table->cue->GetContactPoint().y <= kFrameR - kScrewHeight;
        }
        ASSERT_TRUE(onBall) << "no screw on the ball from the sight";
        PressView();
        ASSERT_EQ(ref->GetState(), g::ERefereeState_ShotRunning);
        int frames = 0;
        for (; frames < kFrameLimit && ref->GetState() == g::ERefereeState_ShotRunning; ++frames) {
            zo::FrameTime = 1.0f / 60;
            Step();
            ref->Update();
        }
        ASSERT_LT(frames, kFrameLimit) << "the shot never ended";
    }
};

TEST_F(PracticeFrameTest, AMaximumBreakScoresEveryPotAndEndsTheFrameWithOneHundredAndFortySeven)
{
    StartPractice();
    PlaceHudWindows();
    test::ApplyLayout(*table->solver, SpreadLayout());
    // The cue without the accuracy pointer's wander, and level: the aim is the shot.
    g::SnookerCue& cue = *table->cue;
    cue.SetAccuracyCentralPitchCoef(0);
    cue.SetAccuracyDistanceToTargetBallCoef(0);
    cue.SetAccuracyTargetBallOffsetCoef(0);
    cue.SetAccuracyForceParamCoef(0);
    cue.SetZeroPitch(89);
    // The sight's eye level with the ball, so that the view reaches below its centre.
    cue.UpOffsetInSight = 0;
    // High over the table: the cursor reaches every point of the bed.
    camera.emplace(x::Vector3_<float>{0.0f, 6.0f, -0.8f}, x::Vector3_<float>{0.0f, 0.0f, 0.0f});

    // The shots in order: each red followed by the black, then the colours.
    std::vector<int32_t> values;
    for (int i = 0; i < 15; ++i)
        values.insert(values.end(), {1, 7});
    for (int32_t v = 2; v <= 7; ++v)
        values.push_back(v);

    int32_t score = 0, reds = 15;
    int32_t colours[8] = {0, 0, 1, 1, 1, 1, 1, 1};
    for (size_t shot = 0; shot < values.size(); ++shot) {
        const int32_t value = values[shot];
        SCOPED_TRACE(testing::Message() << "shot " << shot + 1 << ", value " << value);
        const std::optional<Plan> plan = PlanPot(value);
        ASSERT_TRUE(plan) << "no straight pot";
        Strike(*plan);
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(Potted(0)) << "in-off";
        // The black comes back to its spot while a red is left.
        const bool respotted = value == 7 && shot < 30;
        if (respotted) {
            EXPECT_NEAR(BallPosition(kFrameBlack).z, test::StartingSpots()[kFrameBlack].z, 1e-4f);
        } else {
            ASSERT_TRUE(Potted(plan->ball)) << "missed";
        }

        score += value;
        if (value == 1)
            --reds;
        else if (!respotted)
            colours[value] = 0;
        int32_t points = 8 * reds;
        for (int32_t v = 2; v <= 7; ++v)
            points += v * colours[v];
        const bool last = shot + 1 == values.size();
        EXPECT_EQ(ref->GetState(), last ? g::ERefereeState_FrameOver : g::ERefereeState_SelectBall);
        EXPECT_EQ(ref->GetCurrentPlayer(), 0);
        EXPECT_EQ(ref->GetScore(0), score);
        EXPECT_EQ(ref->GetScore(1), 0);
        EXPECT_EQ(ref->frame.CurrentBreak, score);
        EXPECT_EQ(ref->frame.PointsOnTable, points);
        EXPECT_EQ(Text(0, 103), x::FormatString(u" ann  %d", score));
        EXPECT_EQ(Text(17, 103), x::FormatString(u"Current break: %d", score));
        EXPECT_EQ(Text(14, 103), x::FormatString(u"Points on table: %d", points));
        EXPECT_EQ(Text(9), last ? u"Frame over" : u"Select ball");
        EXPECT_EQ(ref->players[0].Num147, last ? 1 : 0);
        EXPECT_EQ(ref->players[0].HighestBreak, last ? 147 : 0);
        // After a red any colour; after its colour a red while one is left, then the
        // colours in order.
        EXPECT_EQ(ref->shot.AnyColor, value == 1);
        if (value != 1 && !last) {
            EXPECT_EQ(ref->shot.BallOnType, reds > 0 ? 1 : shot < 30 ? 2 : value + 1);
        }
        if (testing::Test::HasFailure())
            return;
    }
    for (int32_t ball = kFrameRed; ball <= kFrameBlack; ++ball)
        EXPECT_TRUE(Potted(ball)) << ball;
    EXPECT_EQ(ref->players[0].NumCenturies, 0);
    EXPECT_EQ(ref->players[1].Num147, 0);

    {
        x::file::Log dump(u"dump.log");
        ref->Dump(dump);
    }
    const std::string text = test::Narrow(LogText("dump.log"));
    EXPECT_EQ(text, FrameGolden("practice_frame_147_dump.txt"));
}

} // namespace
