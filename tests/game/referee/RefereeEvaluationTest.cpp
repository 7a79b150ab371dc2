// The judging of practice shots on a loaded table with the real solver and the real rules
// evaluator: the solver's events in the shot's record, the verdict on layouts given by
// positions (scores, turn, breaks, re-spots, snookers, angled cue balls, the end of the
// frame and the system-chat lines), and the search of the D on a scripted line of sight.
#include "base/xRand.h"
#include "game/physics/shot_evaluator.h"
#include "tests/game/referee/RefereeFixture.h"
#include "tests/support/PhysicsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using refereetest::RefereeTest;
using test::BallSpot;
using V3 = x::Vector3_<float>;

// A NaN x marks a ball as down. NaN compares unequal even to itself, so an entry like this has to
// be recognised with an isnan test and never with ==.
constexpr float kOff = std::numeric_limits<float>::quiet_NaN();   // potted
constexpr float kR = test::kBallRadius;
// These are ball indices in the solver, not the ball types used in the shot record. The fifteen
// reds, 1 to 15, share type 1, and a colour's type is its index minus 14: the blue is index 19 and
// type 5, the black index 21 and type 7.
constexpr int32_t kRed = 1, kLastRed = 15, kYellow = 16, kGreen = 17, kBrown = 18, kBlue = 19, kPink = 20,
                  kBlack = 21;
// The shot's pots are packed into one code: the low five bits count reds, the yellow sets bit 5,
// the pink bit 9, the black bit 10 and the cue ball bit 11.
constexpr uint32_t kBlackBit = 1u << 10;

// The system-chat lines as "lead key args...", the key without its common prefix.
std::vector<std::string>& ChatLines()
{
    // The list lives as long as the process and is shared by all tests here, so SetUp has to empty
    // it and a test that judges several shots clears it between them.
    static std::vector<std::string> lines;
    return lines;
}

// Stands in for the game's chat output. Lead 1 with the key ending in XFouled and the argument ann
// becomes "1 XFouled ann", so a test can compare whole lines and their order.
void RecordChat(int32_t lead, const std::u16string& key, const std::vector<std::u16string>& args)
{
    std::string line = std::to_string(lead) + " ";
    const std::u16string prefix = u"UI.Game.SystemChatMessages.";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // starts-with test. A key without the prefix is kept whole behind a question mark, so it
    // cannot pass for an expected line.
    const std::u16string name = key.rfind(prefix, 0) == 0 ? key.substr(prefix.size()) : u"?" + key;
    // Each UTF-16 unit is cut down to a char, which keeps the text intact only while keys and
    // names are ASCII.
    line += std::string(name.begin(), name.end());
    for (const std::u16string& a : args)
        line += " " + std::string(a.begin(), a.end());
    ChatLines().push_back(line);
}

// The starting spots with some balls moved or potted.
std::vector<BallSpot> Layout(std::initializer_list<std::pair<int, BallSpot>> changes)
{
    std::vector<BallSpot> spots = test::StartingSpots();
    for (const auto& [ball, at] : changes)
        spots[size_t(ball)] = at;
    return spots;
}

// Only these balls on the table, every other one potted.
std::vector<BallSpot> Only(std::initializer_list<std::pair<int, BallSpot>> on)
{
    // Every ball starts as potted, the cue ball included, so a layout that leaves out ball 0
    // describes a shot that went in-off.
    std::vector<BallSpot> spots(test::kBallCount, BallSpot{kOff, 0});
    for (const auto& [ball, at] : on)
        spots[size_t(ball)] = at;
    return spots;
}

// Adds to the base fixture a recorded system chat, a room that notes the calls it gets, and
// shorthands for laying out the balls. Tests normally call Practice, apply a layout, fill in the
// shot record by hand and then ask for the verdict.
class EvaluationTest : public RefereeTest {
protected:
    void SetUp() override
    {
        RefereeTest::SetUp();
        ChatLines().clear();
        g::GameCallbacks.systemChat = RecordChat;
        // The log switch is a global, so it is put back both here and in TearDown; otherwise the
        // test that turns it on could leave later tests logging.
        g::DebugLogShotProc = false;
    }
    void TearDown() override
    {
        g::DebugLogShotProc = false;
        RefereeTest::TearDown();
    }
    // A practice frame of two, ann to play.
    void Practice()
    {
        StartPractice();
        // A fresh room is attached only after the practice has started, so its list of calls holds
        // nothing from the start itself.
        room = x::H<refereetest::RecordingRoom>(new refereetest::RecordingRoom);
        ref->SetRoom(room.GetPtr());
    }
    void Apply(const std::vector<BallSpot>& spots) { test::ApplyLayout(*table->solver, spots); }
    int32_t Chat() const { return int32_t(ChatLines().size()); }

    // The fixture keeps its own handle so that a test can read and clear the recorded calls after
    // handing the room to the referee.
    x::H<refereetest::RecordingRoom> room;
};

// --- the solver's events -----------------------------------------------------------------

