// The tests' probe on the table's solver: a line at every rest of the balls, the same
// bits as the game server's trace of the same shot, numbered in order, told after the
// observers that came before it; the potted mark; nothing once it let the solver go, and
// nothing attached without "VK_BALL_TRACE".
#include "game/test_probes/ball_trace.h"
#include "game/physics/ball_trace_line.h"
#include "tests/support/BareTable.h"
#include "tests/support/PhysicsTable.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"
#include "tools/datagen/table/table_description.h"
#include "tools/gameserver/table_game.h"
#include "tools/gameserver/table_solver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A solver of the server's table with the balls racked as the server racks them.
x::H<g::SnookerSolver> ServersTable()
{
    x::H<g::SnookerSolver> solver(new g::SnookerSolver);
    gs::BuildTableSolver(*solver);
    solver->Start();
    for (const datagen::BallPlace& place : datagen::StartingBalls()) {
        const float at[3] = {place.x, datagen::table::kBallRadius, place.z};
        solver->AddBall(at);
    }
    return solver;
}

// An observer that counts the probe's lines at each rest.
struct LinesAtRest : g::SnookerObserver {
    explicit LinesAtRest(std::string path) : path(std::move(path)) {}
    void OnAllStopped() override { seen.push_back(Lines(path).size()); }
    std::string path;
    std::vector<size_t> seen;
};

struct Stroke {
    g::FixedVector point, dir;
    g::Fixed force;
    int32_t seed;
};

// The cue ball struck from where it lies along (dx, dz), as a client's shot record has it.
Stroke StrokeFrom(const g::SnookerSolver& solver, float dx, float dz, float power, int32_t seed)
{
    float at[3];
    solver.GetBallPosition(0, at);
    const float r = datagen::table::kBallRadius;
    const float point[3] = {at[0] - r * dx, at[1], at[2] - r * dz};
    const float dir[3] = {dx, 0.0f, dz};
    return {g::FloatsToFixed(point), g::FloatsToFixed(dir), g::FloatToFixed(power), seed};
}

TEST(BallTrace, EveryRestIsALineInTheServersFormWithTheServersBits)
{
    test::TempFolder folder;
    const std::string path = folder.Native("trace.txt");
    x::H<g::SnookerSolver> solver = ServersTable();
    LinesAtRest before(path);
    solver->AddObserver(&before);
    g::BallTrace probe(path);
    probe.Follow(solver.GetPtr());

    // Racked as the table above: its constructor's own rack.
    gs::TableGame server(0);
    // Two shots that meet no ball: toward the baulk cushion, then back up the side.
    const std::vector<std::pair<float, float>> ways = {{0.0f, -1.0f}, {0.6f, 0.8f}};
    std::vector<std::string> serverLines;
    for (size_t i = 0; i < ways.size(); ++i) {
        const Stroke s = StrokeFrom(*solver, ways[i].first, ways[i].second, 0.15f, 4242 + int32_t(i));
        const gs::TableGame::Verdict verdict = server.PlayShot(0, s.point, s.dir, s.force, s.seed, 1);
        ASSERT_EQ(verdict.points, 0);
        serverLines.push_back(server.TraceLine(int32_t(i) + 1));
        solver->StrikeAndNotify(0, s.point, s.dir, s.force, static_cast<uint32_t>(s.seed));
        ASSERT_GT(test::RunToRest(*solver, 1.0f / 50.0f, 60 * 60), 0);
    }
    EXPECT_EQ(Lines(path), serverLines);
    // The observer added first was told first, before the line was there.
    EXPECT_EQ(before.seen, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(serverLines.size(), 2u);
    EXPECT_EQ(serverLines[1].rfind("2 ", 0), 0u) << serverLines[1];
    solver->RemoveObserver(&before);
}

TEST(BallTrace, APottedBallIsMarkedAndALetGoSolverWritesNoMore)
{
    test::TempFolder folder;
    const std::string path = folder.Native("trace.txt");
    x::H<g::SnookerSolver> solver = ServersTable();
    {
        g::BallTrace probe(path);
        probe.Follow(solver.GetPtr());
        // One in a pocket's hold, one fallen below the bed without one.
        solver->SetBallPotted(3, true);
        const float below[3] = {0.0f, -0.3f, -10.0f};
        solver->SetBallPosition(5, below);
        probe.OnAllStopped();
        probe.Follow(nullptr);
        probe.OnAllStopped();
    }
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], g::BallTraceLine(*solver, 1));
    std::vector<std::string> words;
    for (size_t at = 0, next; at != std::string::npos; at = next == std::string::npos ? next : next + 1)
        words.push_back(lines[0].substr(at, (next = lines[0].find(' ', at)) - at));
    ASSERT_EQ(words.size(), 23u) << lines[0];
    EXPECT_EQ(words[0], "1");
    EXPECT_EQ(words[4], "potted");
    EXPECT_EQ(words[6], "potted");
    g::FixedVector cue;
    solver->GetBallPositionFixed(0, cue);
    EXPECT_EQ(words[1], std::to_string(cue.x.raw) + "," + std::to_string(cue.y.raw) + "," + std::to_string(cue.z.raw));
}

TEST(BallTrace, TheProgramsProbeFollowsTheTableOnlyWhenTheVariableNamesAFile)
{
    test::TempFolder folder;
    const std::string path = folder.Native("trace.txt");
    x::H<g::SnookerTable> table = test::MakeBareTable();
    table->solver->Start();
    {
        test::ScopedEnv none("VK_BALL_TRACE", "");
        g::StartBallTrace(table.GetPtr());
        test::StrikeShot(*table->solver, 0, {0.0f, 1.0f, 0.0f, 0.0f, 0.2f, 7});
        ASSERT_GT(test::RunToRest(*table->solver, 1.0f / 50.0f, 60 * 60), 0);
        EXPECT_FALSE(folder.Exists("trace.txt"));
    }
    test::ScopedEnv named("VK_BALL_TRACE", path);
    g::StartBallTrace(table.GetPtr());
    test::StrikeShot(*table->solver, 0, {0.0f, 1.0f, 0.0f, 0.0f, 0.2f, 8});
    ASSERT_GT(test::RunToRest(*table->solver, 1.0f / 50.0f, 60 * 60), 0);
    g::StopBallTrace();
    test::StrikeShot(*table->solver, 0, {0.0f, -1.0f, 0.0f, 0.0f, 0.2f, 9});
    ASSERT_GT(test::RunToRest(*table->solver, 1.0f / 50.0f, 60 * 60), 0);
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("1 ", 0), 0u) << lines[0];
}

} // namespace
