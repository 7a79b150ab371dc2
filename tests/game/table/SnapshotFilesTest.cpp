// The frame's snapshots and files: the balls captured and applied on the real solver, the
// undo snapshot through the referee double, the replay file and the ball-positions file
// against golden files kept beside this test (the fuzz harness's seeds), and the readers'
// answers to broken files.
#include "base/xMemoryStream.h"
#include "game/table/ball_positions.h"
#include "game/table/snooker_frame_state.h"
#include "game/table/snooker_replay.h"
#include "game/table/snooker_table.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/game/table/TableLoadFixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using tabletest::V3;
using Bytes = std::vector<uint8_t>;

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened fails the
// expectation but does not stop the test, which then goes on with no bytes.
Bytes Golden(const std::string& name)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/game/table/golden/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Taking the array by reference fixes its length at three, so an array of another size does not
// compile.
void Set3(int32_t (&to)[3], int32_t a, int32_t b, int32_t c)
{
    to[0] = a, to[1] = b, to[2] = c;
}

// Appends the low byte first, whatever the machine's own order: 3 becomes 03 00 00 00. The cast to
// unsigned makes the shift plain for negative numbers too, so -1 becomes four bytes of FF.
void PutWord(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A three-ball table (cue ball, a red, the yellow) bound to its solver, the table object
// over it without a scene of its own, and the referee double holding the table.
class SnapshotFiles : public ::testing::Test {
protected:
    SnapshotFiles()
    {
        test::TableSceneOptions o;
        // Each pair is x and z on the bed. The types below follow the same order, so index 0 is
        // the cue ball, 1 the red and 2 the yellow in all these tests.
        o.balls = {{0.12f, -1.10f}, {0.5f, 0.4f}, {-0.289f, -1.029f}};
        o.types = {0, 1, 2};
        o.shadows = false;
        scene.emplace(o);
        scene->BindAll();
        // The table shares the scene's solver and balls, so a change made through Solver() is what
        // the table and the referee double see. This has to come after the scene is built and
        // bound.
        table->solver = scene->solver;
        for (g::SnookerBall* ball : scene->balls)
            table->balls.emplace_back(ball);
        referee.table = table.GetPtr();
        // The old folder is noted before the switch. From here on plain file names in the tests
        // land in the temporary folder.
        pf::GetCurrentFolder(previous_);
        pf::SetCurrentFolder(folder.Native());
    }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time that member goes away.
    ~SnapshotFiles() override
    {
        if (!previous_.empty())
            pf::SetCurrentFolder(previous_);
    }
    g::SnookerSolver& Solver() { return *scene->solver; }
    // Goes in as floats, which the solver turns into 16.16 numbers. Tests that need an exact value
    // set the fixed position directly instead.
    void Place(int i, float x, float y, float z)
    {
        const float at[3] = {x, y, z};
        Solver().SetBallPosition(i, at);
    }
    // The solver's own numbers, without a trip through float, so equality can be asked for to the
    // last unit.
    g::FixedVector Fixed(int i)
    {
        g::FixedVector p;
        Solver().GetBallPositionFixed(i, p);
        return p;
    }
    bool Potted(int i)
    {
        bool moving = false, potted = false;
        Solver().GetBallState(i, moving, potted);
        return potted;
    }
    std::vector<std::u16string> Failures(const std::u16string& part) const { return program->Holding(part); }

    test::ScopedProgram<test::LoggingProgram> program;
    test::TempFolder folder;
    std::string previous_;
    // Optional, because the scene needs options that are put together in the constructor's body.
    std::optional<tabletest::TableScene> scene;
    x::H<g::SnookerTable> table{new g::SnookerTable};
    tabletest::RefereeDouble referee;
};

TEST_F(SnapshotFiles, BallsAreCapturedAndAppliedExactly)
{
    // Raw 16.16 numbers, where 65536 stands for 1, so y here is -1. Odd values such as -89 would
    // show any rounding on the way through a snapshot.
    Solver().SetBallPositionFixed(1, {1234567, -65536, -89});
    Solver().SetBallPotted(1, true);
    g::SnookerBallsState state;
    state.Capture(Solver());
    ASSERT_EQ(state.positions.size(), 3u);
    EXPECT_EQ(state.positions[1], (g::FixedVector{1234567, -65536, -89}));
    EXPECT_EQ(state.potted, (std::vector<int32_t>{0, 1, 0}));

    // Moved on, then back: positions and flags as captured, the balls at rest.
    Solver().SetBallPotted(1, false);
    Solver().SetBallPositionFixed(0, {1, 2, 3});
    // Capture keeps positions and potted flags but no motion, so Apply has to bring the ball to
    // rest by itself.
    Solver().GetBall(2)->moving = true;
    state.Apply(Solver(), false);
    g::SnookerBallsState again;
    again.Capture(Solver());
    EXPECT_EQ(again, state);
    EXPECT_FALSE(Solver().IsAnyBallMoving());
    EXPECT_TRUE(program->lines.empty());

    // A record of another table's ball count, and an empty one, change nothing.
    g::SnookerBallsState other = state;
    // Four balls against the solver's three. Apply must turn the whole record down, not use the
    // part that fits, and the position set next shows whether it wrote anything.
    other.positions.push_back({});
    other.potted.push_back(0);
    Solver().SetBallPositionFixed(0, {7, 7, 7});
    other.Apply(Solver(), true);
    g::SnookerBallsState{}.Apply(Solver(), true);
    EXPECT_EQ(Fixed(0), (g::FixedVector{7, 7, 7}));
}

TEST_F(SnapshotFiles, ApplyWithTheLogNamesEachCorrectedBallOnTheTable)
{
    g::SnookerBallsState state;
    state.Capture(Solver());
    // The log gives the size of a difference in raw units without its sign: a record 5 lower in x
    // is written as dx = 5, and one 300 higher in z as dz = 300.
    state.positions[0].x = state.positions[0].x + g::Fixed(-5);
    state.positions[2].z = state.positions[2].z + g::Fixed(300);
    state.potted[1] = 1;   // a potted ball is not compared
    state.positions[1].x = state.positions[1].x + g::Fixed(1000);
    state.Apply(Solver(), true);
    EXPECT_EQ(program->lines, (std::vector<std::u16string>{u"Correctball i =  0, dx = 5,  dz = 0 ",
                                                            u"Correctball i =  2, dx = 0,  dz = 300 "}));
    // Left out of the log, the ball still gets its flag from the record.
    EXPECT_TRUE(Potted(1));
}

TEST_F(SnapshotFiles, TheFrameStateGoesBackIntoTheRefereeWithoutTheShotsOwnFlags)
{
    referee.players[0] = {10, 8, 1, 0, 0, 0, 2};
    referee.players[1] = {3, 3, 0, 0, 0, 0, 1};
    referee.counters = {59, 4, true};
    referee.shot.Player = 1;
    referee.shot.BallOnType = 5;
    referee.shot.BookedBallType = 6;
    referee.shot.AnyColor = true;
    referee.shot.CueBallIdx = 0;
    referee.shot.CueBallType = 0;
    referee.shot.FromSide = true;
    referee.shot.FirstBallIdx = 2;
    referee.shot.FirstBallType = 2;
    referee.shot.TouchingBallKickType = 3;
    referee.shot.ShotBallcode = 77;
    referee.shot.FreeBall = true;
    referee.shot.AngledBall = true;
    // A copy of the whole double, kept as the reference, because the fields of referee itself are
    // wiped before the restore.
    const tabletest::RefereeDouble before = referee;
    g::SnookerFrameState state;
    state.Capture(referee);
    const g::FixedVector ball = Fixed(1);

    referee.players[0] = {};
    referee.players[1] = {};
    referee.counters = {};
    referee.shot = {};
    // These two fields are not part of the snapshot. They are set after the wipe so that Restore
    // can be seen to leave them alone while it fills in the others.
    referee.shot.EffectiveMaskingBallType = 4;
    referee.shot.Snooker = true;
    Solver().SetBallPositionFixed(1, {0, 0, 0});
    // Clears the lines so far, so the check for corrections at the end sees those of Restore
    // alone.
    program->lines.clear();
    state.Restore(referee);
    EXPECT_EQ(referee.players[0], before.players[0]);
    EXPECT_EQ(referee.players[1], before.players[1]);
    EXPECT_EQ(referee.counters, before.counters);
    // What should stand afterwards is a mixture: the captured shot, with the two fields keeping
    // the values they had just before Restore.
    g::FrameStateHost::ShotRecord expected = before.shot;
    expected.EffectiveMaskingBallType = 4;
    expected.Snooker = true;
    EXPECT_EQ(referee.shot, expected);
    EXPECT_EQ(Fixed(1), ball);
    // Restore must set the shot mode once, no more.
    EXPECT_EQ(referee.shotModeCalls, 1);
    EXPECT_TRUE(program->Holding(u"Correctball").empty()) << "the undo writes no corrections";
}

TEST_F(SnapshotFiles, ReplaysWriteAndReadTheGoldenFiles)
{
    g::SnookerReplay empty;
    ASSERT_TRUE(empty.Save(u"empty.rpl"));
    EXPECT_EQ(folder.Read("empty.rpl"), Golden("replay_empty.bin"));
    // 18 bytes are the 14 of the magic with its closing zero and a count of four bytes, here 0.
    EXPECT_EQ(folder.Read("empty.rpl").size(), 18u);
    // Saving goes through a temporary file that is renamed at the end, so none may be left over.
    EXPECT_FALSE(folder.Exists("empty.rpl.tmp"));

    g::SnookerReplay two;
    g::SnookerReplay::Shot first;
    // Three balls of x, y, z and a potted flag take 16 bytes each. The second shot below records
    // no balls at all, which the format also allows.
    first.balls.positions = {{7864, 1720, -72089}, {0, -65536, 114688}, {-18940, 1720, 93470}};
    first.balls.potted = {0, 1, 0};
    first.ballIndex = 0;
    Set3(first.contact, 100, 200, -300);
    Set3(first.direction, 0, -65536, 0);
    // About 0.7 of the full stroke: 0.7 × 65536 is 45875.2. The second shot uses 65536, the
    // largest power a replay may hold.
    first.power = 45875;
    first.seed = 12345;
    g::SnookerReplay::Shot second;
    second.ballIndex = 2;
    Set3(second.contact, 1, 2, 3);
    Set3(second.direction, 4, 5, 6);
    second.power = 65536;
    second.seed = -1;
    two.shots = {first, second};
    ASSERT_TRUE(two.Save(u"two.rpl"));
    EXPECT_EQ(folder.Read("two.rpl"), Golden("replay_two_shots.bin"));

    // Reading starts from the stored golden bytes, not from the file just saved, so a matching
    // mistake in writer and reader would not go unseen.
    folder.Write("golden.rpl", Golden("replay_two_shots.bin"));
    g::SnookerReplay loaded;
    ASSERT_TRUE(loaded.Load(u"golden.rpl"));
    EXPECT_EQ(loaded.shots, two.shots);
    folder.Write("golden.rpl", Golden("replay_empty.bin"));
    // The same object still holds two shots, so this also shows that loading replaces them and
    // does not add to them.
    ASSERT_TRUE(loaded.Load(u"golden.rpl"));
    EXPECT_TRUE(loaded.shots.empty());
    EXPECT_TRUE(Failures(u"replay").empty());

    // The name is the local time of the replay's making.
    const std::u16string name = g::SnookerReplay().name;
    // Twenty characters are a date of ten, two spaces and a time of eight. The time is split with
    // '-', as a colon is not allowed in a Windows file name.
    ASSERT_EQ(name.size(), 20u) << test::Narrow(name);
    EXPECT_EQ(name.substr(10, 2), u"  ");
    EXPECT_EQ(name[4], u'_');
    EXPECT_EQ(name[14], u'-');
}

TEST_F(SnapshotFiles, BrokenReplaysLoadAsNoReplay)
{
    const Bytes good = Golden("replay_two_shots.bin");
    // Keeps the 14 bytes of the magic, puts another count of shots behind them and leaves the
    // shots themselves as they were, so count and content disagree.
    auto withCount = [&](int32_t n) {
        Bytes b(good.begin(), good.begin() + 14);
        PutWord(b, n);
        b.insert(b.end(), good.begin() + 18, good.end());
        return b;
    };
    // Overwrites four bytes in place, so the file keeps its length and just the one number is
    // wrong.
    auto withWord = [&](size_t at, int32_t word) {
        Bytes b = good;
        std::memcpy(&b[at], &word, 4);
        return b;
    };
    // The count of shots is at 14 and that of the first shot's balls at 18. Its balls start at 22,
    // struck ball at 70, contact at 74, direction at 86, power at 98 and seed at 102. The second
    // shot, without balls, takes the last 40 bytes: struck ball at 110, power at 138.
    ASSERT_EQ(good.size(), 146u) << "the offsets below are the golden file's";
        auto withBalls = [&](int32_t m) {
        Bytes b = good;
        std::memcpy(&b[18], &m, 4);
        return b;
    };
    // The cases go from the file's frame to its numbers. The limits are tried one unit past the
    // edge: -(16 << 16) - 1 is just beyond -16 m, and 65537 just beyond a full stroke. A shot
    // without balls is held to the largest table, so 32 is the first index refused there.
    struct Case {
        const char* name;
        Bytes file;
        std::u16string reason;
    } cases[] = {
        {"13 bytes", Bytes(good.begin(), good.begin() + 13), u"bad.rpl is too short"},
        {"the magic alone", Bytes(good.begin(), good.begin() + 14), u"bad.rpl: fStreamException: endOfFile"},
        {"no zero after the magic", [&] { Bytes b = good; b[13] = '!'; return b; }(), u"bad.rpl is no replay"},
        {"another magic", [&] { Bytes b = good; b[0] = 's'; return b; }(), u"bad.rpl is no replay"},
        {"a block cut short", Bytes(good.begin(), good.end() - 3), u"bad.rpl: fStreamException: endOfFile"},
        {"the second block missing", Bytes(good.begin(), good.end() - 40), u"bad.rpl: fStreamException: endOfFile"},
        {"2^31 - 1 shots", withCount(0x7FFFFFFF), u"bad.rpl: fStreamException: readError"},
        {"a negative count of shots", withCount(-1), u"bad.rpl: fStreamException: readError"},
        {"more balls than bytes", withBalls(0x10000000), u"bad.rpl: fStreamException: readError"},
        {"a negative count of balls", withBalls(-3), u"bad.rpl: fStreamException: readError"},
        // Numbers no cue gives on a table: they would leave playback waiting for good.
        {"a ball at 32767 m", withWord(22 + 16, 0x7FFFFFFF), u"bad.rpl: ball 1 lies off any table"},
        {"a ball just past 16 m", withWord(22 + 8, -(16 << 16) - 1), u"bad.rpl: ball 0 lies off any table"},
        {"a contact at 2^31", withWord(74, INT32_MIN), u"bad.rpl: the cue's contact lies off any table"},
        {"a direction at 2^31 - 1", withWord(86 + 4, 0x7FFFFFFF), u"bad.rpl: the cue's direction is longer than one"},
        {"no direction", withWord(86 + 4, 0), u"bad.rpl: the cue has no direction"},
        {"a power past the full stroke", withWord(98, 65537), u"bad.rpl: the power 65537 is outside 0 to 65536"},
        {"a negative power", withWord(138, -1), u"bad.rpl: the power -1 is outside 0 to 65536"},
        {"a struck ball beyond the balls", withWord(70, 3), u"bad.rpl: the struck ball 3 is none of the 3"},
        {"a struck ball beyond any table", withWord(110, 32), u"bad.rpl: the struck ball 32 is none of the 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("bad.rpl", c.file);
        g::SnookerReplay replay;
        // Two blank shots stand in for an earlier replay, so an empty list afterwards means that
        // the failed load cleared it.
        replay.shots.resize(2);   // what stood before is gone too
        program->lines.clear();
        EXPECT_FALSE(replay.Load(u"bad.rpl"));
        EXPECT_TRUE(replay.shots.empty());
        // The whole log is compared, so a broken file must give exactly one line with the first
        // reason met.
        EXPECT_EQ(program->lines, (std::vector<std::u16string>{u"^1Failed to load replay: " + c.reason + u"\n"}));
    }
    g::SnookerReplay replay;
    EXPECT_FALSE(replay.Load(u"missing.rpl"));
    EXPECT_FALSE(replay.Load(u""));
}

TEST_F(SnapshotFiles, AReplaySaveThatFailsKeepsTheOldFile)
{
    g::SnookerReplay replay;
    // Save does not make the folder for the file; it fails and leaves the disk as it was.
    EXPECT_FALSE(replay.Save(u"no such folder\\a.rpl"));
    EXPECT_FALSE(folder.Exists("no such folder"));
    EXPECT_FALSE(replay.Save(u""));

    // A save cut off before its rename: here the temporary file cannot be made.
    folder.Write("kept.rpl", Golden("replay_two_shots.bin"));
    // A folder under the temporary name keeps that file from being made. The old replay survives
    // because it is replaced by the rename at the end and not written over.
    folder.MakeFolder("kept.rpl.tmp");
    EXPECT_FALSE(replay.Save(u"kept.rpl"));
    EXPECT_EQ(folder.Read("kept.rpl"), Golden("replay_two_shots.bin"));
}

TEST_F(SnapshotFiles, BallPositionsWriteAndReadTheGoldenFile)
{
    // The cue ball below the bed, potted; 1.23456 along the table.
    Place(0, 0.12f, -1.0f, -1.10f);
    Solver().SetBallPotted(0, true);
    Place(1, 0.5f, 0.02625f, 1.23456f);
    Place(2, -0.289f, 0.02625f, -1.029f);
    g::SaveBallPositions(referee, u"three.sbp");
    EXPECT_TRUE(Failures(u"ball positions").empty());
    // The solver's floats are its 16.16 numbers, not the ones asked for: read back
    // through the reader, they are what the solver held.
    const std::vector<x::Vector3_<float>> saved = g::ReadBallPositionsFile(u"three.sbp", 3);
    for (int i = 0; i < 3; ++i) {
        float p[3] = {};
        Solver().GetBallPosition(i, p);
        EXPECT_EQ(saved[size_t(i)], (V3{p[0], p[1], p[2]})) << i;
    }

    // The golden file onto a table in another state.
    for (int i = 0; i < 3; ++i) {
        // Moves each ball away and takes it out of the pocket, so what is checked below can come
        // from the golden file alone.
        Place(i, 0.1f * float(i), 0.02625f, 0.2f);
        Solver().SetBallPotted(i, false);
    }
    folder.Write("golden.sbp", Golden("positions_three_balls.sbp"));
    g::LoadBallPositions(referee, u"golden.sbp");
    EXPECT_TRUE(Failures(u"ball positions").empty());
    // The file's float is cut, not rounded, to 16.16: 1.23456 × 65536 is 80908.12. The 0.5 below
    // fits exactly as 32768.
    EXPECT_EQ(Fixed(1).z.raw, 80908) << "trunc(1.23456 × 65536)";
    EXPECT_EQ(Fixed(1).x.raw, 32768);
    EXPECT_TRUE(Potted(0)) << "a negative y pots the ball";
    EXPECT_LT(Fixed(0).y.raw, 0);
    EXPECT_FALSE(Potted(1));
    // However many balls the file holds, the referee is told of the new positions once.
    EXPECT_EQ(referee.setPositionsCalls, 1);
}

TEST_F(SnapshotFiles, TheBallOnFollowsTheBallsOnTheTable)
{
    // ballOn and state are what the referee should hold after loading. Both other cases keep state
    // 3; with no ball left to play it goes to 9.
    struct Case {
        const char* name;
        bool pottedRed, pottedYellow;
        int32_t ballOn, state;
    } cases[] = {
        {"a red on the table", false, false, 1, 3},
        {"only the yellow", true, false, 2, 3},
        {"nothing left: the frame is over", true, true, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand: three letters, a count of four bytes and three floats for each ball, 3 +
        // 4 + 36 = 43 bytes in all.
        Bytes file = {'S', 'B', 'P'};
        PutWord(file, 3);
        // A y of -1 is below the bed, which is how this file says that a ball is potted; 0.02625
        // is a ball on the cloth.
        const float balls[3][3] = {{0.12f, 0.02625f, -1.1f},
                                   {0.5f, c.pottedRed ? -1.0f : 0.02625f, 0.4f},
                                   {-0.289f, c.pottedYellow ? -1.0f : 0.02625f, -1.029f}};
        for (const auto& b : balls)
            for (float v : b) {
                int32_t w = 0;
                // Copies the float's bits, not its value, so PutWord can write them low byte
                // first.
                std::memcpy(&w, &v, 4);
                PutWord(file, w);
            }
        folder.Write("case.sbp", file);
        referee.state = 3;
        // A colour booked before the load must not outlive it: 5 is put in so that the -1
        // afterwards can be seen to come from loading.
        referee.shot.BookedBallType = 5;
        referee.statusCalls = 0;
        g::LoadBallPositions(referee, u"case.sbp");
        EXPECT_EQ(referee.shot.BallOnType, c.ballOn);
        EXPECT_EQ(referee.state, c.state);
        EXPECT_EQ(referee.shot.BookedBallType, -1);
        EXPECT_EQ(referee.statusCalls, 1);
    }
}

TEST_F(SnapshotFiles, BrokenBallPositionsChangeNothing)
{
    // The balls start at byte 7, after the letters and the count, with 12 bytes each. So 7 + 12 +
    // 4 is the y of ball 1, 7 + 12 its x, and 7 + 24 would still be ball 1 plus 12, the x of ball
    // 2 less one number.
    const Bytes good = Golden("positions_three_balls.sbp");
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Bytes file;   // empty: no file
        std::u16string text;
    } cases[] = {
        {"no file", {}, u"Failed to open file bad.sbp"},
        {"another magic", [&] { Bytes b = good; b[1] = 'X'; return b; }(), u"Invalid format code"},
        {"two bytes", Bytes(good.begin(), good.begin() + 2), u"Invalid format code"},
        {"one ball fewer", [&] { Bytes b(good.begin(), good.end() - 12); b[3] = 2; return b; }(), u"Invalid balls count"},
        {"cut inside the last ball", Bytes(good.begin(), good.end() - 2), u"fStreamException: endOfFile"},
        {"a coordinate that is no number", [&] { Bytes b = good; std::memcpy(&b[7 + 12 + 4], &nan, 4); return b; }(),
         u"Invalid ball position"},
        {"a coordinate beyond 16.16", [&] { Bytes b = good; const float f = -32768.0f; std::memcpy(&b[7 + 24], &f, 4); return b; }(),
         u"Invalid ball position"},
        {"a coordinate off any table", [&] { Bytes b = good; const float f = 16.5f; std::memcpy(&b[7 + 12], &f, 4); return b; }(),
         u"Invalid ball position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away what an earlier case left, so a case with no bytes really meets a missing
        // file.
        pf::DeleteFile(folder.Native("bad.sbp"));
        if (!c.file.empty())
            folder.Write("bad.sbp", c.file);
        // The state before and after is taken from the solver itself, so a load that moved some
        // balls and then failed would show.
        g::SnookerBallsState before;
        before.Capture(Solver());
        program->lines.clear();
        g::LoadBallPositions(referee, u"bad.sbp");
        EXPECT_EQ(program->lines, (std::vector<std::u16string>{u"^1Failed to load ball positions: " + c.text + u"\n"}));
        g::SnookerBallsState after;
        after.Capture(Solver());
        EXPECT_EQ(after, before);
        // The count is not reset between the cases, so zero here covers all the loads so far.
        EXPECT_EQ(referee.setPositionsCalls, 0);
    }
}

TEST_F(SnapshotFiles, ABallPositionsSaveThatFailsKeepsTheOldFile)
{
    // SaveBallPositions returns nothing; the log line is the one sign of failure a caller gets.
    g::SaveBallPositions(referee, u"no such folder\\a.sbp");
    EXPECT_EQ(Failures(u"ball positions"),
              (std::vector<std::u16string>{u"^1Failed to save ball positions: Failed to open file no such folder\\a.sbp\n"}));
    folder.Write("kept.sbp", Golden("positions_three_balls.sbp"));
    // As with the replay, a folder under the temporary name blocks the save before the old file is
    // touched.
    folder.MakeFolder("kept.sbp.tmp");
    g::SaveBallPositions(referee, u"kept.sbp");
    EXPECT_EQ(folder.Read("kept.sbp"), Golden("positions_three_balls.sbp"));
    // The log was not cleared in between, so two lines are one for each failed save.
    EXPECT_EQ(Failures(u"ball positions").size(), 2u);
}

} // namespace