TEST_F(EvaluationTest, TheStrikeNotesTheTouchingBallsAndWhatTheCueBallIsDrivenInto)
{
    Practice();
    g::SnookerSolver& solver = *table->solver;
    // Two radii put the balls exactly in contact; the extra 0.00005 leaves a hair's gap, so the
    // layout has them touching without overlapping.
    const float touch = 2 * kR + 0.00005f;
    struct Case {
        const char* what;
        std::vector<BallSpot> layout;
        int32_t booked;
        BallSpot aim;
        // The two results are independent. A touching ball counts as the first ball hit only if it
        // is of the nominated type, even when the cue ball is played away from it. The kick type
        // is set only when the cue ball is driven into the touching ball, whatever was nominated:
        // a red struck with the blue nominated gives -1 and 1.
        int32_t firstType, kickType;
    } cases[] = {
        {"the nominated blue touching, struck into",
         Only({{0, {0.3f, -0.5f}}, {kBlue, {0.3f, -0.5f + touch}}, {kRed, {-0.5f, 1.0f}}}), 5, {0.3f, 0.0f}, 5, 5},
        {"the nominated blue touching, struck away",
         Only({{0, {0.3f, -0.5f}}, {kBlue, {0.3f, -0.5f + touch}}, {kRed, {-0.5f, 1.0f}}}), 5, {0.3f, -1.0f}, 5, -1},
        {"a touching red, the blue nominated, struck into the red",
         Only({{0, {0.3f, -0.5f}}, {kRed, {0.3f, -0.5f + touch}}, {kBlue, {-0.5f, 1.0f}}}), 5, {0.3f, 0.0f}, -1, 1},
        {"nothing touching",
         Only({{0, {0.3f, -0.5f}}, {kBlue, {0.3f, 0.0f}}}), 5, {0.3f, 0.0f}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.layout);
        // The cases share one shot record, so the fields under test go back to -1; a value left by
        // the case before could otherwise satisfy the expectations.
        ref->shot.BookedBallType = c.booked;
        ref->shot.FirstBallType = -1;
        ref->shot.TouchingBallKickType = -1;
        test::StrikeShot(solver, 0, {c.aim.x, c.aim.z, 0, 0, 0.2f, 7});
        // These are read straight after the strike and before the run to rest, because a touching
        // ball has to be noted at the strike itself. Later contacts could fill the first ball by
        // another way.
        EXPECT_EQ(ref->shot.FirstBallType, c.firstType);
        EXPECT_EQ(ref->shot.TouchingBallKickType, c.kickType);
        EXPECT_EQ(ref->shot.CueBallIdx, 0);
        EXPECT_EQ(ref->shot.CueBallType, 0);
        // The balls are run to rest so that the next case lays out a still table.
        test::RunToRest(solver, 1.0f / 60, 3600);
    }
}

// The shots are really played here, and the record is filled by the solver's events instead of by
// hand.
TEST_F(EvaluationTest, ARunningShotNotesTheFirstBallTheCushionBeforeItAndThePots)
{
    Practice();
    g::SnookerSolver& solver = *table->solver;
    // A red straight into the top right corner; the cue ball behind it on the line.
    const BallSpot red{0.55f, 1.25f}, pocket{0.885f, 1.76f};
    // The cue ball is placed 0.3 behind the red on the line from the pocket through the red. With
    // dx 0.335 and dz 0.51 the length n is about 0.610, which puts the cue ball near (0.385,
    // 0.999), so a straight shot at the red sends it to the pocket.
    const float dx = pocket.x - red.x, dz = pocket.z - red.z, n = std::sqrt(dx * dx + dz * dz);
    const BallSpot cue{red.x - 0.3f * dx / n, red.z - 0.3f * dz / n};
    struct Case {
        const char* what;
        std::vector<BallSpot> layout;
        BallSpot aim;
        float power;
        int32_t firstIdx, firstType;
        // True when a cushion was met before the first ball. In the second case the cue ball at x
        // 0.6 is aimed towards x 0.9 while the black lies at x 0, so it can reach the black only
        // on the rebound.
        bool fromSide;
        int32_t code;
    } cases[] = {
        {"a red potted", Only({{0, cue}, {kRed + 3, red}, {kBlack, {-0.5f, -1.0f}}}), red, 0.25f, kRed + 3, 1, false, 1},
        {"the cushion first, then the black",
         Only({{0, {0.6f, 0.5f}}, {kBlack, {0.0f, 0.5f}}}), {0.9f, 0.5f}, 0.7f, kBlack, 7, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.layout);
        ref->shot.FirstBallType = -1;
        ref->shot.FirstBallIdx = -1;
        ref->shot.FromSide = false;
        ref->shot.ShotBallcode = 0;
        test::StrikeShot(solver, 0, {c.aim.x, c.aim.z, 0, 0, c.power, 11});
        ASSERT_GT(test::RunToRest(solver, 1.0f / 60, 3600), 0);
        // Index and type are checked separately because reds share a type: the red used here is
        // index 4 but type 1.
        EXPECT_EQ(ref->shot.FirstBallIdx, c.firstIdx);
        EXPECT_EQ(ref->shot.FirstBallType, c.firstType);
        EXPECT_EQ(ref->shot.FromSide, c.fromSide);
        EXPECT_EQ(ref->shot.ShotBallcode, c.code);
    }
}

