// The server's commands as the message reactions call them, on a loaded table with the
// real solver and cue: a watcher's turn from the watch mode to the next turn, the values
// the referee refuses, the one state that sends the finished-playshot notice, and the
// free camera.
#include "base/xFormat.h"
#include "engine/devices/zoStateServices.h"
#include "engine/scene/zoCameraManipulators.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "game/table/snooker_cameraman.h"
#include "tests/game/referee/RefereeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using refereetest::FinishedPlayshots;
using refereetest::RecordingRoom;
using refereetest::RefereeTest;
using refereetest::V3;

// Copies the position of each ball, indexed by ball number. The values stay in fixed point, so two
// snapshots can be compared exactly, and a changed copy can serve as a server correction.
std::vector<g::FixedVector> PositionsOf(const g::SnookerSolver& solver)
{
    std::vector<g::FixedVector> out(size_t(solver.GetBallCount()));
    for (int i = 0; i < solver.GetBallCount(); ++i)
        solver.GetBallPositionFixed(i, out[size_t(i)]);
    return out;
}

// Plays one whole turn in the order the commands arrive: watch mode, clock, aim, shot data,
// playing, corrections, scores, next player. Later steps build on earlier ones; the log check at
// the end covers the whole sequence, so inserting or moving a logged command changes it.
TEST_F(RefereeTest, AWatcherFollowsTheOtherSidesTurnAsTheServerSendsIt)
{
    g::SnookerTable& table = Table();
    x::H<RecordingRoom> room(new RecordingRoom);
    ref->SetRoom(room.GetPtr());
    SeatPlayers(2);
    ref->SetWatcher(true);
    ASSERT_TRUE(ref->StartFrame(false));
    ASSERT_EQ(ref->GetState(), g::ERefereeState_WaitStart);
    // Switched off first, so that the check after SetWatchMode proves the mode turned it on.
    SetArcBallSwitch(false);

    ref->SetWatchMode();
    EXPECT_EQ(ref->GetState(), g::ERefereeState_Watch);
    EXPECT_EQ(table.GetSelectionMode(), g::SnookerTable::kNoSelection);
    EXPECT_TRUE(ArcBallSwitch());
    EXPECT_FALSE(Shown(9)) << "a watcher has nothing to do";

    ref->ShotTimeLimit = 60.0f;
    ref->StartShotClock();
    // 60 - 1.5 leaves 58.5 seconds, shown as 00:58: the fraction is dropped, not rounded up.
    // Update has to run before the text is read.
    clock.AdvanceSeconds(1.5);
    ref->Update();
    EXPECT_EQ(Text(91, 103), u"00:58");

    // The opponent's aim shows at the ball.
    ref->SetCueData(0, 0.3f, 0.4f);
    EXPECT_EQ(table.cue->GetState(), g::SnookerCue::AtBall);
    EXPECT_FLOAT_EQ(table.cue->GetYaw(), 0.3f);

    // The shot arrives and the cue plays exactly these words.
    ref->StopShotClock();
    const V3 ball = BallPosition(0);
    g::SnookerShotData shot;
    shot.ballIndex = 0;
    shot.bookedBallType = 1;
    // The shot runs along +z, so the contact point lies one radius before the ball's centre on
    // that axis. Contact and direction are 16.16 fixed point, where 65536 is 1.0.
    const V3 contact = ball - V3{0, 0, test::kBallRadius};
    shot.contact[0] = int32_t(contact.x * 65536), shot.contact[1] = int32_t(contact.y * 65536);
    shot.contact[2] = int32_t(contact.z * 65536);
    shot.direction[2] = 65536;
    shot.power = 1 << 14;
    shot.seed = 4242;
    // Playing the shot uses up one unit of chalk, so 2 must become 1 below.
    ref->players[0].Chalk = 2;
    ref->SetShotData(shot);
    EXPECT_EQ(ref->GetStoredShotData(), shot);
    // Plays the shot stored by SetShotData, which therefore has to come first. It also switches
    // off the shot-time calculation.
    ref->SetPlayShotMode();
    EXPECT_FALSE(ref->CalcShotTime);
    EXPECT_EQ(table.cue->GetState(), g::SnookerCue::Swinging);
    EXPECT_EQ(ref->players[0].Chalk, 1);
    EXPECT_TRUE(ArcBallSwitch()) << "without a cameraman the arc-ball camera keeps the view";
    PlayOut();
    g::SnookerShotData played;
    // Compares the cue's data with what was sent as whole words, with no tolerance: the watcher
    // has to play the very same shot.
    table.cue->GetShotData(played);
    EXPECT_EQ(played, shot);
    EXPECT_NE(BallPosition(0).z, ball.z) << "the cue ball was struck";
    EXPECT_EQ(FinishedPlayshots(), 1);
    EXPECT_EQ(ref->GetState(), g::ERefereeState_Watch);

    // The server's corrections: a pot, a potted ball kept by y 0, one taken back by y > 0.
    table.solver->SetBallPotted(6, true);
    table.solver->SetBallPotted(7, true);
    std::vector<g::FixedVector> corrected = PositionsOf(*table.solver);
    corrected[5].y = g::Fixed(-65536);
    corrected[6].y = g::Fixed(0);
    corrected[7].y = g::FloatToFixed(test::kBallRadius);
    corrected[0] = {g::FloatToFixed(0.1f), g::FloatToFixed(test::kBallRadius), g::FloatToFixed(-1.2f)};
    ref->SetBallsPositions(corrected);
    EXPECT_TRUE(Potted(5));
    EXPECT_TRUE(Potted(6));
    EXPECT_FALSE(Potted(7));
    // One step of 16.16 is about 0.000015, so the tolerance of 0.0001 leaves room for the
    // conversion from float and back.
    EXPECT_NEAR(BallPosition(0).x, 0.1f, 1e-4f);
    ref->SetBallPos(3, 0.2f, test::kBallRadius, 0.3f);
    EXPECT_NEAR(BallPosition(3).z, 0.3f, 1e-4f);
    ref->SetWhiteBallPos(-0.25f, test::kBallRadius, -1.0f);
    EXPECT_NEAR(BallPosition(0).x, -0.25f, 1e-4f);

    // Scores, the break and the next turn; the room hears of the break once.
    ref->SetScores(12, 3, 0, 0);
    ref->SetCurrentBreak(12);
    // Only the move from player 0 to player 1 ends the break. Naming player 0 here, or player 1 a
    // second time, adds no call to the room's list.
    ref->SetCurrentPlayer(0);
    ref->SetCurrentPlayer(1);
    ref->SetCurrentPlayer(1);
    EXPECT_EQ(room->calls, (std::vector<std::string>{"changed 0 12", "ended 12"}));
    EXPECT_EQ(ref->GetCurrentPlayer(), 1);
    EXPECT_EQ(Text(0, 103), u" ann  12");
    EXPECT_EQ(Text(1, 103), u" 3  bob");
    // White text marks the player whose turn it is, and grey the other one.
    EXPECT_EQ(TextColour(1, 103), (x::Color4_<float>{1, 1, 1, 1}));
    EXPECT_EQ(TextColour(0, 103), (x::Color4_<float>{0.4f, 0.4f, 0.4f, 1}));

    // The first line was logged before SetWatchMode, during the setup above. Clock, scores, break
    // and player changes leave no line when their values are accepted.
    const std::u16string expected = x::FormatString(
        u"SetBallsPositions \nSetWatchMode \nSetCueData \nSetShotData \nSetPlayShotMode \nSetBallsPositions \n"
        u"SetBallPos 3 = (0.2000 %1.4f 0.3000)  \nSetWhiteBallPos -0.2500 %1.4f -1.0000  \n",
        double(test::kBallRadius), double(test::kBallRadius));
    EXPECT_EQ(test::Narrow(RefereeLog()), test::Narrow(expected));
}

