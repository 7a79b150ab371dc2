// Plays a fixed set of shots on the full table, the break-off and ten shots from saved
// positions, each with its own seed, and prints a hash of every ball record after each
// shot. Every build of the physics core, with any compiler, must print the same lines,
// and so must every later version: clients of different versions play the same shots.
// With a file name it compares its lines with the file's (exit code 1 on a difference);
// "physics_shots > expected.txt" records them anew when the simulation changes on purpose.
#include "tests/support/PhysicsTable.h"

#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::BallSpot;

constexpr int kRed = 1, kYellow = 16, kGreen = 17, kBrown = 18, kBlue = 19, kPink = 20, kBlack = 21;
constexpr BallSpot kTopLeft{-0.885f, 1.76f}, kTopRight{0.885f, 1.76f};
constexpr BallSpot kRightMiddle{0.905f, 0.0f};

// A saved position: the rack with some balls moved and some potted.
struct Saved {
    std::vector<std::pair<int, BallSpot>> moved;
    std::vector<int> potted;
    bool allRedsPotted;
};

std::vector<BallSpot> Layout(const Saved& saved)
{
    std::vector<BallSpot> spots = test::StartingSpots();
    if (saved.allRedsPotted)
        for (int i = kRed; i < kYellow; ++i)
            spots[static_cast<size_t>(i)].x = NAN;
    for (int i : saved.potted)
        spots[static_cast<size_t>(i)].x = NAN;
    for (const auto& [ball, at] : saved.moved)
        spots[static_cast<size_t>(ball)] = at;
    return spots;
}

struct Play {
    const char* name;
    Saved saved;      // unused for the break-off
    BallSpot aim;
    float side, height, power;
    uint32_t seed;
    float frame;      // seconds per frame
};

const float R = test::kBallRadius;

std::vector<Play> Plays()
{
    return {
        {"break-off", {}, {0.13f, 1.10f}, 0.3f, 0.0f, 0.8f, 12345u, 0.016f},
        {"long red into the top left corner",
         {{{0, {-0.2f, 0.5f}}, {kRed, {-0.6f, 1.3f}}}, {}, true},
         test::GhostAim({-0.6f, 1.3f}, kTopLeft), 0.0f, 0.1f, 0.45f, 2u, 0.040f},
        {"blue into the middle with top spin",
         {{{0, {0.3f, -0.3f}}, {kBlue, {0.6f, 0.0f}}}, {}, true},
         test::GhostAim({0.6f, 0.0f}, kRightMiddle), 0.0f, 0.5f, 0.35f, 3u, 0.0333f},
        {"screw back off a straight black",
         {{{0, {0.32f, 0.85f}}, {kBlack, {0.6f, 1.30f}}}, {kPink}, true},
         test::GhostAim({0.6f, 1.30f}, kTopRight), 0.0f, -0.6f, 0.5f, 4u, 0.016f},
        {"two cushions with side",
         {{{0, {0.5f, -1.2f}}}, {kYellow, kGreen, kBrown}, true},
         {0.84f, -0.5f}, 0.5f, 0.0f, 0.9f, 5u, 0.040f},
        {"into a cluster of touching reds",
         {{{0, {0.0f, -0.6f}},
           {1, {-0.3f, 0.2f}}, {2, {-0.3f + 2 * R, 0.2f}}, {3, {-0.3f + R, 0.2f + 1.7320508f * R}},
           {4, {-0.3f - R, 0.2f + 1.7320508f * R}}, {5, {-0.3f, 0.2f + 3.4641016f * R}},
           {6, {-0.3f + 2 * R, 0.2f + 3.4641016f * R}}},
          {7, 8, 9, 10, 11, 12, 13, 14, 15}, false},
         {-0.29f, 0.2f}, -0.2f, 0.2f, 1.0f, 6u, 0.016f},
        {"thin cut along the jaw",
         {{{0, {0.3f, -1.2f}}, {kRed, {0.80f, -1.62f}}}, {}, true},
         test::GhostAim({0.80f, -1.62f}, {0.92f, -1.80f}), 0.2f, 0.0f, 0.6f, 7u, 0.040f},
        {"soft touch on a red",
         {{{0, {0.0f, -0.5f}}, {kRed, {0.0f, -0.3f}}}, {}, true},
         {0.0f, -0.3f}, 0.0f, 0.0f, 0.05f, 8u, 0.0333f},
        {"power into the pack with left side",
         {{{0, {-0.3f, 0.0f}}}, {}, false},
         {0.0f, 1.0f}, -0.6f, -0.2f, 1.0f, 9u, 0.016f},
        {"the last black",
         {{{0, {-0.3f, 1.0f}}}, {kYellow, kGreen, kBrown, kBlue, kPink}, true},
         test::GhostAim({0.0f, 1.426f}, kTopRight), 0.1f, 0.3f, 0.4f, 10u, 0.040f},
        {"into a ball sitting in the middle pocket's mouth",
         {{{0, {0.5f, 0.4f}}, {kRed, {0.86f, 0.02f}}}, {}, true},
         {0.86f, 0.02f}, 0.0f, 0.0f, 0.7f, 11u, 0.016f},
    };
}

} // namespace

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

int main(int argc, char** argv)
{
    std::string out;
    g::SnookerSolver solver;
    test::SetUpTable(solver);
    test::RackBalls(solver);
    solver.Start();
    const std::vector<Play> plays = Plays();
    for (size_t n = 0; n < plays.size(); ++n) {
        const Play& play = plays[n];
        if (n > 0)
            test::ApplyLayout(solver, Layout(play.saved));
        solver.ClearMarks();
        test::StrikeShot(solver, 0, {play.aim.x, play.aim.z, play.side, play.height, play.power, play.seed});
        const int frames = test::RunToRest(solver, play.frame, 100000);
        int potted = 0;
        for (int i = 0; i < solver.GetBallCount(); ++i)
            potted += solver.IsBallPocketedThisShot(i);
        out += Format("shot %zu (%s): %d frames, %d potted, hash %016" PRIx64 "\n", n + 1, play.name, frames, potted,
                      test::HashBalls(solver));
        for (int i = 0; i < solver.GetBallCount(); ++i)
            out += Format("  ball %2d %016" PRIx64 "\n", i, test::HashBall(*solver.GetBall(i)));
    }
    std::fputs(out.c_str(), stdout);
    if (argc < 2)
        return 0;
    std::ifstream file(argv[1]);
    std::stringstream expected;
    expected << file.rdbuf();
    if (expected.str() == out)
        return 0;
    std::fprintf(stderr, "the balls differ from those recorded in %s:\n%s", argv[1], expected.str().c_str());
    return 1;
}