TEST_F(EvaluationTest, PottedBallsFillTheirBitsAndTheRedCounterReachesThirtyOne)
{
    Practice();
    ref->shot.ShotBallcode = 0;
    for (int32_t ball : {0, kYellow, kBlack})
        ref->OnPocket(ball);
    // There are only fifteen reds, so the indices repeat: the counter goes up by calls, not by
    // distinct balls. Thirty-one is the most that five bits hold; one more would need bit 5, which
    // belongs to the yellow.
    for (int i = 0; i < 31; ++i)
        ref->OnPocket(kRed + i % 15);
    EXPECT_EQ(ref->shot.ShotBallcode, 31 | 1 << 5 | 1 << 10 | 1 << 11);
    ref->OnPocket(99);   // no ball of the table
    EXPECT_EQ(ref->shot.ShotBallcode, 31 | 1 << 5 | 1 << 10 | 1 << 11);
}

// --- the verdict -------------------------------------------------------------------------

struct VerdictCase {
    const char* what;
    // Nothing is played in these cases, so the layout must agree by hand with the pots in the
    // code. A case that sets the pink's bit also has to take the pink off the table, as the
    // verdict uses both.
    std::vector<BallSpot> layout;
    // The shot as the events left it.
    int32_t ballOn, booked, first;
    uint32_t code;
    int32_t scores[2];
    int32_t breakBefore;
    // The verdict.
    int32_t player;
    int32_t scoresAfter[2];
    int32_t breakAfter;
    // After a potted red this is -1 together with anyColorAfter, since no single colour is on yet.
    // After the last black it is 8, one past the highest ball type.
    int32_t ballOnAfter;
    bool anyColorAfter, freeBall, dragBall;
    // 3 in the cases where play goes on, 9 in those where the frame ends.
    int32_t state;
    std::vector<std::string> chat;
};

