// The server's judging against the practice referee's: the same shot records on the same
// layouts, one judged by the referee of a practice frame on its loaded table, the other by
// the server's table, give the same scores, turn, ball on, free ball, end of the frame and
// system-chat lines.
#include "base/xRand.h"
#include "game/physics/snooker_observer.h"
#include "tests/game/referee/RefereeFixture.h"
#include "tests/support/PhysicsTable.h"
#include "tools/gameserver/table_game.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using test::BallSpot;

// A NaN x takes a ball off the table in a layout; the y beside it is then just 0.
constexpr float kOff = std::numeric_limits<float>::quiet_NaN();   // potted
constexpr float kR = test::kBallRadius;
// Ball indexes, with the cue ball at 0 and the reds from 1 to 15. The scores and the ball on use
// types instead: 1 for a red and the index less 14 for a colour, so the blue, index 19, is type 5
// and the black, index 21, is type 7.
constexpr int32_t kRed = 1, kLastRed = 15, kYellow = 16, kGreen = 17, kBrown = 18, kBlue = 19, kPink = 20,
                  kBlack = 21;

// The recorder is a free function without access to the fixture, so its lines go through this one
// static list. It outlives a test, which is why Practice empties it before each shot.
std::vector<std::string>& PracticeChat()
{
    static std::vector<std::string> lines;
    return lines;
}

// Joins key and arguments with single spaces, the same form Server gives its lines; a change to
// one must be made in the other or equal chat compares as different. Narrowing each unit to a char
// keeps only plain ASCII text intact.
void RecordPracticeChat(int32_t, const std::u16string& key, const std::vector<std::u16string>& args)
{
    std::string line(key.begin(), key.end());
    for (const std::u16string& a : args)
        line += " " + std::string(a.begin(), a.end());
    PracticeChat().push_back(line);
}

// Starts with every ball off the table and places just the ones named.
std::vector<BallSpot> Only(std::initializer_list<std::pair<int, BallSpot>> on)
{
    std::vector<BallSpot> spots(test::kBallCount, BallSpot{kOff, 0});
    for (const auto& [ball, at] : on)
        spots[size_t(ball)] = at;
    return spots;
}

// Starts from the opening spots and moves, or takes off, just the balls named.
std::vector<BallSpot> Layout(std::initializer_list<std::pair<int, BallSpot>> changes)
{
    std::vector<BallSpot> spots = test::StartingSpots();
    for (const auto& [ball, at] : changes)
        spots[size_t(ball)] = at;
    return spots;
}

// The frame before the shot and what the shot did, as the solver's events report it.
struct ShotCase {
    const char* what;
    // Where the balls lie when the shot is judged, so a potted ball is already at kOff here as
    // well as listed in potted.
    std::vector<BallSpot> layout;
    // The type on before the shot: 1 to 7, or -1 when any colour is on.
    int32_t ballOn;
    bool anyColour, freeBall;
    int32_t scores[2];
    // The type the striker nominated, not a ball index: 6 is the pink.
    int32_t booked;
    int32_t firstBall;              // the ball the cue ball met first, -1 none
    std::vector<int32_t> potted;    // the balls that dropped, in order
    // What both must say.
    int32_t striker;
    int32_t scoresAfter[2];
    int32_t ballOnAfter;
    bool freeBallAfter, over;
};

// What a judging left, on either side.
struct Outcome {
    int32_t striker, score0, score1, ballOn;
    bool anyColour, freeBall, over;
    std::vector<std::string> chat;
    // Compares the chat too, line by line and in order, so a different wording or an extra line
    // fails the test.
    bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print both outcomes in readable form.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << "striker " << o.striker << ", scores " << o.score0 << ":" << o.score1 << ", ball on " << o.ballOn
        << (o.anyColour ? " (any colour)" : "") << (o.freeBall ? ", free ball" : "") << (o.over ? ", over" : "")
        << ", chat:";
    for (const std::string& line : o.chat)
        out << " [" << line << "]";
    return out;
}

// Holds a practice frame and a server table side by side. Both are reused for all cases of a test,
// so whatever a shot leaves behind has to be set again before the next one.
class Judging : public refereetest::RefereeTest {
protected:
    void SetUp() override
    {
        RefereeTest::SetUp();
        g::GameCallbacks.systemChat = RecordPracticeChat;
        StartPractice();
        server = std::make_unique<gs::TableGame>(1);
        server->StartFrame(0, 2);
        server->SetName(0, u"ann");
        server->SetName(1, u"bob");
    }
    void TearDown() override
    {
        server.reset();
        RefereeTest::TearDown();
    }

