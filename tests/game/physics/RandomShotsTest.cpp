/*
 * Plays seeded random shots on a full table and checks the state in which each one ends. A layout
 * is drawn and applied first, then a strike is drawn and aimed from the cue ball's new place, and
 * the solver runs until the balls rest. All draws come from one generator, so adding, dropping or
 * reordering a draw changes the later shots of that seed.
 */
#include "game/physics/snooker_solver.h"
#include "tests/support/PhysicsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Many strikes of random power, spin and direction on random positions: every shot ends
// with each ball at rest or in a pocket, on the table, within a bounded number of ticks.
class RandomShots : public testing::TestWithParam<uint32_t> {
protected:
    // Dropping 8 of the 32 random bits leaves 24, which a float holds exactly, so the quotient
    // stays below 1.
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f; }

    std::vector<test::BallSpot> RandomLayout()
    {
        // The remainder runs from 0 to kBallCount - 2, so between 2 and kBallCount balls get a
        // spot.
        const int onTable = 2 + static_cast<int>(rng() % (test::kBallCount - 1));
        std::vector<test::BallSpot> spots;
        const float w = test::kHalfWidth - test::kBallRadius, l = test::kHalfLength - test::kBallRadius;
        while (static_cast<int>(spots.size()) < onTable) {
            const test::BallSpot s{Uniform(-w, w), Uniform(-l, l)};
            bool clear = true;
            // Touching balls have their centres 2r apart, 4r² when squared; 4.1 leaves a small
            // gap, about 2.025r between centres. A spot that fails is dropped and drawn again.
            for (const test::BallSpot& o : spots)
                clear = clear && (o.x - s.x) * (o.x - s.x) + (o.z - s.z) * (o.z - s.z) >= 4.1f * test::kBallRadius * test::kBallRadius;
            if (clear)
                spots.push_back(s);
        }
        // Pads the layout to kBallCount entries; NAN as x marks a ball that got no spot.
        while (static_cast<int>(spots.size()) < test::kBallCount)
            spots.push_back({NAN, 0});
        return spots;
    }

    // On the bed: inside the cushion lines, or in a pocket's mouth where its jaws hold it.
    bool OnTheTable(const g::SnookerSolver& solver, const g::SnookerSolver::Ball& b)
    {
        const g::Fixed r = solver.GetConstants().ballRadius;
        const g::Fixed w = solver.GetConstants().halfTableWidth, l = solver.GetConstants().halfTableLength;
        if (g::FixedAbs(b.position.x) <= w - r && g::FixedAbs(b.position.z) <= l - r)
            return true;
        for (int i = 0; i < solver.GetPocketCount(); ++i) {
            g::FixedVector centre;
            g::Fixed capture, outer;
            std::vector<g::FixedVector> left, right;
            x::H<zo::Spline> path;
            solver.GetPocket(i, centre, capture, outer, left, right, path);
            // A ball may lie past the cushion line by less than one radius, and only within the
            // outer distance of a pocket centre on both axes.
            if (g::FixedAbs(b.position.x - centre.x) < outer && g::FixedAbs(b.position.z - centre.z) < outer &&
                g::FixedAbs(b.position.x) < w + r && g::FixedAbs(b.position.z) < l + r)
                return true;
        }
        return false;
    }

    std::mt19937 rng{GetParam()};
};

TEST_P(RandomShots, EveryShotComesToRestOnTheTable)
{
    g::SnookerSolver solver;
    test::SetUpTable(solver);
    test::RackBalls(solver);
    solver.Start();
    constexpr int kShots = 50;
    constexpr float kFrame = 0.04f;
    constexpr int kFrameLimit = 3000;   // two minutes of table time: about 119000 ticks
    int potted = 0, longest = 0;
    for (int shot = 0; shot < kShots; ++shot) {
        SCOPED_TRACE(testing::Message() << "shot " << shot);
        test::ApplyLayout(solver, RandomLayout());
        solver.ClearMarks();
        const float angle = Uniform(0.0f, 6.2831853f), spin = Uniform(0.0f, 0.7f), around = Uniform(0.0f, 6.2831853f);
        float cue[3];
        solver.GetBallPosition(0, cue);
        // The aim point lies one unit from the cue ball. Braces evaluate left to right, so the
        // last two draws keep their order and a seed repeats its shots.
        const test::Shot strike{cue[0] + std::cos(angle), cue[2] + std::sin(angle), spin * std::cos(around),
                                spin * std::sin(around), Uniform(0.0f, 1.0f), static_cast<uint32_t>(rng())};
        test::StrikeShot(solver, 0, strike);
        const int frames = test::RunToRest(solver, kFrame, kFrameLimit);
        // A fatal check: the loops below expect balls at rest.
        ASSERT_GT(frames, 0) << "the shot did not end";
        longest = std::max(longest, frames);
        for (int i = 0; i < solver.GetBallCount(); ++i) {
            const g::SnookerSolver::Ball& b = *solver.GetBall(i);
            EXPECT_FALSE(b.moving) << i;
            potted += solver.IsBallPocketedThisShot(i);
            if (b.pocket < 0)
                EXPECT_TRUE(OnTheTable(solver, b)) << "ball " << i << " at " << g::FixedToFloat(b.position.x) << ", "
                                                   << g::FixedToFloat(b.position.z);
            else
                EXPECT_LT(b.position.y, 0) << "ball " << i << " in a pocket but above the cloth";
        }
    }
    // Goes to the test report only; neither number is checked.
    RecordProperty("potted", potted);
    RecordProperty("longest_frames", longest);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomShots, testing::Values(1u, 2u, 3u, 4u));

} // namespace