// Each case writes the record a shot would have left, asks for the verdict and compares scores,
// turn, break, next ball on and chat. Judging from given positions keeps the expectations free of
// how a simulated shot happens to roll.
TEST_F(EvaluationTest, TheVerdictOnLayoutsGivenByPositions)
{
    Practice();
    // A red hidden behind the pink from the cue ball.
    const auto behindPink = Only({{0, {0.0f, 0.5f}}, {kLastRed, {0.0f, 1.2f}}, {kYellow, {-0.289f, -1.029f}},
                                  {kGreen, {0.289f, -1.029f}}, {kBrown, {0.0f, -1.029f}}, {kBlue, {0.0f, 0.0f}},
                                  {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}});
    // The cue ball in the mouth of the left middle pocket: the way to the red crosses its jaw.
    const auto inTheJaws = Only({{0, {-0.89f, 0.0f}}, {kLastRed, {-0.85f, 0.5f}}, {kBlack, {0.0f, 1.426f}}});
    // The frame ends when the lead reaches the points on the table plus 20. With one red and the
    // colours there are 35 points left, so the limit is 55: 75 to 20 ends the frame, while 74 to
    // 20 is a lead of 54 and plays on. The foul that makes it 74 to 10 gives a lead of 64, so the
    // frame is over and no free ball is announced.
    const VerdictCase cases[] = {
        {"a red potted", Layout({{kRed, {kOff, 0}}}), 1, 1, 1, 1, {10, 20}, 10,
         0, {11, 20}, 11, -1, true, false, false, 3, {}},
        {"a plain miss: no foul, the turn passes", Layout({}), 1, 1, 1, 0, {10, 20}, 10,
         1, {10, 20}, 0, 1, false, false, false, 3, {}},
        {"nothing hit: a foul of four", Layout({}), 1, 1, -1, 0, {10, 20}, 10,
         1, {10, 24}, 0, 1, false, false, false, 3, {"1 XFouled ann"}},
        {"the pink potted on a red: a foul of six", Layout({{kPink, {kOff, 0}}}), 1, 1, 1, 1u << 9, {10, 20}, 0,
         1, {10, 26}, 0, 1, false, false, false, 3, {"1 XFouled ann"}},
        {"a foul that leaves a snooker", behindPink, 1, 1, -1, 0, {10, 20}, 0,
         1, {10, 24}, 0, 1, false, true, false, 3, {"1 XFouled ann", "0 CueBallSnookered", "1 FreeBall bob"}},
        {"a snooker left by a foul that ends the frame: no free ball", behindPink, 1, 1, -1, 0, {10, 70}, 0,
         1, {10, 74}, 0, 1, false, false, false, 9, {"1 XFouled ann"}},
        {"a foul that leaves the cue ball angled", inTheJaws, 1, 1, -1, 0, {10, 20}, 0,
         1, {10, 24}, 0, 1, false, false, false, 3, {"1 XFouled ann", "0 CueBallAngled", "1 RestoreCueBall"}},
        {"the cue ball left touching the yellow", Layout({{0, {-0.289f + 2 * kR + 0.00005f, -1.029f}}}), 1, 1, 1, 0, {10, 20}, 0,
         1, {10, 20}, 0, 1, false, false, false, 3, {"0 TouchBall"}},
        {"the cue ball potted: in hand in the D", Layout({{0, {kOff, 0}}}), 1, 1, 1, 1u << 11, {10, 20}, 0,
         1, {10, 24}, 0, 1, false, false, true, 3, {"1 XFouled ann"}},
        // The colours come back while reds are left: 8 + 27 points on the table.
        {"ahead by the points on the table plus 20 after the visit",
         Only({{0, {0.0f, -0.5f}}, {kLastRed, {0.3f, 1.0f}}, {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}}),
         1, 1, 1, 0, {75, 20}, 0, 1, {75, 20}, 0, 1, false, false, false, 9, {}},
        {"one short of it", Only({{0, {0.0f, -0.5f}}, {kLastRed, {0.3f, 1.0f}}, {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}}),
         1, 1, 1, 0, {74, 20}, 0, 1, {74, 20}, 0, 1, false, false, false, 3, {}},
        {"the last black potted to win", Only({{0, {0.0f, -0.5f}}, {kBlack, {kOff, 0}}}), 7, 7, 7, kBlackBit, {50, 40}, 0,
         0, {57, 40}, 7, 8, false, false, false, 9, {}},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.layout);
        ChatLines().clear();
        // All the state a verdict reads or changes is set again for each case, because the one
        // before may have ended the frame, passed the turn or put the cue ball in hand.
        ref->State = g::ERefereeState_ShotRunning;
        ref->EnableDragBall = false;
        // If this stayed set from an earlier case, the next shot would end the frame whatever its
        // result.
        ref->frame.LastShot = false;
        ref->frame.CurrentBreak = c.breakBefore;
        ref->shot.Player = 0;
        ref->shot.AnyColor = false;
        ref->shot.FreeBall = false;
        ref->shot.BallOnType = c.ballOn;
        ref->shot.BookedBallType = c.booked;
        ref->shot.FirstBallType = c.first;
        ref->shot.TouchingBallKickType = -1;
        ref->shot.ShotBallcode = int32_t(c.code);
        ref->players[0].Score = c.scores[0];
        ref->players[1].Score = c.scores[1];

        ref->EvaluateShot();

        EXPECT_EQ(ref->GetCurrentPlayer(), c.player);
        EXPECT_EQ(ref->players[0].Score, c.scoresAfter[0]);
        EXPECT_EQ(ref->players[1].Score, c.scoresAfter[1]);
        EXPECT_EQ(ref->frame.CurrentBreak, c.breakAfter);
        EXPECT_EQ(ref->shot.BallOnType, c.ballOnAfter);
        // A verdict always takes the nomination back, so the following shot needs a new one. Tests
        // that judge twice in a row therefore set the booked ball again.
        EXPECT_EQ(ref->shot.BookedBallType, -1);
        EXPECT_EQ(ref->shot.AnyColor, c.anyColorAfter);
        EXPECT_EQ(ref->shot.FreeBall, c.freeBall);
        EXPECT_EQ(ref->EnableDragBall, c.dragBall);
        EXPECT_EQ(ref->GetState(), c.state);
        EXPECT_EQ(ChatLines(), c.chat);
        // The stored figure has to match a fresh count, which shows that it was updated after the
        // colours were put back.
        EXPECT_EQ(ref->frame.PointsOnTable, ref->GetPointsOnTable());
        // The cue ball is on the table after every verdict, even when the shot potted it, because
        // it then goes into hand.
        EXPECT_FALSE(Potted(0));
        // The cleared record is required only where another shot follows.
        if (c.state == 3) {
            EXPECT_EQ(ref->shot.ShotBallcode, 0);
            EXPECT_EQ(ref->shot.FirstBallType, -1);
        }
    }
}

