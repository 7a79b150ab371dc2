// A long seeded run of the server's commands with arbitrary arguments against a loaded
// table and the real solver: whatever the server sends, the referee neither faults nor
// lets a value outside the table reach the solver (the sanitizers watch).
#include "tests/game/referee/RefereeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using refereetest::RefereeTest;

// Draws random commands and arguments from one seeded engine and applies them to a single referee,
// with an update tick mixed in now and then. Referee and table state carry over from call to call,
// so a command may arrive in whatever state the earlier ones left. The choice of command and its
// arguments share the engine, so adding, dropping or moving one draw changes the rest of the run.
// The loop itself asserts nothing; the expectations come after it.
class RandomArguments {
public:
    explicit RandomArguments(uint32_t seed) : engine_(seed) {}

    // Both bounds are inclusive, so Below(30) gives 0 to 29. n must be at least 1, since 0 would
    // wrap n - 1 to the largest uint32_t.
    uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(engine_); }
    bool Flag() { return Below(2) == 1; }
    // Mostly small values, some at the edges of the type.
    int32_t Int()
    {
        // The length must match the Below(8) that indexes it.
        static const int32_t edges[] = {0, -1, 1, 4, 21, 22, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()};
        if (Below(4) == 0)
            return edges[Below(8)];
        return std::uniform_int_distribution<int32_t>(-30, 30)(engine_);
    }
    // Two draws in three take all 32 bits of the engine, so large negative values are as likely as
    // large positive ones.
    int32_t Word() { return Below(3) == 0 ? Int() : int32_t(engine_()); }
    float Real()
    {
        static const float edges[] = {0.0f, -1.0f, 32767.0f, 32768.0f, 1e30f,
                                      std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN(), -0.0f};
        if (Below(5) == 0)
            return edges[Below(8)];
        return std::uniform_real_distribution<float>(-2.0f, 2.0f)(engine_);
    }

private:
    std::mt19937 engine_;
};

// Commands between two frames of the screen; a frame now and then lets shots run.
constexpr int kCommands = 100000;
// Fixes the run for one build only: the standard leaves the distributions' algorithms and the
// order in which call arguments are evaluated to the implementation.
constexpr uint32_t kSeed = 20240611;

TEST_F(RefereeTest, ArbitraryServerCommandsNeverFault)
{
    folder.Write("SnookerTable/Balls_LineUp.SFF", test::WriteLineUpScene({}, {}));
    g::SnookerTable& table = Table();
    x::H<refereetest::RecordingRoom> room(new refereetest::RecordingRoom);
    ref->SetRoom(room.GetPtr());
    RandomArguments a(kSeed);
    const int ballCount = table.solver->GetBallCount();
    for (int i = 0; i < kCommands; ++i) {
        switch (a.Below(30)) {
        // Half the draws ask for 2, a quarter for 4 and a quarter for an arbitrary number.
        case 0: ref->SetupGame(a.Flag() ? 2 : (a.Flag() ? 4 : a.Int()), a.Below(8) == 0); break;
        case 1: ref->AddPlayer(a.Int(), a.Flag() ? u"p" : u"", a.Int(), a.Flag(), u"", u""); break;
        case 2: ref->RemovePlayer(a.Flag() ? u"p" : u"q"); break;
        case 3: ref->StartFrame(a.Flag()); break;
        case 4: ref->WaitForOpponent(); break;
        case 5: ref->SetShotMode(); break;
        case 6: ref->SetWatchMode(); break;
        case 7: ref->SetCueData(a.Int(), a.Real(), a.Real()); break;
        case 8: {
            g::SnookerShotData shot;
            shot.ballIndex = a.Int();
            shot.bookedBallType = a.Word();
            for (int32_t& w : shot.contact)
                w = a.Word();
            for (int32_t& w : shot.direction)
                w = a.Word();
            shot.power = a.Word();
            shot.seed = a.Word();
            ref->SetShotData(shot);
            break;
        }
        case 9: ref->SetPlayShotMode(); break;
        case 10: {
            // Sizes run from 0 to ballCount + 3, so lists come too short, exact and up to three
            // too long.
            std::vector<g::FixedVector> list(a.Below(uint32_t(ballCount) + 4));
            // The remainder keeps the sign of the word, so x and z stay within ±196607 and y
            // within ±65535.
            for (g::FixedVector& v : list)
                v = {g::Fixed(a.Word() % (3 << 16)), g::Fixed(a.Word() % (1 << 16)), g::Fixed(a.Word() % (3 << 16))};
            ref->SetBallsPositions(list);
            break;
        }
        case 11: ref->SetBallPos(a.Int(), a.Real(), a.Real(), a.Real()); break;
        case 12: ref->SetWhiteBallPos(a.Real(), a.Real(), a.Real()); break;
        case 13: ref->SetScores(a.Word(), a.Word(), a.Word(), a.Word()); break;
        case 14: ref->SetCurrentPlayer(a.Int()); break;
        case 15: ref->SetCurrentBreak(a.Word()); break;
        case 16: ref->SetBallOnType(a.Int(), a.Flag()); break;
        case 17: ref->SetFreeBall(a.Flag()); break;
        case 18: ref->SetFrames(a.Word(), a.Word(), a.Word()); break;
        case 19: ref->SetWatcher(a.Flag()); break;
        case 20: ref->SetGameEnd(a.Flag()); break;
        case 21: ref->SetTableColor(a.Real(), a.Real(), a.Real(), a.Real()); break;
        case 22: ref->StartShotClock(); break;
        case 23: ref->StopShotClock(); break;
        case 24: ref->ShotTimeLimit = a.Real(); break;
        case 25: ref->ShowJoinPanel(a.Flag()); break;
        case 26: ref->SetEnableDragBall(a.Flag()); break;
        case 27: ref->OnAllStopped(); break;
        case 28: ref->Rerack(); break;
        // Only 29 lands here, about one command in thirty. A NaN compares false and takes the 30
        // second step.
        default:
            clock.AdvanceSeconds(a.Real() > 0 ? 1.0 : 30.0);
            zo::FrameTime = 1.0f / 60;
            ref->Update();
            table.Update();
            break;
        }
    }
    // Still a working table: a frame starts and the balls can be laid out again.
    SeatPlayers(2);
    EXPECT_TRUE(ref->StartFrame(true));
    ref->Rerack();
    // The count was read before the loop, so a ball gained or lost on the way shows here.
    EXPECT_EQ(table.solver->GetBallCount(), ballCount);
}

} // namespace
