// The balls placer's seven lists from a table's balls and the line-up scene, the
// scattered reds drawn from the process's generator, and the undo list's snapshots
// through the referee double.
#include "base/xRand.h"
#include "game/protocol/enums.h"
#include "game/table/snooker_balls_placer.h"
#include "game/table/snooker_undo_list.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/game/table/TableLoadFixture.h"

#include <cmath>

namespace {

using Entry = g::SnookerBallsPlacer::Entry;

// A ball or a line-up node on the cloth plane. There is no height here: Balls() adds the ball
// radius as y when it makes real balls.
struct PlacedBall {
    int type;
    float x, z;
};

// The line-up scene in a data folder that is the current folder while it lives.
class PlacerTest : public ::testing::Test {
protected:
    // The old folder is read before the switch, since the destructor needs it to go back. The
    // SnookerTable subfolder is made here so that WriteLineUp can put its scene there; the scene
    // itself is left to each test.
    PlacerTest()
    {
        pf::GetCurrentFolder(previous_);
        pf::SetCurrentFolder(folder.Native());
        folder.MakeFolder("SnookerTable");
    }
    // The body runs before the members are destroyed, so the process has already left the scratch
    // folder when its TempFolder object goes.
    ~PlacerTest() override
    {
        if (!previous_.empty())
            pf::SetCurrentFolder(previous_);
    }
    // Must run before Build, which throws when the scene file is absent. An empty list still
    // writes a scene, one without nodes, and that is how a test says that the line-up does not
    // matter to it.
    void WriteLineUp(const std::vector<PlacedBall>& nodes)
    {
        std::vector<int> types;
        std::vector<test::BallSpot> spots;
        for (const PlacedBall& n : nodes) {
            types.push_back(n.type);
            spots.push_back({n.x, n.z});
        }
        folder.Write("SnookerTable/Balls_LineUp.SFF", test::WriteLineUpScene(types, spots));
    }
    // Keeps the order of the input, so index i means the same ball in the test's table, in each
    // list of the placer and in GetBallPosition.
    static std::vector<x::H<g::SnookerBall>> Balls(const std::vector<PlacedBall>& balls)
    {
        std::vector<x::H<g::SnookerBall>> out;
        for (const PlacedBall& b : balls) {
            x::H<g::SnookerBall> ball(new g::SnookerBall);
            ball->Type = b.type;
            ball->spot = {b.x, test::kBallRadius, b.z};
            out.push_back(ball);
        }
        return out;
    }
    // The flags in list order, so that a whole list compares with one row of expected values. A
    // game type without a list gives an empty vector.
    static std::vector<bool> Used(const g::SnookerBallsPlacer& placer, int32_t gameType)
    {
        std::vector<bool> used;
        for (const Entry& e : placer.GetList(gameType))
            used.push_back(e.used);
        return used;
    }