TEST_F(EvaluationTest, AFreeBallThatItselfSnookersTheIncomingPlayerIsAFoul)
{
    Practice();
    // The pink, nominated as the free ball and hit first, ends up between the cue ball and
    // the last red.
    Apply(Only({{0, {0.0f, 0.5f}}, {kLastRed, {0.0f, 1.2f}}, {kYellow, {-0.289f, -1.029f}},
                {kGreen, {0.289f, -1.029f}}, {kBrown, {0.0f, -1.029f}}, {kBlue, {0.0f, 0.0f}},
                {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}}));
    ref->shot.FreeBall = true;
    ref->shot.BallOnType = 1;
    // The free ball is a pink, type 6, played while the red, type 1, stays the ball on. Nominated
    // and first hit agree, so the foul can come only from where the pink ended up.
    ref->shot.BookedBallType = ref->shot.FirstBallType = 6;
    ref->EvaluateShot();
    EXPECT_EQ(ref->players[1].Score, 4);
    EXPECT_EQ(ref->GetCurrentPlayer(), 1);
    EXPECT_EQ(ref->shot.BallOnType, 1);
    // The flag is set again, but now for bob: he has been left snookered by a foul and gets a free
    // ball of his own.
    EXPECT_TRUE(ref->shot.FreeBall);
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{"1 XFouled ann", "0 CueBallSnookered", "1 FreeBall bob"}));

    // Hiding nothing, the same free ball is no foul.
    Apply(Only({{0, {0.0f, 0.5f}}, {kLastRed, {0.3f, 1.2f}}, {kYellow, {-0.289f, -1.029f}},
                {kGreen, {0.289f, -1.029f}}, {kBrown, {0.0f, -1.029f}}, {kBlue, {0.0f, 0.0f}},
                {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}}));
    // The first verdict passed the turn to bob, gave him four points and filled the chat, so all
    // three are put back before the second layout. That layout differs only in the red, moved to x
    // 0.3 and out of the pink's shadow.
    ChatLines().clear();
    ref->shot.Player = 0;
    ref->players[1].Score = 0;
    ref->shot.FreeBall = true;
    ref->shot.BallOnType = 1;
    ref->shot.BookedBallType = ref->shot.FirstBallType = 6;
    ref->EvaluateShot();
    EXPECT_EQ(ref->players[1].Score, 0);
    EXPECT_FALSE(ref->shot.FreeBall);
    EXPECT_TRUE(ChatLines().empty());
}

// ArrangeColours takes the lowest colour type still in play: colours of that type and above are
// kept or put back on their spots, those below leave the table. With 3, a potted green (type 3)
// returns and a potted yellow (type 2) stays down.
TEST_F(EvaluationTest, ColoursComeBackFromTheLowestKeptAndTheCueBallIntoHand)
{
    Practice();
    struct Case {
        const char* what;
        std::vector<BallSpot> layout;
        int32_t lowest;
        bool force;
        bool yellowPotted, greenPotted, cuePotted, inHand;
    } cases[] = {
        {"the yellow stays down, the green comes back",
         Only({{0, {0.0f, -0.5f}}, {kYellow, {kOff, 0}}, {kGreen, {kOff, 0}}, {kBlack, {0.0f, 1.426f}}}), 3, false,
         true, false, false, false},
        {"colours below the lowest leave the table",
         Only({{0, {0.0f, -0.5f}}, {kYellow, {0.5f, 0.5f}}, {kGreen, {0.289f, -1.029f}}, {kBlack, {0.0f, 1.426f}}}), 4,
         false, true, true, false, false},
        {"the potted cue ball goes into hand", Only({{0, {kOff, 0}}, {kBlack, {0.0f, 1.426f}}}), 2, false,
         false, false, false, true},
        {"forced into hand", Only({{0, {0.0f, -0.5f}}, {kBlack, {kOff, 0}}}), 7, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.layout);
        // Taken before the call, as the last check compares the yellow's position from before and
        // after its removal.
        const V3 yellowAt = BallPosition(kYellow);
        ref->EnableDragBall = false;
        ref->ArrangeColours(c.lowest, c.force);
        EXPECT_EQ(Potted(kYellow), c.yellowPotted);
        EXPECT_EQ(Potted(kGreen), c.greenPotted);
        EXPECT_EQ(Potted(0), c.cuePotted);
        // The cue ball goes into hand when it was potted, or when the force argument asks for it
        // although it still lies on the table.
        EXPECT_EQ(ref->EnableDragBall, c.inHand);
        EXPECT_FALSE(Potted(kBlack));
        if (!Potted(kGreen)) {
            // In the cases where the layout had the green down, this shows that it returned to its
            // own spot and not merely to the table.
            EXPECT_NEAR(BallPosition(kGreen).x, 0.289f, 1e-4f);
        }
        if (c.lowest == 4) {
            // Taken off where it stood.
            EXPECT_EQ(BallPosition(kYellow).x, yellowAt.x);
            // Only the height changes when a colour is taken off, which is why x and z are
            // compared exactly.
            EXPECT_EQ(BallPosition(kYellow).y, -1.0f);
            EXPECT_EQ(BallPosition(kYellow).z, yellowAt.z);
        }
    }
}

