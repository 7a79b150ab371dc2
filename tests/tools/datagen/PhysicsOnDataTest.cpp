// Shots on the generated table, bound as the game binds it: the break-off settles, a
// straight shot at each pocket pots, a shot into each jaw comes back to the bed, a red
// hanging over a middle pocket's mouth pots with screw and the cue ball stays out.
#include "tests/support/PhysicsTable.h"
#include "tests/tools/datagen/BoundTableScene.h"
#include "tests/tools/datagen/DataRootFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace datagen::table;
using Shots = datatest::DataEngine<datatest::DataDevice::Recording>;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSixtySeconds = 60 * 60;

// Every ball but the cue ball and at most one object ball parked as potted.
std::vector<test::BallSpot> TwoBalls(test::BallSpot cue, test::BallSpot object)
{
    std::vector<test::BallSpot> spots(kBallCount, {std::numeric_limits<float>::quiet_NaN(), 0});
    spots[0] = cue;
    spots[1] = object;
    return spots;
}

bool Potted(const g::SnookerSolver& solver, int ball)
{
    bool moving = false, potted = false;
    solver.GetBallState(ball, moving, potted);
    return potted;
}

// On the cloth inside the cushions (a hair of slack for the 16.16 clamp).
::testing::AssertionResult OnTheBed(const g::SnookerSolver& solver, int ball)
{
    float at[3];
    solver.GetBallPosition(ball, at);
    const float slack = 1e-3f;
    if (std::fabs(at[0]) <= kHalfWidth - kBallRadius + slack && std::fabs(at[2]) <= kHalfLength - kBallRadius + slack &&
        std::fabs(at[1] - kBallRadius) < slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ball " << ball << " at (" << at[0] << ", " << at[1] << ", " << at[2] << ")";
}

TEST_F(Shots, AFullPowerBreakOffComesToRestWithinAMinute)
{
    datatest::BoundTableScene t;
    t.Load();
    ASSERT_TRUE(t.bound);
    float cue[3];
    t.solver->GetBallPosition(0, cue);
    EXPECT_LT(cue[2], kBaulkLineZ) << "behind the baulk line";
    EXPECT_LT(std::hypot(cue[0], cue[2] - kBaulkLineZ), kDRadius) << "in the D";
    // Thin on the right of the triangle's apex, with a touch of side.
    float apex[3];
    t.solver->GetBallPosition(1, apex);
    test::StrikeShot(*t.solver, 0, {apex[0] + 0.03f, apex[2], 0.2f, 0.0f, 1.0f, 20240611u});
    ASSERT_GT(test::RunToRest(*t.solver, kFrame, kSixtySeconds), 0) << "still moving after 60 s";
    int moved = 0;
    for (int i = 0; i < kBallCount; ++i) {
        float at[3];
        t.solver->GetBallPosition(i, at);
        moved += i > 0 && i < 16 && std::hypot(at[0] - datagen::StartingBalls()[size_t(i)].x,
                                               at[2] - datagen::StartingBalls()[size_t(i)].z) > 0.01f;
        if (!Potted(*t.solver, i)) {
            EXPECT_TRUE(OnTheBed(*t.solver, i));
        }
    }
    EXPECT_GT(moved, 5) << "the pack was broken";
}

// The pockets' aiming points: a corner's on the diagonal into its corner, a middle's
// straight across the bed.
struct PocketLine {
    test::BallSpot object, cue;
};

PocketLine StraightAt(const datagen::PocketShape& p)
{
    const float sx = p.cx > 0 ? 1.0f : -1.0f;
    if (!p.corner)
        return {{sx * (kHalfWidth - 0.30f), 0}, {sx * (kHalfWidth - 0.60f), 0}};
    const float sz = p.cz > 0 ? 1.0f : -1.0f;
    const float d = 0.7071068f;
    return {{sx * (kHalfWidth - 0.30f * d), sz * (kHalfLength - 0.30f * d)},
            {sx * (kHalfWidth - 0.60f * d), sz * (kHalfLength - 0.60f * d)}};
}

TEST_F(Shots, AStraightShotAtEachPocketPotsItsBallAndAShotIntoEachJawComesBack)
{
    datatest::BoundTableScene t;
    t.Load();
    ASSERT_TRUE(t.bound);
    const std::vector<datagen::PocketShape> pockets = datagen::TablePockets();
    for (size_t i = 0; i < pockets.size(); ++i) {
        SCOPED_TRACE(i);
        const datagen::PocketShape& p = pockets[i];
        const PocketLine line = StraightAt(p);
        test::ApplyLayout(*t.solver, TwoBalls(line.cue, line.object));
        const test::BallSpot aim = test::GhostAim(line.object, {p.cx, p.cz});
        test::StrikeShot(*t.solver, 0, {aim.x, aim.z, 0, 0, 0.35f, 7u + uint32_t(i)});
        ASSERT_GT(test::RunToRest(*t.solver, kFrame, kSixtySeconds), 0);
        EXPECT_TRUE(Potted(*t.solver, 1)) << "the object ball";
        // It rests under the bed, where the cloth hides it from above: a potted ball left
        // beside the table, under the rail's edge or on the floor, would stay in view.
        float rest[3] = {};
        t.solver->GetBallPosition(1, rest);
        EXPECT_LT(rest[1], 0.0f);
        EXPECT_LT(std::fabs(rest[0]), kHalfWidth) << rest[0] << ", " << rest[2];
        EXPECT_LT(std::fabs(rest[2]), kHalfLength) << rest[0] << ", " << rest[2];

        // Square to the cushion at each jaw's knee, where the jaw leaves the cushion line,
        // the ball's edge over the jaw: it comes back off the jaw.
        for (const std::vector<zo::Spline::Point>* jaw : {&p.jawA, &p.jawB}) {
            zo::Spline::Point knee = (*jaw)[1];
            // Half a radius back from the knee toward the cushion's middle.
            const float along = 0.5f * kBallRadius;
            if (std::fabs(std::fabs(knee.x) - kHalfWidth) < 1e-4f)
                knee.z += knee.z > 0.0f ? (p.corner ? -along : along) : (p.corner ? along : -along);
            else
                knee.x += knee.x > 0.0f ? -along : along;
            const bool side = std::fabs(std::fabs(knee.x) - kHalfWidth) < 1e-4f;
            const float back = 0.4f;
            const test::BallSpot from = side ? test::BallSpot{knee.x - std::copysign(back, knee.x), knee.z}
                                             : test::BallSpot{knee.x, knee.z - std::copysign(back, knee.z)};
            SCOPED_TRACE(side ? "on the side cushion" : "on the end cushion");
            test::ApplyLayout(*t.solver, TwoBalls(from, {std::numeric_limits<float>::quiet_NaN(), 0}));
            test::StrikeShot(*t.solver, 0, {knee.x, knee.z, 0, 0, 0.3f, 11u + uint32_t(i)});
            ASSERT_GT(test::RunToRest(*t.solver, kFrame, kSixtySeconds), 0);
            EXPECT_FALSE(Potted(*t.solver, 0));
            EXPECT_TRUE(OnTheBed(*t.solver, 0));
        }
    }
}

// A red a millimetre off the side cushion's line in the right middle pocket's mouth, the
// cue ball straight behind it: struck half a radius below the centre, level or at the
// cue's lowest elevation, the cue ball stops or comes back and the red drops, from near
// and from far, soft or firm. Above the centre the cue ball would follow the red in.
TEST_F(Shots, AScrewShotPotsARedHangingOverAMiddlePocketAndTheCueBallStaysOnTheBed)
{
    datatest::BoundTableScene t;
    t.Load();
    ASSERT_TRUE(t.bound);
    const float redX = kHalfWidth - kBallRadius - 0.001f;
    const float screw = -0.5f;
    for (float behind : {0.2f, 2 * kBallRadius + 0.01f})
        for (float elevation : {0.0f, g::SnookerCue::kMinPitch})
            for (float power : {0.2f, 0.3f, 0.4f}) {
                SCOPED_TRACE(testing::Message() << "behind " << behind << ", elevation " << elevation << ", power "
                                                << power);
                const float cueX = redX - behind;
                test::ApplyLayout(*t.solver, TwoBalls({cueX, 0}, {redX, 0}));
                const float hit[3] = {cueX - kBallRadius * std::sqrt(1 - screw * screw), kBallRadius * (1 + screw), 0};
                const float direction[3] = {std::cos(elevation), -std::sin(elevation), 0};
                t.solver->StrikeAndNotify(0, g::FloatsToFixed(hit), g::FloatsToFixed(direction),
                                          g::FloatToFixed(power), 5u);
                ASSERT_GT(test::RunToRest(*t.solver, kFrame, kSixtySeconds), 0);
                EXPECT_TRUE(Potted(*t.solver, 1)) << "the red";
                EXPECT_FALSE(Potted(*t.solver, 0)) << "in-off";
                EXPECT_TRUE(OnTheBed(*t.solver, 0));
            }
}

} // namespace
