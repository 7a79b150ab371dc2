// The referee's game and frame lifecycle on a loaded table with the real solver: which
// set-ups and frame starts it accepts, who breaks off, the seats and team scores, the
// practice and network starts, the re-rack of each game type and its life without a table.
#include "game/hud/hud_progress_ctrl.h"
#include "game/protocol/enums.h"
#include "game/table/snooker_undo_list.h"
#include "tests/game/referee/RefereeFixture.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

namespace {

using refereetest::RefereeTest;

// One referee goes through all the rows in order, so a refused row also shows that nothing is left
// over from the accepted row before it: Started must read false again.
TEST_F(RefereeTest, SetupGameAndStartFrameAcceptOnlyTheirStates)
{
    g::SnookerTable& table = Table();
    struct Case {
        const char* what;
        int32_t seats;
        int32_t named;     // seats 0 .. named-1 get a player
        // Written straight into State after the seats are filled, so a row can begin in a state
        // that would otherwise take played shots to reach.
        int32_t state;     // put in place after the set-up; -1 keeps the set-up's
        bool force;
        bool started;
        // An accepted network start ends in 1 wherever it began (2, 8 and 9 all come back to 1),
        // and a refused one leaves the state alone. Since 1 can mean either, as in the row with
        // seat 1 free, the started column has to tell them apart.
        int32_t after;
    } cases[] = {
        {"three seats are no game",              3, 0, -1, false, false, 0},
        {"two seats wait for the start",         2, 2, -1, false, true, 1},
        {"four seats",                           4, 4, -1, false, true, 1},
        {"waiting for the opponent",             2, 2, 2, false, true, 1},
        {"seat 1 free",                          2, 1, -1, false, false, 1},
        {"nobody seated, even forced",           2, 0, -1, true, false, 1},
        {"forced from watching: the next frame", 2, 2, 8, true, true, 1},
        {"forced from frame over",               4, 4, 9, true, true, 1},
        {"frame over needs the server's force",  2, 2, 9, false, false, 9},
        {"not while aiming",                     2, 2, 6, false, false, 6},
        {"not before a set-up",                  2, 2, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool setUp = ref->SetupGame(c.seats, false);
        EXPECT_EQ(setUp, c.seats == 2 || c.seats == 4);
        const char16_t* names[] = {u"ann", u"bob", u"cid", u"dan"};
        for (int32_t s = 0; s < c.named; ++s)
            EXPECT_EQ(ref->AddPlayer(s, names[s], EPlayerType_Member, false, u"", u""), setUp);
        if (c.state >= 0)
            ref->State = c.state;
        EXPECT_EQ(ref->StartFrame(c.force), c.started);
        EXPECT_EQ(ref->GetState(), c.after);
        EXPECT_EQ(ref->Started, c.started);
        // Although a network start still waits, it has already selected ball 0 and put the table
        // into ball selection.
        if (c.started) {
            EXPECT_EQ(ref->CueBall, 0);
            EXPECT_EQ(table.GetSelectedBall(), 0);
            EXPECT_EQ(table.GetSelectionMode(), g::SnookerTable::kBallSelection);
        }
    }
}

// Seats 0 and 2 make up team 0, seats 1 and 3 team 1; the score checks below rest on that pairing.
TEST_F(RefereeTest, SeatsAreCheckedAndTheBreakOffGoesRoundFourSeats)
{
    Table();
    SeatPlayers(4);
    // A seat past the end, a negative seat and an empty name are each refused, and the refused
    // empty name leaves bob in seat 1.
    EXPECT_FALSE(ref->AddPlayer(4, u"eve", EPlayerType_Member, false, u"", u""));
    EXPECT_FALSE(ref->AddPlayer(-1, u"eve", EPlayerType_Member, false, u"", u""));
    EXPECT_FALSE(ref->AddPlayer(1, u"", EPlayerType_Member, false, u"", u""));
    EXPECT_EQ(ref->players[1].Name, u"bob");
    std::vector<int32_t> breakers;
    // A network start leaves the referee waiting, so the next start can follow without a shot
    // played. Each one passes the break to the next seat, and the fifth wraps from seat 3 to seat
    // 0.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(ref->StartFrame(true));
        breakers.push_back(ref->GetCurrentPlayer());
    }
    EXPECT_EQ(breakers, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(ref->GetCurrentTeam(), 0);

    // An empty seat does not count for its team, whatever score it shows.
    ref->SetScores(5, 7, 11, 13);
    EXPECT_TRUE(ref->RemovePlayer(u"cid"));
    EXPECT_FALSE(ref->RemovePlayer(u"cid"));
    // The score is put back after the removal, so that team 0 can come to 5 rather than 5 + 11 =
    // 16 only because the seat is empty.
    ref->players[2].Score = 11;
    EXPECT_EQ(ref->GetTeamScore(0), 5);
    EXPECT_EQ(ref->GetTeamScore(1), 20);
    // A team number out of range is not refused: 7 gives the same 7 + 13 = 20 as team 1. GetScore
    // differs, answering 0 for a seat that does not exist.
    EXPECT_EQ(ref->GetTeamScore(7), 20);
    EXPECT_EQ(ref->GetSeatedCount(), 3);
    EXPECT_EQ(ref->GetScore(4), 0);
    EXPECT_EQ(ref->GetScore(-1), 0);
    g::SnookerGameReferee::PlayerInfo info;
    info.Name = u"kept";
    // For a seat that does not exist the caller's structure is left untouched, so it must hold
    // something sensible beforehand.
    ref->GetPlayerInfo(info, 9);
    EXPECT_EQ(info.Name, u"kept");
    ref->GetPlayerInfo(info, 3);
    EXPECT_EQ(info.Name, u"dan");
    EXPECT_EQ(info.Score, 13);
}

// The local flag of the set-up decides the course: a local game gets a placer and goes straight to
// SelectBall with the cue ball draggable, while a network game has no placer and stays in
// WaitStart.
TEST_F(RefereeTest, PracticeStartsWithTheCueBallInHandAndTheNetworkWaits)
{
    folder.Write("SnookerTable/Balls_LineUp.SFF", test::WriteLineUpScene({}, {}));
    g::SnookerTable& table = Table();
    SeatPlayers(2, true);
    ASSERT_NE(ref->GetPlacer(), nullptr);
    EXPECT_TRUE(ref->Watcher);
    ASSERT_TRUE(ref->StartFrame(false));
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    EXPECT_TRUE(ref->EnableDragBall);
    EXPECT_TRUE(table.IsDragAllowed());
    EXPECT_EQ(table.GetSelectedBall(), ref->CueBall);
    EXPECT_EQ(ref->shot.BallOnType, 1);
    EXPECT_NE(ref->GetUndoList(), nullptr);
    // Each red counts with a black after it, 15 * 8 = 120, and the six colours add 27, which makes
    // 147.
    EXPECT_EQ(ref->frame.PointsOnTable, 15 * 8 + 2 + 3 + 4 + 5 + 6 + 7);
    EXPECT_TRUE(ArcBallSwitch());

    // The colours game opens on the yellow; the network starts on a red and waits.
    ref->GameType = EGameType_Colours;
    // The practice start moved on to SelectBall; WaitStart is put back because an unforced start
    // is accepted from there.
    ref->State = g::ERefereeState_WaitStart;
    ASSERT_TRUE(ref->StartFrame(false));
    EXPECT_EQ(ref->shot.BallOnType, 2);

    // BallOnType still holds 2 from the colours game, so the 1 expected below must come from the
    // new start.
    ref->GameType = EGameType_Snooker;
    SeatPlayers(2, false);
    EXPECT_EQ(ref->GetPlacer(), nullptr);
    ASSERT_TRUE(ref->StartFrame(false));
    EXPECT_EQ(ref->GetState(), g::ERefereeState_WaitStart);
    EXPECT_EQ(ref->shot.BallOnType, 1);
}

// The reds lie at z 1.0, 1.08 and 1.2. The short game drops only the one at 1.2, the mini game
// also the one at 1.08. The black at 1.3 is farther still but stays, as only reds are taken off.
TEST_F(RefereeTest, TheNetworkRerackTakesTheFarRedsOffTheSmallerGames)
{
    test::TableSceneOptions o;
    o.balls = {{0.1f, -1.1f}, {0.0f, 1.0f}, {0.1f, 1.08f}, {-0.1f, 1.2f}, {0.3f, 1.3f}};
    o.types = {0, 1, 1, 1, 7};
    Table(o);
    struct Case {
        int32_t gameType;
        std::vector<bool> off;
    } cases[] = {
        {EGameType_Snooker,      {false, false, false, false, false}},
        {EGameType_ShortSnooker, {false, false, false, true, false}},
        {EGameType_MiniSnooker,  {false, false, true, true, false}},
        {EGameType_LineUp,       {false, false, true, true, false}},
        {EGameType_RedsScattered,{false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameType);
        ref->GameType = c.gameType;
        // A score other than zero, so that the check after the loop proves the re-rack clears it.
        ref->players[0].Score = 9;
        ref->Rerack();
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(Potted(i), c.off[size_t(i)]) << i;
            const V3 at = BallPosition(i);
            // A ball taken off keeps its z and is only lowered below the bed, where y is negative.
            // The tolerance is one step of the solver's 16.16 fixed point.
            EXPECT_NEAR(at.z, o.balls[size_t(i)].z, 1.0f / 65536) << i;
            EXPECT_EQ(at.y < 0, c.off[size_t(i)]) << i;
        }
        EXPECT_EQ(ref->players[0].Score, 0);
    }
}

TEST_F(RefereeTest, WithoutATableTheRefereeLeavesTheTableAloneAndStartsNoFrame)
{
    ref->Reset();
    ref->Rerack();
    ASSERT_TRUE(ref->SetupGame(2, true));
    // Even a local game gets no placer while there is no table to place balls on.
    EXPECT_EQ(ref->GetPlacer(), nullptr);
    ASSERT_TRUE(ref->AddPlayer(0, u"ann", EPlayerType_Member, true, u"", u""));
    ASSERT_TRUE(ref->AddPlayer(1, u"bob", EPlayerType_Member, false, u"", u""));
    EXPECT_EQ(ref->LocalPlayerNameIdx, 0);
    // Both seats are taken and the start is forced, so the lack of a table is the only reason left
    // to refuse.
    EXPECT_FALSE(ref->StartFrame(true));
    EXPECT_EQ(ref->GetState(), g::ERefereeState_WaitStart);
    // These calls have no result to check; the test passes if they return without touching a
    // table.
    ref->Update();
    ref->UpdateCamera();
    ref->DrawOverlay();
    EXPECT_EQ(ref->GetPointsOnTable(), 0);
}

// The scene holds one red and the black but no ball of type 0, so even a forced start with both
// seats filled is refused and the state stays WaitStart.
TEST_F(RefereeTest, ATableWithoutCueBallStartsNoFrameAndATableComesOnlyBeforePlay)
{
    test::TableSceneOptions o;
    o.balls = {{0.0f, 1.0f}, {0.3f, 1.3f}};
    o.types = {1, 7};
    g::SnookerTable& table = Table(o);
    SeatPlayers(2);
    EXPECT_FALSE(ref->StartFrame(true));
    EXPECT_EQ(ref->GetState(), g::ERefereeState_WaitStart);

    // During play SetTable refuses even a null table and keeps the present one; while waiting for
    // an opponent it accepts.
    ref->State = g::ERefereeState_Watch;
    EXPECT_FALSE(ref->SetTable(nullptr));
    EXPECT_EQ(ref->GetTable(), &table);
    ref->State = g::ERefereeState_WaitOpponent;
    ref->SetTableColor(0.5f, 0.25f, 0.125f, 1.0f);
    EXPECT_TRUE(ref->SetTable(&table));
}

TEST_F(RefereeTest, ADestroyedRefereeHearsNoMoreOfTheSolverNorTheSeekBar)
{
    g::SnookerTable& table = Table();
    auto* seek = x::DynamicCast<g::GProgressCtrl>(hud->FindChild(54));
    ASSERT_NE(seek, nullptr);
    EXPECT_EQ(seek->valueChanged.GetConnectionCount(), 1u);
    // The destructor must drop the seek bar's connection, because the HUD window outlives the
    // referee here.
    ref.reset();
    EXPECT_EQ(seek->valueChanged.GetConnectionCount(), 0u);
    g::GameReferee = nullptr;
    const g::FixedVector contact{0, 0, 0}, direction{0, 0, 65536};
    // With the referee gone, a stroke makes the solver send its notices; one still bound to the
    // referee would reach freed memory. In 16.16 fixed point 65536 is 1.0, so the ball is sent
    // along +z.
    table.solver->StrikeAndNotify(0, contact, direction, 65536, 7);
    // At most 600 steps of a sixtieth, ten seconds of play, so a ball that never rests fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 600 && table.solver->IsAnyBallMoving(); ++i)
        table.solver->Update(1.0f / 60);
    EXPECT_FALSE(table.solver->IsAnyBallMoving());
}

// All three files load as valid objects, but only the open dialog has the class its slot wants;
// the two labels are dropped and leave their slots empty.
TEST_F(RefereeTest, InitKeepsOnlyFilesOfTheirClass)
{
    folder.Write("scene/FileOpenDlg.xml", "<GfxDialog id=\"7\"/>");
    folder.Write("scene/FileSaveDlg.xml", "<GfxLabel id=\"8\"/>");
    folder.Write("SnookerTable/Cameraman.xml", "<GfxLabel id=\"9\"/>");
    ref->Init();
    EXPECT_NE(ref->GetFileOpenDialog(), nullptr);
    EXPECT_EQ(ref->GetFileSaveDialog(), nullptr);
    EXPECT_FALSE(ref->HasCameraman());
    EXPECT_EQ(ref->GetChalkSound(), nullptr) << "no sound file";

    // A second screen finds the chalk sound; a cameraman file that does not load is only logged.
    folder.MakeFolder("sounds");
    folder.MakeFolder("sounds/3d");
    folder.Write("sounds/3d/r_chalk.wav", test::SilentWave(100));
    folder.Write("SnookerTable/Cameraman.xml", "<NoSuchClass/>");
    // The assignment destroys the first referee once the second is built, so the global pointer
    // has to be set again before anything uses it.
    ref = std::make_unique<g::SnookerGameReferee>();
    g::GameReferee = ref.get();
    ref->Init();
    EXPECT_NE(ref->GetChalkSound(), nullptr);
    EXPECT_FALSE(ref->HasCameraman());
}

} // namespace