// Colours come back after a foul but reds do not. Once the last red has gone down, even in a foul,
// the next player must begin the colours at the yellow and not with a free choice of colour.
TEST_F(EvaluationTest, AFoulThatPotsTheLastRedBringsNoRedBackAndTheColoursBeginWithTheYellow)
{
    Practice();
    constexpr uint32_t kOneRed = 1, kPinkBit = 1u << 9, kCueBit = 1u << 11;
    // Every colour on its spot but the pink, potted in the foul with the last red.
    const auto lastRedDown = Only({{0, {0.0f, -0.5f}}, {kLastRed, {kOff, 0}}, {kYellow, {-0.289f, -1.029f}},
                                   {kGreen, {0.289f, -1.029f}}, {kBrown, {0.0f, -1.029f}}, {kBlue, {0.0f, 0.0f}},
                                   {kPink, {kOff, 0}}, {kBlack, {0.0f, 1.426f}}});
    const auto cueBallDown = Only({{0, {kOff, 0}}, {kLastRed, {kOff, 0}}, {kYellow, {-0.289f, -1.029f}},
                                   {kGreen, {0.289f, -1.029f}}, {kBrown, {0.0f, -1.029f}}, {kBlue, {0.0f, 0.0f}},
                                   {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}});
    struct Case {
        const char* what;
        std::vector<BallSpot> layout;
        bool freeBall;
        int32_t booked, first;
        uint32_t code;
        int32_t foul;
    } cases[] = {
        {"a free ball on the red: the blue nominated, nothing hit, the red and the pink potted", lastRedDown, true, 5, -1,
         kOneRed | kPinkBit, 4},
        {"the red on: the last red potted with the cue ball", cueBallDown, false, 1, 1, kOneRed | kCueBit, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.layout);
        ref->State = g::ERefereeState_ShotRunning;
        ref->shot.Player = 0;
        ref->players[0].Score = ref->players[1].Score = 0;
        ref->frame.CurrentBreak = 0;
        ref->frame.LastShot = false;
        ref->shot.AnyColor = false;
        ref->shot.FreeBall = c.freeBall;
        ref->shot.BallOnType = 1;
        ref->shot.BookedBallType = c.booked;
        ref->shot.FirstBallType = c.first;
        ref->shot.TouchingBallKickType = -1;
        ref->shot.ShotBallcode = int32_t(c.code);

        ref->EvaluateShot();

        EXPECT_EQ(ref->players[1].Score, c.foul);
        EXPECT_EQ(ref->GetCurrentPlayer(), 1);
        // The count by type and the loop over the indices check the same thing from two sides: no
        // red may return under any of the fifteen indices.
        EXPECT_EQ(ref->CountBallsOnTable(1), 0);
        for (int ball = kRed; ball <= kLastRed; ++ball)
            EXPECT_TRUE(Potted(ball)) << ball;
        // In the first case the pink was potted and has to return to its spot; in the second it
        // never left it.
        EXPECT_FALSE(Potted(kPink));
        EXPECT_NEAR(BallPosition(kPink).z, 0.875f, 1e-4f);
        EXPECT_EQ(ref->shot.BallOnType, 2);
        EXPECT_FALSE(ref->shot.AnyColor);
        // With no red left and all six colours up, this is 2 + 3 + 4 + 5 + 6 + 7.
        EXPECT_EQ(ref->frame.PointsOnTable, 27);
        EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    }
}

TEST_F(EvaluationTest, ANewFrameForgetsTheTouchingBallOfTheLastShot)
{
    Practice();
    // The last frame ended on a shot played into a touching blue.
    ref->shot.TouchingBallKickType = 5;
    ref->State = g::ERefereeState_FrameOver;
    ASSERT_TRUE(ref->StartFrame(true));
    EXPECT_EQ(ref->shot.TouchingBallKickType, -1);

    // The clean break-off: a red hit, nothing potted. The turn passes without a foul.
    ref->State = g::ERefereeState_ShotRunning;
    // The kick type is deliberately not set here, so the verdict below runs on whatever StartFrame
    // left in it.
    ref->shot.BookedBallType = ref->shot.FirstBallType = 1;
    // Who breaks is read, not assumed. The seats are 0 and 1, so 1 - striker is the other one.
    const int32_t striker = ref->GetCurrentPlayer();
    ref->EvaluateShot();
    EXPECT_EQ(ref->players[0].Score, 0);
    EXPECT_EQ(ref->players[1].Score, 0);
    EXPECT_EQ(ref->GetCurrentPlayer(), 1 - striker);
    EXPECT_TRUE(ChatLines().empty()) << ::testing::PrintToString(ChatLines());
}