    // Declared first, so the program is built before the other members and outlives them. It
    // collects the logged lines that the scattered-red tests look at.
    test::ScopedProgram<test::LoggingProgram> program;
    test::TempFolder folder;
    std::string previous_;
};

// The reds' z values bracket both limits: the mini game keeps 1.066 and drops 1.07, the short game
// keeps 1.104 and drops both reds at 1.2. The black at 1.426 is farther out than any of them and
// still used, so the limits apply to reds alone.
TEST_F(PlacerTest, TheListsOfTheGameTypes)
{
    // Reds around the two thresholds, two of them on one z beyond both; the black beyond
    // both stays in every list that has colours.
    const std::vector<PlacedBall> table = {
        {0, 0.1f, -1.1f}, {1, 0.0f, 1.0f},  {1, 0.1f, 1.066f}, {1, 0.2f, 1.07f}, {1, 0.3f, 1.104f},
        {1, -0.1f, 1.2f}, {1, 0.1f, 1.2f},  {5, 0.0f, 0.0f},   {7, 0.0f, 1.426f},
    };
    WriteLineUp({});
    g::SnookerBallsPlacer placer;
    placer.Build(Balls(table));
    using G = EGameType;
    struct Case {
        G type;
        std::vector<bool> used;
    } cases[] = {
        {EGameType_Snooker, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {EGameType_ShortSnooker, {1, 1, 1, 1, 1, 0, 0, 1, 1}},
        {EGameType_MiniSnooker, {1, 1, 1, 0, 0, 0, 0, 1, 1}},
        {EGameType_LineUp, {0, 0, 0, 0, 0, 0, 0, 0, 0}},   // an empty line-up scene
        {EGameType_Colours, {1, 0, 0, 0, 0, 0, 0, 1, 1}},
        {EGameType_ReSpottedBlack, {1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {EGameType_RedsScattered, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(Used(placer, c.type), c.used);
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(placer.IsBallUsed(c.type, int32_t(i)), c.used[i]) << i;
            // These two have no fixed place to compare: the empty line-up scene gives no ball a
            // position, and scattered reds are drawn at random. For the rest the table's own place
            // is expected even when the ball is unused, as with the reds at 1.2 in the short game.
            if (c.type == EGameType_LineUp || (c.type == EGameType_RedsScattered && table[i].type == 1))
                continue;
            const x::Vector2_<float> at = placer.GetBallPosition(c.type, int32_t(i), 1.75f, 3.5f, test::kBallRadius);
            EXPECT_EQ(at, (x::Vector2_<float>{table[i].x, table[i].z})) << i;
        }
    }
    // Game types 0 and 8 have no list: every ball at (0, 0) and none used; likewise an
    // index past the balls.
    for (int32_t type : {0, 8, -1}) {
        EXPECT_FALSE(placer.IsBallUsed(type, 0));
        EXPECT_EQ(placer.GetBallPosition(type, 0, 1.75f, 3.5f, test::kBallRadius), (x::Vector2_<float>{0, 0}));
        EXPECT_TRUE(placer.GetList(type).empty());
    }
    // The first index past the end here and a negative one below: both are answered with the
    // defaults instead of being read from the list.
    EXPECT_FALSE(placer.IsBallUsed(EGameType_Snooker, int32_t(table.size())));
    EXPECT_EQ(placer.GetBallPosition(EGameType_Snooker, -1, 1.75f, 3.5f, test::kBallRadius), (x::Vector2_<float>{0, 0}));
}

// Nodes are handed out per type, not by position in the scene. The red at index 1 takes node 0,
// the red at index 2 takes node 2 because node 1 is a blue, and node 3 is left over. The first
// blue takes node 1; the second blue and the cue ball find nothing and stay unused at (0, 0).
TEST_F(PlacerTest, TheLineUpTakesItsNodesByTypeInOrder)
{
    const std::vector<PlacedBall> table = {{0, 0, -1.1f}, {1, 0, 0.9f}, {1, 0.1f, 0.9f}, {5, 0, 0}, {5, 0.3f, 0}};
    // Three reds for the table's two (the third is left over), one blue for two, no cue ball.
    WriteLineUp({{1, 0.5f, 0.6f}, {5, -0.4f, 0.2f}, {1, 0.55f, 0.7f}, {1, 0.6f, 0.8f}});
    g::SnookerBallsPlacer placer;
    placer.Build(Balls(table));
    const std::vector<Entry>& lineUp = placer.GetList(EGameType_LineUp);
    // Fatal, because the loop below indexes the expected values by the size of this list.
    ASSERT_EQ(lineUp.size(), table.size());
    struct Want {
        int type;
        bool used;
        float x, z;
    } want[] = {{0, false, 0, 0}, {1, true, 0.5f, 0.6f}, {1, true, 0.55f, 0.7f}, {5, true, -0.4f, 0.2f}, {5, false, 0, 0}};
    for (size_t i = 0; i < lineUp.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lineUp[i].type, want[i].type);
        EXPECT_EQ(lineUp[i].used, want[i].used);
        EXPECT_FLOAT_EQ(lineUp[i].x, want[i].x);
        EXPECT_FLOAT_EQ(lineUp[i].z, want[i].z);
    }
}

TEST_F(PlacerTest, AMissingLineUpSceneFailsTheBuild)
{
    g::SnookerBallsPlacer placer;
    EXPECT_EQ(tabletest::ThrownText([&] { placer.Build(Balls({{0, 0, 0}})); }),
              u"Failed to open file SnookerTable\\Balls_LineUp.SFF");
}

TEST_F(PlacerTest, ScatteredRedsKeepClearOfEveryBallPlacedAndEverySpotKept)
{
    std::vector<PlacedBall> table;
    const std::vector<int> types = test::StartingTypes();
    const std::vector<test::BallSpot> spots = test::StartingSpots();
    for (size_t i = 0; i < spots.size(); ++i)
        table.push_back({types[i], spots[i].x, spots[i].z});
    WriteLineUp({});
    g::SnookerBallsPlacer placer;
    placer.Build(Balls(table));
    // m is the least distance between two centres. Touching balls are 2r apart, so 2.1r leaves a
    // gap of a tenth of a radius.
    const float w = 2 * test::kHalfWidth, l = 2 * test::kHalfLength, r = test::kBallRadius, m = 2.1f * r;
    // The generator is shared by the whole process, so the seed is set right before the draws. The
    // balls are then asked for in index order, since a red's place depends on the reds placed
    // before it.
    x::Rand::Shared().Seed(20261218);
    std::vector<x::Vector2_<float>> placed;
    for (int32_t i = 0; i < int32_t(table.size()); ++i)
        placed.push_back(placer.GetBallPosition(EGameType_RedsScattered, i, w, l, r));
    bool anyMoved = false;
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        if (table[i].type != 1) {
            EXPECT_EQ(placed[i], (x::Vector2_<float>{table[i].x, table[i].z})) << "the cue ball and colours stay";
            continue;
        }
        anyMoved |= placed[i] != x::Vector2_<float>{table[i].x, table[i].z};
        EXPECT_LE(std::fabs(placed[i].x), w / 2 - m);
        EXPECT_LE(std::fabs(placed[i].y), l / 2 - m);
        // Each pair of reds is checked once, from the later one: red 5 is measured against red 3,
        // but not red 3 against red 5. Cue ball and colours are measured whatever their index,
        // because their spots are kept free from the start.
        for (size_t j = 0; j < table.size(); ++j) {
            if (j == i || (j > i && table[j].type == 1))
                continue;   // a later red keeps clear of this one itself
            const float dx = placed[i].x - placed[j].x, dz = placed[i].y - placed[j].y;
            EXPECT_GE(dx * dx + dz * dz, m * m) << "from ball " << j;
        }
    }
    EXPECT_TRUE(anyMoved);
    // A red that finds no free place is logged, so an empty log means that each one here was
    // really drawn.
    EXPECT_TRUE(program->lines.empty());
    // The same seed, the same reds.
    x::Rand::Shared().Seed(20261218);
    for (int32_t i = 0; i < int32_t(table.size()); ++i)
        EXPECT_EQ(placer.GetBallPosition(EGameType_RedsScattered, i, w, l, r), placed[size_t(i)]) << i;
}

TEST_F(PlacerTest, AScatteredRedKeepsClearOfAColourAfterIt)
{
    // A small table with the blue in its middle: drawn freely, a red lands on it often.
    WriteLineUp({});
    // The blue comes after the red in the list, so a search that looked only at earlier balls
    // would miss it. It sits at the origin, which makes the red's squared length its squared
    // distance from the blue.
    g::SnookerBallsPlacer placer;
    placer.Build(Balls({{0, 0.15f, 0.15f}, {1, 0, 0}, {5, 0, 0}}));
    const float r = test::kBallRadius, m = 2.1f * r;
    // Seeds far apart: near seeds start the generator on near numbers.
    for (uint32_t k = 1; k <= 40; ++k) {
        // The product wraps at 32 bits: k = 2 gives 1013904226. The factor is odd, so no two
        // values of k share a seed.
        const uint32_t seed = k * 2654435761u;
        x::Rand::Shared().Seed(seed);
        const x::Vector2_<float> red = placer.GetBallPosition(EGameType_RedsScattered, 1, 0.4f, 0.4f, r);
        EXPECT_GE(red.x * red.x + red.y * red.y, m * m) << seed;
    }
}

TEST_F(PlacerTest, ARedWithNoFreePlaceTakesItsSpot)
{
    // The table barely wider than the clearance: every draw lands on the cue ball.
    WriteLineUp({});
    g::SnookerBallsPlacer placer;
    placer.Build(Balls({{0, 0, 0}, {1, 0.01f, 0.02f}}));
    // Half the side less the clearance leaves 0.00005, so a drawn centre lies within that distance
    // of the origin on both axes, far inside the cue ball's clearance. The red then falls back to
    // its table spot and one line is logged.
    const float r = test::kBallRadius, side = 2 * 2.1f * r + 0.0001f;
    EXPECT_EQ(placer.GetBallPosition(EGameType_RedsScattered, 1, side, side, r), (x::Vector2_<float>{0.01f, 0.02f}));
    EXPECT_EQ(program->Holding(u"scattered red").size(), 1u);
    // A red at index 0 has its own place, a quarter of the way to the corner.
    g::SnookerBallsPlacer first;
    first.Build(Balls({{1, 0.3f, 0.3f}}));
    // Half of the 1.75 by 3.5 table asked for below, less the clearance. No seed is set: this
    // place is computed, not drawn, and the red's own spot at (0.3, 0.3) plays no part.
    const float hx = 0.875f - 2.1f * r, hz = 1.75f - 2.1f * r;
    EXPECT_EQ(first.GetBallPosition(EGameType_RedsScattered, 0, 1.75f, 3.5f, r), (x::Vector2_<float>{hx / 2, hz / 2}));
}

TEST(UndoList, ThreeShotsComeBackInReverse)
{
    test::ScopedProgram<test::LoggingProgram> program;
    test::TableSceneOptions o;
    o.balls = {{0.12f, -1.10f}, {0.5f, 0.4f}};
    o.types = {0, 1};
    o.shadows = false;
    tabletest::TableScene scene(o);
    scene.BindAll();
    x::H<g::SnookerTable> table(new g::SnookerTable);
    // The undo list is handed only the referee, so the solver with the ball positions has to be
    // reachable through the referee's table.
    table->solver = scene.solver;
    tabletest::RefereeDouble referee;
    referee.table = table.GetPtr();
    // Stamps k on the score, the break, the ball-on type and the ball's raw x, so a snapshot that
    // lost one of them or mixed two shots shows at once.
    auto frame = [&](int32_t k) {
        referee.players[0].Score = k;
        referee.counters.CurrentBreak = 10 * k;
        referee.shot.BallOnType = k;
        scene.solver->SetBallPositionFixed(1, {k * 1000, 1720, 26214});
    };
    g::SnookerUndoList undo;
    for (int32_t k = 1; k <= 3; ++k) {
        frame(k);
        undo.Push(referee);
    }
    EXPECT_EQ(undo.GetCount(), 3u);
    // A state that is never pushed. Without it the first Undo would put 3 over 3 and prove
    // nothing.
    frame(4);
    for (int32_t k = 3; k >= 1; --k) {
        SCOPED_TRACE(k);
        undo.Undo(referee);
        EXPECT_EQ(referee.players[0].Score, k);
        EXPECT_EQ(referee.counters.CurrentBreak, 10 * k);
        EXPECT_EQ(referee.shot.BallOnType, k);
        g::FixedVector p;
        scene.solver->GetBallPositionFixed(1, p);
        EXPECT_EQ(p.x.raw, k * 1000);
    }
    // One call for each Undo that had a snapshot to restore. The fourth Undo below finds the list
    // empty and must leave both the score and this count alone.
    EXPECT_EQ(referee.shotModeCalls, 3);
    undo.Undo(referee);
    EXPECT_EQ(referee.players[0].Score, 1);
    EXPECT_EQ(referee.shotModeCalls, 3) << "an empty list changes nothing";
    undo.Push(referee);
    undo.Clear();
    EXPECT_EQ(undo.GetCount(), 0u);
}

} // namespace