    // The events of the shot into a referee: the stroke, the first contact, the pots.
    static void Events(g::SnookerGameReferee& r, const ShotCase& c)
    {
        // A miss is told by sending no contact at all, not by an event with -1 in it.
        if (c.firstBall >= 0) {
            g::BallHitEvent hit;
            hit.first = 0;
            hit.second = c.firstBall;
            r.OnBallHit(hit);
        }
        for (int32_t ball : c.potted)
            r.OnPocket(ball);
    }

    // Puts either referee into the same running shot, with seat 0 as the striker. Clearing the
    // frame data keeps one case from leaking into the next.
    static void Frame(g::SnookerGameReferee& r, const ShotCase& c)
    {
        r.State = g::ERefereeState_ShotRunning;
        r.frame = {};
        r.shot.Player = 0;
        r.shot.AnyColor = c.anyColour;
        r.shot.FreeBall = c.freeBall;
        r.shot.BallOnType = c.ballOn;
        r.players[0].Score = c.scores[0];
        r.players[1].Score = c.scores[1];
    }

    Outcome Practice(const ShotCase& c, uint32_t seed)
    {
        test::ApplyLayout(*table->solver, c.layout);
        PracticeChat().clear();
        Frame(*ref, c);
        ref->EnableDragBall = false;
        ref->shot.BookedBallType = c.booked;
        // With -1 in these fields a miss cannot be judged by the contact of the case before.
        ref->shot.FirstBallType = ref->shot.FirstBallIdx = ref->shot.TouchingBallKickType = -1;
        ref->shot.CueBallIdx = 0;
        ref->shot.ShotBallcode = 0;
        Events(*ref, c);
        // The generator is shared by both sides, so each seeds it right before judging; otherwise
        // the second side would go on from where the first stopped.
        x::Rand::Shared().Seed(seed);
        ref->EvaluateShot();
        return {ref->GetCurrentPlayer(), ref->players[0].Score, ref->players[1].Score, ref->shot.BallOnType,
                ref->shot.AnyColor, ref->shot.FreeBall, ref->GetState() == g::ERefereeState_FrameOver, PracticeChat()};
    }

    // Feeds the server's referee the same record, but goes through BeforeShot and Judge and reads
    // most of the result from the table's own accessors, so what the table passes on is compared
    // as well.
    Outcome Server(const ShotCase& c, uint32_t seed)
    {
        test::ApplyLayout(server->Solver(), c.layout);
        g::SnookerGameReferee& r = server->Judge().Referee();
        Frame(r, c);
        server->Judge().BeforeShot(c.booked);
        r.shot.CueBallIdx = 0;
        Events(r, c);
        x::Rand::Shared().Seed(seed);
        std::vector<std::string> chat;
        for (const gs::SystemChatLine& line : server->Judge().Judge()) {
            std::string text(line.key.begin(), line.key.end());
            for (const std::u16string& a : line.args)
                text += " " + std::string(a.begin(), a.end());
            chat.push_back(text);
        }
        return {server->Striker(), server->Score(0), server->Score(1), server->BallOn(), server->AnyColour(),
                server->FreeBall(), server->Judge().Over(), chat};
    }

    std::unique_ptr<gs::TableGame> server;
};