// A break is entered under exactly one counter, and only when the visit ends: 146 counts as a
// century, while 147 goes to its own counter and not to the centuries as well. A break of 29
// reaches no counter but still becomes the highest break.
TEST_F(EvaluationTest, BreaksAreCountedWhenTheyEnd)
{
    Practice();
    struct Case {
        int32_t value;
        int32_t counters[4];   // 30-59, 60-99, centuries, 147
    } cases[] = {
        {29, {0, 0, 0, 0}}, {30, {1, 0, 0, 0}}, {59, {1, 0, 0, 0}}, {60, {0, 1, 0, 0}},
        {100, {0, 0, 1, 0}}, {146, {0, 0, 1, 0}}, {147, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Apply(Layout({}));
        room->calls.clear();
        // The assignment goes through a reference to the base class, so it resets the counters and
        // leaves the rest of the player's data alone.
        static_cast<g::FrameStateHost::PlayerCounters&>(ref->players[0]) = {};
        ref->players[1].Score = 0;
        ref->shot.Player = 0;
        ref->frame.CurrentBreak = c.value;
        ref->shot.BallOnType = ref->shot.BookedBallType = ref->shot.FirstBallType = 1;
        ref->shot.ShotBallcode = 0;
        ref->EvaluateShot();   // a safety: the turn passes and the break ends
        const g::SnookerGameReferee::PlayerInfo& ann = ref->players[0];
        EXPECT_EQ(ann.NumBreak30_59, c.counters[0]);
        EXPECT_EQ(ann.NumBreak60_99, c.counters[1]);
        EXPECT_EQ(ann.NumCenturies, c.counters[2]);
        EXPECT_EQ(ann.Num147, c.counters[3]);
        EXPECT_EQ(ann.HighestBreak, c.value);
        // The order matters: the room hears that the break ended, with its value, before it hears
        // of the change back to 0.
        EXPECT_EQ(room->calls, (std::vector<std::string>{"ended " + std::to_string(c.value),
                                                         "changed " + std::to_string(c.value) + " 0"}));
    }
}

// The seven points for the black bring ann from 50 to bob's 57. Instead of ending, the frame goes
// on with the black on its spot, the cue ball in hand and the opening seat drawn at random.
TEST_F(EvaluationTest, ATieOnTheLastBlackReSpotsItForARandomSeat)
{
    Practice();
    for (uint32_t seed : {1u, 2u, 12345u}) {
        SCOPED_TRACE(seed);
        Apply(Only({{0, {0.4f, 0.5f}}, {kBlack, {kOff, 0}}}));
        ChatLines().clear();
        ref->State = g::ERefereeState_ShotRunning;
        ref->EnableDragBall = false;
        ref->shot.Player = 0;
        ref->players[0].Score = 50;
        ref->players[1].Score = 57;
        ref->frame.CurrentBreak = 0;
        ref->shot.BallOnType = ref->shot.BookedBallType = ref->shot.FirstBallType = 7;
        ref->shot.ShotBallcode = int32_t(kBlackBit);
        x::Rand::Shared().Seed(seed);
        // A second generator with the same seed foretells the draw. This holds only as long as the
        // seat comes from the first number the verdict takes from the shared generator.
        x::Rand expected(seed);
        const int32_t seat = expected.Next() % 2;

        ref->EvaluateShot();

        EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
        EXPECT_EQ(ref->GetCurrentPlayer(), seat);
        EXPECT_EQ(ref->shot.BallOnType, 7);
        EXPECT_FALSE(ref->shot.AnyColor);
        EXPECT_TRUE(ref->EnableDragBall);
        EXPECT_FALSE(Potted(kBlack));
        EXPECT_NEAR(BallPosition(kBlack).z, 1.426f, 1e-4f);
        EXPECT_FALSE(ref->frame.LastShot);
        EXPECT_EQ(ref->frame.PointsOnTable, 7);
    }
}

// A lead of 60 to 52 is 8, more than the 7 the black is worth, yet the frame does not end at once:
// the verdict only marks the next shot as the last one.
TEST_F(EvaluationTest, OnlyTheBlackLeftAheadByEightTheNextShotEndsTheFrame)
{
    Practice();
    Apply(Only({{0, {0.0f, -0.5f}}, {kBlack, {0.0f, 1.426f}}}));
    ref->players[0].Score = 60;
    ref->players[1].Score = 52;
    // Ann plays safe on the black: no points, no foul.
    ref->shot.BallOnType = ref->shot.BookedBallType = ref->shot.FirstBallType = 7;
    ref->EvaluateShot();
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    EXPECT_TRUE(ref->frame.LastShot);
    EXPECT_EQ(ref->GetCurrentPlayer(), 1);
    // Whatever bob does next, the frame is over.
    ref->shot.BookedBallType = ref->shot.FirstBallType = 7;
    ref->EvaluateShot();
    EXPECT_EQ(ref->GetState(), g::ERefereeState_FrameOver);
    EXPECT_EQ(ref->ShotTimeLimit, 0.0f);
}

// The same record, with the red on and nothing hit, is a foul of four in practice. Here score,
// turn, state and chat all have to stay as they were.
TEST_F(EvaluationTest, ANetworkGameLeavesTheJudgingToTheServer)
{
    Table();
    SeatPlayers(2, false);
    ref->State = g::ERefereeState_Watch;
    ref->shot.Player = 0;
    ref->shot.BallOnType = ref->shot.BookedBallType = 1;
    ref->shot.FirstBallType = -1;
    ref->EvaluateShot();
    EXPECT_EQ(ref->players[1].Score, 0);
    EXPECT_EQ(ref->GetCurrentPlayer(), 0);
    EXPECT_EQ(ref->GetState(), g::ERefereeState_Watch);
    EXPECT_TRUE(ChatLines().empty());
}

TEST_F(EvaluationTest, TheEvaluatorLogsItsInputAndResultWhenAsked)
{
    Practice();
    // The pass with logging off has to come first: both passes use the same file, and text written
    // by a pass with logging on would still be found afterwards.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        g::DebugLogShotProc = on;
        Apply(Layout({}));
        ref->shot.Player = 0;
        ref->shot.BallOnType = ref->shot.BookedBallType = 1;
        ref->shot.FirstBallType = -1;
        ref->EvaluateShot();
        // With logging off the file may not exist at all, and that counts as an empty log.
        const std::u16string log = folder.Exists("errors.log") ? LogText("errors.log") : u"";
        EXPECT_EQ(log.find(u"Входные данные:") != std::u16string::npos, on);
        EXPECT_EQ(log.find(u"Shot result: \nНачислено игроку = 0 очков\nПереход хода.\nФол = 4 очков\n") !=
                      std::u16string::npos,
                  on);
    }
}