// Each refused command must add a log line starting with its own name and leave balls, current
// player, stored shot and cue as they were.
TEST_F(RefereeTest, ServerValuesOutsideTheTableAreDroppedAndLogged)
{
    g::SnookerTable& table = Table();
    SeatPlayers(2);
    // Player 1 is chosen first, so a refused player number that fell back to 0 would be noticed.
    ref->SetCurrentPlayer(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    g::SnookerShotData farBall;
    // The table has 22 balls, numbered 0 to 21, so 22 is the first index out of range. Likewise
    // 32768.0 is the first coordinate that 16.16 cannot hold, since 32768 * 65536 is 2^31.
    farBall.ballIndex = 22;
    struct Case {
        const char* line;   // the start of the log line
        std::function<void(g::SnookerGameReferee&)> command;
    } cases[] = {
        {"^1SetBallPos", [](auto& r) { r.SetBallPos(22, 0, 0, 0); }},
        {"^1SetBallPos", [](auto& r) { r.SetBallPos(-1, 0, 0, 0); }},
        {"^1SetBallPos", [&](auto& r) { r.SetBallPos(3, nan, 0, 0); }},
        {"^1SetBallPos", [](auto& r) { r.SetBallPos(3, 0, 0, 32768.0f); }},
        {"^1SetWhiteBallPos", [&](auto& r) { r.SetWhiteBallPos(0, -inf, 0); }},
        {"^1SetCueData", [](auto& r) { r.SetCueData(99, 0, 0); }},
        {"^1SetCueData", [&](auto& r) { r.SetCueData(0, nan, 0); }},
        {"^1SetShotData", [&](auto& r) { r.SetShotData(farBall); }},
        {"^1SetCurrentPlayer", [](auto& r) { r.SetCurrentPlayer(2); }},
        {"^1SetCurrentPlayer", [](auto& r) { r.SetCurrentPlayer(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<g::FixedVector> before = PositionsOf(*table.solver);
        // Remembers the length of the log so that only the text added by this case is examined.
        const size_t logged = RefereeLog().size();
        c.command(*ref);
        const std::u16string added = RefereeLog().substr(logged);
        // Compares just as many characters as the case gives; the details after the command's name
        // are free to change.
        EXPECT_EQ(test::Narrow(added.substr(0, std::char_traits<char>::length(c.line))), c.line);
        EXPECT_EQ(added.back(), u'\n');
        EXPECT_TRUE(PositionsOf(*table.solver) == before);
        EXPECT_EQ(ref->GetCurrentPlayer(), 1);
        EXPECT_EQ(ref->GetStoredShotData(), g::SnookerShotData{});
        EXPECT_NE(table.cue->GetState(), g::SnookerCue::AtBall);
    }

    // A longer list applies the table's count and notes the rest.
    std::vector<g::FixedVector> list = PositionsOf(*table.solver);
    list[0].x = g::FloatToFixed(0.05f);
    // Adds three copies of ball 1's position to the 22 real ones. The 22 are still applied, as
    // ball 0 shows, and the note about the rest precedes the usual log line.
    list.resize(25, list[1]);
    const size_t logged = RefereeLog().size();
    ref->SetBallsPositions(list);
    EXPECT_NEAR(BallPosition(0).x, 0.05f, 1e-4f);
    EXPECT_EQ(test::Narrow(RefereeLog().substr(logged)),
              "^1SetBallsPositions: 3 entries beyond the table's 22 balls left out\nSetBallsPositions \n");
}

// Sets the state directly and reports all balls stopped, for each value from 0 to 10. The counter
// is zeroed every time, so a notice from one state cannot be credited to the next.
TEST_F(RefereeTest, OnlyWatchingSendsTheFinishedPlayshotNotice)
{
    Table();
    for (int32_t state = 0; state <= 10; ++state) {
        SCOPED_TRACE(state);
        FinishedPlayshots() = 0;
        ref->State = state;
        ref->OnAllStopped();
        EXPECT_EQ(FinishedPlayshots(), state == g::ERefereeState_Watch ? 1 : 0);
    }
}

TEST_F(RefereeTest, TheFreeCameraKeepsTheViewAndAChangeOfItResetsItOnce)
{
    g::SnookerTable& table = Table();
    SeatPlayers(2);
    // Waiting states stop the frame's update before the camera is looked at.
    ref->State = g::ERefereeState_FrameOver;
    zo::ArcBallCameraManipulator& arc = *table.arcBall;
    // True while the yaw differs from the referee's default angle. Each step below turns the view
    // by hand first and then looks whether the referee put it back.
    auto turned = [&] { return std::fabs(arc.GetYaw() - g::SnookerGameReferee::kCameraAngle) > 1e-6f; };

    // Creating the setting already counts as a change, even with the value false, so the first
    // Update resets the view and the second does not.
    values->SetBool(u"game:freeCamera", false);
    arc.SetAngles(0.3f, 0.2f);
    ref->Update();
    EXPECT_FALSE(turned()) << "a new setting counts as changed";
    arc.SetAngles(0.3f, 0.2f);
    ref->Update();
    EXPECT_TRUE(turned()) << "asked once, the change is gone";

    // Switching the setting on is a change as well: Update resets the view once and turns the
    // arc-ball switch on.
    values->SetBool(u"game:freeCamera", true);
    SetArcBallSwitch(false);
    ref->Update();
    EXPECT_FALSE(turned());
    EXPECT_TRUE(ArcBallSwitch());

    // On, the watch and shot modes leave the player's view and switch alone.
    SetArcBallSwitch(false);
    arc.SetAngles(0.3f, 0.2f);
    ref->SetWatchMode();
    ref->SetShotMode();
    EXPECT_TRUE(turned());
    EXPECT_FALSE(ArcBallSwitch());
    values->SetBool(u"game:freeCamera", false);
    // No Update runs in between: with the setting off, the watch mode itself restores both the
    // view and the switch.
    ref->SetWatchMode();
    EXPECT_FALSE(turned());
    EXPECT_TRUE(ArcBallSwitch());

    // Tab puts the view back too.
    arc.SetAngles(0.3f, 0.2f);
    // The free camera is off at this point, and the view was turned again just above, so a reset
    // can only come from the key.
    pf::GetInputHub().Key(pf::kKeyTab, true);
    Step();
    ref->CheckCameraKey();
    EXPECT_FALSE(turned());
}

} // namespace

// With a cameraman, a played shot hands the view to it: the arc-ball switch goes off and
// the fly-around camera glides to the cameraman's eye; the free camera keeps the player's
// view and the switch.
TEST_F(RefereeTest, APlayedShotFollowsWithTheCameramanUnlessTheFreeCameraIsChosen)
{
    zo::ConnectSceneStateServices();
    zo::GetStateServices().scene->Create();
    folder.Write("scene/FileOpenDlg.xml", "<GfxDialog/>");
    folder.Write("scene/FileSaveDlg.xml", "<GfxDialog/>");
    folder.Write("SnookerTable/Cameraman.xml",
                 "<SnookerCameraman vStationary1=\"(0, 4, -4)\" vFirstShoot=\"(0, 2, -3)\"/>\n");
    // Init runs after the scene exists and the cameraman file is written; from then on the referee
    // has a cameraman, unlike in the earlier watcher test.
    ref->Init();
    ASSERT_TRUE(ref->HasCameraman());
    Table();
    SeatPlayers(2);
    zo::FlyAroundCameraManipulator* fly = zo::GetFlyAroundCameraManipulator();
    ASSERT_NE(fly, nullptr);

    g::SnookerShotData shot;
    shot.ballIndex = 0;
    shot.direction[2] = 65536;
    shot.power = 1 << 14;
    for (const bool freeCamera : {true, false}) {
        SCOPED_TRACE(freeCamera ? "free camera" : "cameraman");
        values->SetBool(u"game:freeCamera", freeCamera);
        // Switch and eye are set anew for each pass, so what the checks find was done by
        // SetPlayShotMode and not left over from the pass before.
        SetArcBallSwitch(true);
        fly->SetEyeNode(nullptr);
        ref->SetShotData(shot);
        ref->SetPlayShotMode();
        EXPECT_EQ(ArcBallSwitch(), freeCamera);
        EXPECT_EQ(fly->GetEyeNode(), freeCamera ? nullptr : ref->GetCameraman()->GetEyeNode());
        // Lets the shot run to its end before the next pass stores and plays it again.
        PlayOut();
    }
    // Taken down in the reverse order of the setup: first the referee with its cameraman, then the
    // scene, and the services last.
    ref.reset();
    g::GameReferee = nullptr;
    zo::GetStateServices().scene->Release();
    zo::DisconnectSceneStateServices();
}