TEST_F(Judging, TheServerJudgesEveryShotRecordAsThePracticeRefereeDoes)
{
    // A red hidden behind the pink from the cue ball: a foul leaves a snooker.
    const auto behindPink = Only({{0, {0.0f, 0.5f}}, {kLastRed, {0.0f, 1.2f}}, {kYellow, {-0.289f, -1.029f}},
                                  {kGreen, {0.289f, -1.029f}}, {kBrown, {0.0f, -1.029f}}, {kBlue, {0.0f, 0.0f}},
                                  {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}});
    // Here the red stands at x 0.3, off the line x = 0 that the cue ball and the pink share.
    const auto redAndColours = Only({{0, {0.0f, 0.5f}}, {kLastRed, {0.3f, 1.2f}}, {kYellow, {-0.289f, -1.029f}},
                                     {kGreen, {0.289f, -1.029f}}, {kBrown, {0.0f, -1.029f}}, {kBlue, {0.0f, 0.0f}},
                                     {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}});
    auto redAndPottedPink = redAndColours;
    redAndPottedPink[size_t(kPink)] = {kOff, 0};
    // Some of the sums: the free ball is the pink, yet it adds 1 and not 6. At 75:20 the lead is
    // 55, while a red with a black, the pink and the black leave 8 + 6 + 7 = 21, and 21 + 20 = 41
    // is less. The last black makes 50 + 7 = 57 and moves the ball on to 8, past the black.
    const ShotCase cases[] = {
        {"a red potted: any colour is on", Layout({{kRed, {kOff, 0}}}), 1, false, false, {10, 20}, 1, kRed, {kRed},
         0, {11, 20}, -1, false, false},
        {"a colour after the red", Layout({{kRed, {kOff, 0}}, {kBlue, {kOff, 0}}}), -1, true, false, {11, 20}, 5, kBlue, {kBlue},
         0, {16, 20}, 1, false, false},
        {"a miss: nothing hit, a foul of four and the turn passes", Layout({}), 1, false, false, {10, 20}, 1, -1, {},
         1, {10, 24}, 1, false, false},
        {"the wrong colour first: a foul of the higher value", Layout({}), 1, false, false, {0, 0}, 1, kPink, {},
         1, {0, 6}, 1, false, false},
        {"a foul that leaves a snooker: a free ball", behindPink, 1, false, false, {10, 20}, 1, -1, {},
         1, {10, 24}, 1, true, false},
        {"the free ball nominated and potted scores as a red", redAndPottedPink, 1, false, true, {0, 0}, 6, kPink,
         {kPink}, 0, {1, 0}, -1, false, false},
        {"a nominated free ball that itself snookers is a foul", behindPink, 1, false, true, {0, 0}, 6, kPink, {},
         1, {0, 4}, 1, true, false},
        {"the cue ball potted", Layout({{0, {kOff, 0}}}), 1, false, false, {10, 20}, 1, kRed, {0},
         1, {10, 24}, 1, false, false},
        {"the cue ball left touching the yellow", Layout({{0, {-0.289f + 2 * kR + 0.00005f, -1.029f}}}), 1, false,
         false, {10, 20}, 1, kRed, {}, 1, {10, 20}, 1, false, false},
        {"ahead by more than the points on the table plus 20: the frame ends",
         Only({{0, {0.0f, -0.5f}}, {kLastRed, {0.3f, 1.0f}}, {kPink, {0.0f, 0.875f}}, {kBlack, {0.0f, 1.426f}}}), 1,
         false, false, {75, 20}, 1, kLastRed, {}, 1, {75, 20}, 1, false, true},
        {"the last black potted to win", Only({{0, {0.0f, -0.5f}}, {kBlack, {kOff, 0}}}), 7, false, false,
         {50, 40}, 7, kBlack, {kBlack}, 0, {57, 40}, 8, false, true},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome practice = Practice(c, 7);
        // The practice result is first held to the written numbers, so the two sides cannot pass
        // by being wrong together. The any-colour flag and the chat have no written value and are
        // checked only by the comparison with the server.
        EXPECT_EQ(practice.striker, c.striker);
        EXPECT_EQ(practice.score0, c.scoresAfter[0]);
        EXPECT_EQ(practice.score1, c.scoresAfter[1]);
        EXPECT_EQ(practice.ballOn, c.ballOnAfter);
        EXPECT_EQ(practice.freeBall, c.freeBallAfter);
        EXPECT_EQ(practice.over, c.over);
        EXPECT_EQ(Server(c, 7), practice);
    }
}

TEST_F(Judging, ATieOnTheLastBlackReSpotsItForTheSameSeatOnBothSides)
{
    // Several seeds, as one alone could give both sides the same seat by chance.
    for (uint32_t seed : {1u, 2u, 12345u}) {
        SCOPED_TRACE(seed);
        // The black brings 50 up to 57, level with the other seat, so the frame goes on with type
        // 7 still on. The striker written here is not checked; the two sides are only compared
        // with each other.
        const ShotCase tie = {"a tie on the last black", Only({{0, {0.4f, 0.5f}}, {kBlack, {kOff, 0}}}), 7, false,
                              false, {50, 57}, 7, kBlack, {kBlack}, 0, {57, 57}, 7, false, false};
        const Outcome practice = Practice(tie, seed);
        const Outcome judged = Server(tie, seed);
        EXPECT_EQ(practice.score0, 57);
        EXPECT_EQ(practice.ballOn, 7);
        EXPECT_FALSE(practice.over);
        EXPECT_EQ(judged.striker, practice.striker);
        EXPECT_EQ(judged.score0, practice.score0);
        EXPECT_EQ(judged.ballOn, practice.ballOn);
        EXPECT_EQ(judged.over, practice.over);
        // The black is back on the table, the cue ball in hand.
        EXPECT_FALSE(Potted(kBlack));
        EXPECT_GE(server->Positions()[size_t(kBlack)].y.raw, 0);
        EXPECT_TRUE(server->CueBallInHand());
    }
}

} // namespace