// --- the D ---------------------------------------------------------------------------------

// A line of sight that answers "snookered and angled" until the given call, and notes
// where the cue ball stood at every call.
class ScriptedSightReferee : public g::SnookerGameReferee {
public:
    // The override never raises the flags: it returns whatever shot.Snooker holds, and only call
    // number clearAt lowers both. The call is recorded first, so the numbering starts at 1, and
    // the default of -1 never matches.
    bool CheckSnookered(bool keep) override
    {
        float at[3] = {};
        GetTable()->solver->GetBallPosition(GetCueBall(), at);
        calls.push_back({keep, at[0], at[2]});
        if (int32_t(calls.size()) == clearAt)
            shot.Snooker = shot.AngledBall = false;
        return shot.Snooker;
    }
    struct Call {
        bool keep;
        float x, z;
    };
    std::vector<Call> calls;
    int32_t clearAt = -1;
};

TEST_F(EvaluationTest, TheSearchOfTheDTriesItsPlacesInOrderAndStopsAtAClearView)
{
    // The fixture's referee is destroyed before the scripted one is made. The global pointer must
    // then follow the new owner, and Practice has to come after the swap so that it is this
    // referee that gets the table and the players.
    ref.reset();
    auto* sight = new ScriptedSightReferee;
    ref.reset(sight);
    g::GameReferee = sight;
    Practice();
    // The brown keeps its spot on the baulk line: the two places beside it are refused.
    const auto layout = Only({{0, {0.1f, -1.2f}}, {kBrown, {0.0f, -1.029f}}, {kBlack, {0.0f, 1.426f}}});
    const float baulk = -1.029f;
    // The baulk line is tried from both ends inwards in steps of 0.05, the positive side first.
    // After 0.089 the next pair would be at 0.039, and those are the two places the brown blocks.
    const std::vector<std::pair<float, float>> firstPlaces = {
        {0.1f, -1.2f},  // where the cue ball lies
        {0.289f, baulk}, {-0.289f, baulk}, {0.239f, baulk}, {-0.239f, baulk}, {0.189f, baulk}, {-0.189f, baulk},
        {0.139f, baulk}, {-0.139f, baulk}, {0.089f, baulk}, {-0.089f, baulk},
        {-0.289f, baulk},   // the arc from one end of the baulk line
    };
    for (int32_t clearAt : {-1, 3}) {
        SCOPED_TRACE(clearAt);
        Apply(layout);
        // The position is read back from the solver and later compared exactly, so the search has
        // to restore the very coordinates it found and not recomputed ones.
        const V3 lay = BallPosition(0);
        sight->calls.clear();
        sight->clearAt = clearAt;
        ref->EnableDragBall = true;
        ref->UpdateSnookerFlags();
        // With a clear view at the third call just three places are compared; with none, the
        // twelve listed ones, and the rest of the search is checked by its length and last row.
        const size_t expected = clearAt > 0 ? size_t(clearAt) : firstPlaces.size();
        ASSERT_GE(sight->calls.size(), expected);
        for (size_t i = 0; i < expected && i < firstPlaces.size(); ++i) {
            SCOPED_TRACE(i);
            // Only the first call, made where the cue ball lies, passes true; all the tried places
            // pass false.
            EXPECT_EQ(sight->calls[i].keep, i == 0);
            EXPECT_NEAR(sight->calls[i].x, firstPlaces[i].first, 1e-4f);
            EXPECT_NEAR(sight->calls[i].z, firstPlaces[i].second, 1e-4f);
        }
        if (clearAt > 0) {
            EXPECT_EQ(sight->calls.size(), size_t(clearAt));
        } else {
            // Eighteen places on the arc (the float steps pass its far end just short of
            // it) and the thirteen grid places inside the D follow, the last row at z = -1.279.
            EXPECT_EQ(sight->calls.size(), 11u + 18u + 13u);
            EXPECT_NEAR(sight->calls.back().z, -1.279f, 1e-4f);
            EXPECT_TRUE(ref->shot.Snooker);
        }
        // The cue ball goes back where it lay.
        EXPECT_EQ(BallPosition(0).x, lay.x);
        EXPECT_EQ(BallPosition(0).z, lay.z);
    }
    // Without the ball in hand nothing is searched.
    Apply(layout);
    sight->calls.clear();
    sight->clearAt = -1;
    ref->EnableDragBall = false;
    ref->UpdateSnookerFlags();
    // The one remaining call is the check from where the cue ball lies.
    EXPECT_EQ(sight->calls.size(), 1u);
}

} // namespace
