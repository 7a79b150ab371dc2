// The cue aimed with the scripted mouse and the HUD's sliders on a bound table: its
// settings, the power and direction from the mouse, the sight's crosshair and contact
// point, the clearance over balls behind, the states of a local shot and the shot record.
#include "tests/game/table/CueFixture.h"

#include "game/physics/snooker_observer.h"
#include "tests/game/physics/RecordingObserver.h"
#include "tests/support/RecordingDebugPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using tabletest::CueDataCalls;
using tabletest::CueTest;
using tabletest::V3;

constexpr float kAimPi = 3.14159265f;

// Brings an angle into the range from -π to π, so two yaws a whole turn apart compare as equal. A
// cue yaw of -0.5π against an expected 1.5π differs by -2π, which comes out as 0.
float AimAngle(float a) { return std::remainder(a, 2 * kAimPi); }

// The values travel the way a designer's do, as a property string on the cue's node that is read
// while the table loads, so parsing and clamping are checked together. The kick zone is held to
// 0..0.98, ZeroPitch to 0..89 degrees and each accuracy coefficient to 0..1. BackOffset has no
// out-of-range case here and is only read back.
TEST_F(CueTest, TheSettersClampWhatTheObjectFileSets)
{
    struct Case {
        const char* props;
        std::function<float(const g::SnookerCue&)> read;
        float expected;
    } cases[] = {
        {"MaxAllowedKickZone=\"1.5\"", [](const g::SnookerCue& c) { return c.GetMaxAllowedKickZone(); }, 0.98f},
        {"MaxAllowedKickZone=\"-1\"", [](const g::SnookerCue& c) { return c.GetMaxAllowedKickZone(); }, 0.0f},
        {"MaxAllowedKickZone=\"0.5\"", [](const g::SnookerCue& c) { return c.GetMaxAllowedKickZone(); }, 0.5f},
        {"ZeroPitch=\"100\"", [](const g::SnookerCue& c) { return c.GetZeroPitch(); }, 89.0f},
        {"ZeroPitch=\"-3\"", [](const g::SnookerCue& c) { return c.GetZeroPitch(); }, 0.0f},
        {"AccuracyCentralPitchCoef=\"2\"", [](const g::SnookerCue& c) { return c.GetAccuracyCentralPitchCoef(); }, 1.0f},
        {"AccuracyDistanceToTargetBallCoef=\"-0.5\"",
         [](const g::SnookerCue& c) { return c.GetAccuracyDistanceToTargetBallCoef(); }, 0.0f},
        {"AccuracyTargetBallOffsetCoef=\"7\"", [](const g::SnookerCue& c) { return c.GetAccuracyTargetBallOffsetCoef(); }, 1.0f},
        {"AccuracyForceParamCoef=\"0.25\"", [](const g::SnookerCue& c) { return c.GetAccuracyForceParamCoef(); }, 0.25f},
        {"BackOffset=\"0.5\"", [](const g::SnookerCue& c) { return c.BackOffset; }, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        test::TableSceneOptions o;
        const std::string props = std::string("<SnookerCue ") + c.props + "/>";
        // Runs while the TableScene below is built, so the properties are in place before the cue
        // is made from them. It captures props by reference, which must therefore outlive that
        // constructor. Only direct children of the root are searched, and the text is widened one
        // character at a time, which is enough for plain ASCII.
        o.edit = [&](zo::Scene& s) {
            for (const x::H<zo::Node>& node : s.GetRoot()->GetChildren())
                if (node->name == u"Cue")
                    node->props = std::u16string(props.begin(), props.end());
        };
        tabletest::TableScene t(o);
        ASSERT_NE(t.cue, nullptr);
        EXPECT_FLOAT_EQ(c.read(*t.cue), c.expected);
    }
}

// The cue's node starts with a ghost as its child. Bind takes it out of the children and keeps it
// as the guide node, which is why the child list is expected to be empty while the guide node
// exists and is hidden.
TEST_F(CueTest, BindTakesTheGhostAndHidesTheCue)
{
    BindTable();
    EXPECT_EQ(cue->GetState(), g::SnookerCue::Hidden);
    EXPECT_FALSE(cue->GetNode()->visible);
    ASSERT_NE(cue->GetGuideNode(), nullptr);
    EXPECT_TRUE(cue->GetNode()->GetChildren().empty());
    EXPECT_FALSE(cue->GetGuideNode()->visible);
    EXPECT_FALSE(crosshair->IsVisible());
    EXPECT_FALSE(marker->IsVisible());
    EXPECT_FLOAT_EQ(power->value, 0.2f);

    test::TableSceneOptions o;
    // Child 28 of the root is the cue's node in the builder's default scene. The name check below
    // catches a change in the builder's order, which would otherwise strip the control from some
    // other node and make the throw test meaningless.
    o.edit = [](zo::Scene& s) { s.GetRoot()->GetChildren()[28]->SetControl(nullptr); };
    tabletest::TableScene bare(o);
    ASSERT_EQ(bare.cue->GetNode()->name, u"Cue");
    EXPECT_EQ(tabletest::ThrownText([&] { bare.cue->Bind(bare.solver.GetPtr(), table.GetPtr()); }),
              u"SnookerCue node has not matrix control");
}

// Yaw is measured as atan2(x, z), so 0 looks along +z and 0.5π along +x. By default the cue points
// from the mouse through the ball: a mouse at +x gives a shot toward -x, 1.5π. With bSelAimType
// set, the cue points at the mouse instead, so the same offset gives 0.5π, and the distance no
// longer sets the power, which stays at the slider's initial 0.2.
TEST_F(CueTest, TheMouseGivesTheDirectionAndThePower)
{
    struct Case {
        const char* what;
        bool directionType;
        V3 offset;            // of the mouse's table point from the ball
        float power;
        float yaw;
    } cases[] = {
        {"a quarter away: half power", false, {0.25f, 0, 0}, 0.5f, 1.5f * kAimPi},
        {"a whole unit away: full power", false, {0, 0, 1.0f}, 1.0f, kAimPi},
        {"beyond the force radius stays full", false, {-0.7f, 0, -0.7f}, 1.0f, 0.25f * kAimPi},
        {"the direction type aims at the mouse", true, {0.25f, 0, 0}, 0.2f, 0.5f * kAimPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, so the power and yaw left by the case before cannot satisfy
        // the next one.
        BindTable();
        cue->bSelAimType = c.directionType;
        const V3 ball = BallAt(0);
        MouseOver(ball + c.offset);
        // The moved mouse has to pass through an input step before SelectBall, so that the cue
        // starts aiming from the new position.
        Step();
        cue->SelectBall(0);
        EXPECT_EQ(cue->GetState(), g::SnookerCue::Aiming);
        EXPECT_TRUE(cue->GetNode()->visible);
        CueFrame();
        EXPECT_NEAR(cue->GetPower(), c.power, 2e-3f);
        EXPECT_NEAR(AimAngle(cue->GetYaw() - c.yaw), 0.0f, 2e-3f);
        EXPECT_NEAR(power->value, c.power, 2e-3f) << "the slider shows the power";
        ASSERT_FALSE(CueDataCalls().empty());
        EXPECT_EQ(CueDataCalls().back().ball, 0);
        EXPECT_FLOAT_EQ(CueDataCalls().back().yaw, cue->GetYaw());
        // The cue lies along its direction behind the ball.
        const x::Matrix4x4 m = cue->GetNode()->GetControl()->GetMatrix();
        // The vector from the cue's origin to the ball. Its heading must equal the yaw, which also
        // shows that the origin lies on the far side of the ball from the shot.
        const V3 along = BallAt(0) - tabletest::Translation(m);
        EXPECT_NEAR(AimAngle(std::atan2(along.x, along.z) - cue->GetYaw()), 0.0f, 1e-3f);
    }
}

TEST_F(CueTest, ShiftMakesTheMouseSlower)
{
    BindTable();
    // Taken before a ball is selected, because aiming replaces the sensitivity with its own 0.03
    // and LeaveAimMode must restore exactly this value.
    const float before = Ms().sensitivity;
    cue->SelectBall(0);
    CueFrame();
    EXPECT_FLOAT_EQ(Ms().sensitivity, 0.03f);
    Press(pf::kKeyRightShift);
    CueFrame();
    EXPECT_FLOAT_EQ(Ms().sensitivity, 0.03f * 0.25f);
    Release(pf::kKeyRightShift);
    CueFrame();
    EXPECT_FLOAT_EQ(Ms().sensitivity, 0.03f);
    cue->LeaveAimMode();
    EXPECT_FLOAT_EQ(Ms().sensitivity, before) << "given back when the aim ends";
}

// The indices cover both sides of the valid range: -1 below it, kBallCount just past the last
// ball, and 1000 far beyond. SelectBall and PlayShot must each refuse them without changing state,
// and the frames run after each call show that nothing is deferred: no cue data is sent and no
// ball starts to move.
TEST_F(CueTest, ABallOutsideTheSolverLeavesTheCueHiddenAndSilent)
{
    BindTable();
    for (int index : {-1, test::kBallCount, 1000}) {
        SCOPED_TRACE(index);
        // Emptied for each index, so the check below sees only calls caused by this one.
        CueDataCalls().clear();
        cue->SelectBall(index);
        EXPECT_EQ(cue->GetState(), g::SnookerCue::Hidden);
        EXPECT_FALSE(cue->GetNode()->visible);
        CueFrame();
        EXPECT_TRUE(CueDataCalls().empty());
        g::SnookerShotData shot;
        shot.ballIndex = index;
        cue->PlayShot(shot);
        EXPECT_EQ(cue->GetState(), g::SnookerCue::Hidden);
        CueFrame();
        EXPECT_FALSE(scene->solver->IsAnyBallMoving());
    }
}

// The sight looks at the ball: over the allowed part of the ball the crosshair follows
// the cursor (one unit to its right); elsewhere it keeps its centre; when the kept
// centre no longer meets the ball it goes back to the middle of the view.
TEST_F(CueTest, TheCrosshairShowsOnlyOverTheBallWithAClearCue)
{
    BindTable();
    cue->SelectBall(0);
    CueFrame();
    const x::Vector2_<float> middle = CentreOf(view);
    // The crosshair's centre sits one unit right of the cursor, so the cursor goes one unit left
    // of the wanted place: middle.x - 1 + 5 puts the centre at middle.x + 5.
    MoveMouse(middle.x - 1 + 5, middle.y + 3);
    Step();
    // Entering the sight already places the crosshair and finds the contact point; the checks that
    // follow need no further frame.
    cue->EnterSightMode();
    EXPECT_EQ(cue->GetState(), g::SnookerCue::Sight);
    EXPECT_TRUE(marker->IsVisible());
    EXPECT_TRUE(cue->IsOnBall());
    EXPECT_TRUE(crosshair->IsVisible());
    EXPECT_NEAR(CentreOf(crosshair).x, middle.x + 5, 1e-3f);
    EXPECT_NEAR(CentreOf(crosshair).y, middle.y + 3, 1e-3f);
    const V3 aimed = cue->GetContactPoint();
    EXPECT_NEAR((aimed - BallAt(0)).Length(), 0.99f * test::kBallRadius, 1e-5f)
        << "where the sight's ray enters the ball";
    EXPECT_EQ(pitchLabel->text.str, u"0");

    // Outside the view: the crosshair hides and keeps its centre, the contact stays.
    MoveMouse(100, 100);
    CueFrame();
    EXPECT_FALSE(cue->IsOnBall());
    EXPECT_FALSE(crosshair->IsVisible());
    EXPECT_NEAR(CentreOf(crosshair).x, middle.x + 5, 1e-3f);
    EXPECT_NEAR((cue->GetContactPoint() - aimed).Length(), 0.0f, 1e-5f);

    // Inside the view beside the ball: not on the ball.
    MoveMouse(view->GetScreenPos().x + 3, view->GetScreenPos().y + 3);
    // A corner of the view is inside its rectangle but its ray misses the ball, so this tells
    // "over the view" apart from "over the ball".
    CueFrame();
    EXPECT_FALSE(cue->IsOnBall());

    // The kept centre off the ball: back to the middle, the contact faces the eye.
    crosshair->MoveBy({-300, 0});
    // The mouse is still in the view's corner, so the frame cannot take a new centre from the
    // cursor. It has only the kept one, now 300 units off, and must fall back to the middle.
    CueFrame();
    EXPECT_NEAR(CentreOf(crosshair).x, middle.x, 1e-3f);
    EXPECT_NEAR(CentreOf(crosshair).y, middle.y, 1e-3f);
    EXPECT_NEAR((cue->GetContactPoint() - BallAt(0)).Length(), test::kBallRadius, 1e-5f) << "the full radius";

    // Power and elevation labels follow the sliders.
    power->value = 0.456f;
    pitch->value = 0.5f;
    CueFrame();
    // The percentage is cut, not rounded: 0.456 shows as 45 and not 46.
    EXPECT_EQ(powerLabel->text.str, u"45");
    EXPECT_EQ(pitchLabel->text.str, u"45");
}

// The marker beside the ball on the screen, toward the screen's middle; the six lines
// of the sight on the debug panel.
TEST_F(CueTest, TheSightPlacesItsMarkerAndWritesItsDebugLines)
{
    BindTable();
    // Created before the sight is entered, since EnterSightMode itself writes the debug lines. No
    // frame runs between that call and the count, so the six lines are those of a single pass.
    test::RecordingDebugPanel panel;
    cue->SelectBall(0);
    CueFrame();
    const x::Vector2_<float> middle = CentreOf(view);
    MoveMouse(middle.x - 1, middle.y);
    Step();
    cue->EnterSightMode();
    float sx = 0, sy = 0, depth = 0, rw = 0;
    ASSERT_TRUE(table->WorldToScreen(BallAt(0), sx, sy, depth, rw));
    // The side is chosen by the half of the 640 by 480 screen the ball is in. A ball at x = 100
    // puts the marker at 105, to its right; one at x = 400 puts it at 335, to its left. The
    // vertical choice works the same way about 240.
    const float x = sx < 320 ? sx + 5 : sx - 65, y = sy < 240 ? sy + 5 : sy - 35;
    EXPECT_NEAR(marker->GetPos().x, x, 1e-3f);
    EXPECT_NEAR(marker->GetPos().y, y, 1e-3f);
    EXPECT_TRUE(marker->IsVisible());
    ASSERT_EQ(panel.texts.size(), 6u);
    const char16_t* prefixes[6] = {u"Aim (", u"Aim (", u"sightCenter = (", u"vSightEye = ", u"vSightDir = ", u"OnBall = 1"};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. The numbers after the prefixes are left unchecked here.
        EXPECT_EQ(panel.texts[i].rfind(prefixes[i], 0), 0u) << std::string(panel.texts[i].begin(), panel.texts[i].end());
    }
    EXPECT_EQ(panel.texts[2], x::FormatString(u"sightCenter = (%f, %f)", middle.x, middle.y));

    // Cancelled, the cursor goes back where the sight began; the marker hides.
    MoveMouse(300, 300);
    Step();
    // The place to return to was stored when the sight began, at middle.x - 1, and not when the
    // mouse last moved, so the detour to (300, 300) must leave no trace.
    cue->RestoreMousePosition();
    EXPECT_FLOAT_EQ(Ms().x, middle.x - 1);
    cue->SelectBall(0);
    EXPECT_FALSE(marker->IsVisible());
    // Back to turning the cue, the view shows its line again.
    EXPECT_TRUE(view->drawScene);
}

TEST_F(CueTest, ABallRightBehindRaisesTheCueAndTakesTheCrosshairAway)
{
    test::TableSceneOptions o;
    // The cue ball and a red right behind it along the cue at yaw 0.
    o.balls = {{0.0f, 0.0f}, {0.0f, -0.08f}};
    o.types = {0, 1};
    BindTable(o);
    MouseOver(BallAt(0) + V3{0, 0, -0.25f});   // the cue along +z, the red behind it
    Step();
    cue->SelectBall(0);
    EXPECT_NEAR(cue->GetYaw(), 0.0f, 1e-4f);
    // CheckCueClearance answers true when a ball blocks the cue, the opposite sense of IsCueClear.
    // At the lowest pitch the cue would run through the red 0.08 behind the cue ball; at 1.2
    // radians it passes above it.
    EXPECT_TRUE(cue->CheckCueClearance(g::SnookerCue::kMinPitch)) << "the red is in the way";
    EXPECT_FALSE(cue->IsCueClear());
    EXPECT_FALSE(cue->CheckCueClearance(1.2f)) << "steep enough to pass over it";
    const x::Vector2_<float> middle = CentreOf(view);
    MoveMouse(middle.x - 1, middle.y);
    Step();
    cue->EnterSightMode();
    EXPECT_FALSE(cue->IsOnBall()) << "over the ball, but the cue is not clear";
    EXPECT_FALSE(crosshair->IsVisible());

    // Without the red the same aim is clear.
    scene->solver->SetBallPosition(1, std::array<float, 3>{0.5f, test::kBallRadius, 0.5f}.data());
    // Clearance is worked out again in the frame. Nothing but the red has moved, so the change in
    // IsCueClear and IsOnBall comes from the red alone.
    CueFrame();
    EXPECT_TRUE(cue->IsCueClear());
    EXPECT_TRUE(cue->IsOnBall());
}

// The whole chain of a local shot: Aiming, Sight, Swinging, FollowThrough, Hidden. Strike only
// starts the swing; the solver is hit later, from a frame, when the cue reaches the contact point.
// The observer therefore has to be registered before the swing and is removed before it goes out
// of scope.
TEST_F(CueTest, ALocalShotRunsThroughItsStates)
{
    BindTable();
    test::RecordingObserver observer;
    scene->solver->AddObserver(&observer);
    cue->SelectBall(0);
    CueFrame();
    EXPECT_EQ(cue->GetState(), g::SnookerCue::Aiming);
    const x::Vector2_<float> middle = CentreOf(view);
    MoveMouse(middle.x - 1, middle.y);
    Step();
    cue->EnterSightMode();
    EXPECT_EQ(cue->GetState(), g::SnookerCue::Sight);
    EXPECT_TRUE(cue->IsPointerRunning());
    CueFrame();
    // The strike needs a contact point on the ball with a clear cue, so the rest of the test would
    // mean nothing without this.
    ASSERT_TRUE(cue->IsOnBall());
    cue->Strike();
    EXPECT_EQ(cue->GetState(), g::SnookerCue::Swinging);
    EXPECT_FALSE(cue->IsPointerRunning());
    EXPECT_FALSE(crosshair->IsVisible());
    EXPECT_FALSE(marker->IsVisible());
    g::SnookerShotData shot;
    // The record is complete as soon as Strike returns, before the hit. It is kept to compare with
    // what the observer receives, after dividing the 16.16 values by 65536.
    cue->GetShotData(shot);
    EXPECT_EQ(shot.power, int32_t(cue->GetPower() * 65536.0f));
    int frames = 0;
    // The cap of 200 frames, 4 seconds at 0.02 each, turns a swing that never lands into a failed
    // state check instead of an endless loop.
    while (cue->GetState() == g::SnookerCue::Swinging && frames < 200) {
        CueFrame(0.02f);
        ++frames;
    }
    EXPECT_EQ(cue->GetState(), g::SnookerCue::FollowThrough);
    ASSERT_EQ(observer.cueHits.size(), 1u);
    EXPECT_EQ(observer.cueHits[0].ball, 0);
    EXPECT_NEAR(observer.cueHits[0].point[0], shot.contact[0] / 65536.0f, 1e-4f);
    EXPECT_NEAR(observer.cueHits[0].direction[2], shot.direction[2] / 65536.0f, 1e-4f);
    EXPECT_TRUE(scene->solver->IsAnyBallMoving());
    for (int i = 0; i < 60 && cue->GetState() == g::SnookerCue::FollowThrough; ++i)
        CueFrame(0.02f);
    EXPECT_EQ(cue->GetState(), g::SnookerCue::Hidden) << "back after PostKickLength";
    EXPECT_FALSE(cue->GetNode()->visible);
    scene->solver->RemoveObserver(&observer);
}

// The slider spans the pitch from about 0.2094 to 1.5 radians. With ZeroPitch at 30 degrees,
// 0.5236 radians, a slider at 0.2 gives 0.4675, which is below it, so the shot is level. A slider
// at 0.8 gives 1.2419, and the part above ZeroPitch is stretched back over 0..1.5: 1.5 * 0.7183 /
// 0.9764, about 1.1035.
TEST_F(CueTest, TheLevelPitchAndTheDirectionErrorOfTheShot)
{
    struct Case {
        const char* what;
        float zeroPitch;
        float slider;
        int32_t difficulty;
        bool accurate;        // every Accuracy coefficient 0
        float shotPitch;      // expected elevation of the strike direction
    } cases[] = {
        {"a level ZeroPitch keeps the slider's pitch", 0, 0, 1, false, g::SnookerCue::kMinPitch},
        {"below ZeroPitch 30 the shot is level", 30, 0.2f, 1, false, 0},
        {"above it the pitch is rescaled", 30, 0.8f, 1, false,
         1.5f * (0.2094f + 0.8f * (1.5f - 0.2094f) - 0.5235988f) / (1.5f - 0.5235988f)},
        {"inaccuracy 0 keeps the yaw", 0, 0, 2, true, g::SnookerCue::kMinPitch},
        {"difficulty 2 widens the error", 0, 0, 2, false, g::SnookerCue::kMinPitch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BindTable();
        cue->SetZeroPitch(c.zeroPitch);
        cue->difficulty = c.difficulty;
        if (c.accurate) {
            cue->SetAccuracyCentralPitchCoef(0);
            cue->SetAccuracyDistanceToTargetBallCoef(0);
            cue->SetAccuracyTargetBallOffsetCoef(0);
            cue->SetAccuracyForceParamCoef(0);
        } else {
            cue->SetAccuracyForceParamCoef(1);   // at full power the inaccuracy is 1
            power->value = 1.0f;
        }
        cue->SelectBall(0);
        pitch->value = c.slider;
        CueFrame();
        const x::Vector2_<float> middle = CentreOf(view);
        MoveMouse(middle.x - 1, middle.y);
        Step();
        cue->EnterSightMode();
        // A quarter of the pointer's period later the pointer is at its widest.
        CueFrame();
        const float period = c.difficulty == 2 ? 1.0f : 2.0f;
        const float turns = cue->GetPointerPhase() / (2 * kAimPi);
        // Waits until the next phase of a quarter turn, where the sine is 1. Adding 1.25 to the
        // whole turns, and not 0.25, keeps the wait positive wherever the phase stands: from 0.1
        // turns at a period of 2 s it is 1.15 turns, or 2.3 s. The subtracted 1/60 is the time the
        // CueFrame below adds itself.
        clock.AdvanceSeconds(double(((std::floor(turns) + 1.25f) - turns) * period) - 1.0 / 60);
        CueFrame();
        EXPECT_NEAR(std::sin(cue->GetPointerPhase()), 1.0f, 1e-3f);
        const float yaw = cue->GetYaw();
        cue->Strike();
        const V3 d = cue->GetStrikeDirection();
        // The strike direction points down into the ball, so its y is negative and the elevation
        // is the arcsine of -y.
        EXPECT_NEAR(std::asin(-d.y), c.shotPitch, 1e-4f);
        // The cue's yaw was read before the strike, so this difference is just the error added by
        // the pointer. At its widest, with inaccuracy 1, that is 0.1 radians at difficulty 1 and
        // 0.2 at difficulty 2.
        const float error = AimAngle(std::atan2(d.x, d.z) - yaw);
        if (c.accurate)
            EXPECT_NEAR(error, 0.0f, 1e-5f);
        else
            EXPECT_NEAR(error, c.difficulty == 2 ? 0.2f : 0.1f, 1e-3f);
        g::SnookerShotData shot;
        cue->GetShotData(shot);
        EXPECT_EQ(shot.direction[1], int32_t(d.y * 65536.0f));
    }
}

// The four periods fit (0.5 + 1.5 * chalk) / difficulty: full chalk at difficulty 1 gives 2 s, no
// chalk 0.5 s, and half chalk at difficulty 2 gives 1.25 / 2 = 0.625 s. Less chalk or a higher
// difficulty makes the pointer faster and harder to time.
TEST_F(CueTest, TheAccuracyPointerRunsWithTheChalkAndTheDifficulty)
{
    struct Case {
        float chalk;
        int32_t difficulty;
        float period;
    } cases[] = {{1.0f, 1, 2.0f}, {0.0f, 1, 0.5f}, {1.0f, 2, 1.0f}, {0.5f, 2, 0.625f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chalk << " " << c.difficulty);
        BindTable();
        cue->chalkFactor = c.chalk;
        cue->difficulty = c.difficulty;
        cue->SelectBall(0);
        CueFrame();
        cue->EnterSightMode();
        const float before = cue->GetPointerPhase();
        // Together with the frame's own 1/60 this makes 0.1 s. At a period of 2 s that is a
        // twentieth of a turn, about 0.314 radians of phase.
        clock.AdvanceSeconds(0.1 - 1.0 / 60);
        CueFrame();
        EXPECT_NEAR(cue->GetPointerPhase() - before, 0.1f / c.period * 2 * kAimPi, 1e-3f);
        // The pointer swings about the bar's middle by the inaccuracy.
        const float left = 200, right = 200 + 200 - 10;
        // The travel runs from 200 to 390, so the middle is 295 and the half-width 95. Inaccuracy
        // scales the swing: at 1 the pointer reaches both ends, at 0 it would stay at 295.
        const float expected = cue->GetInaccuracy() * (right - left) * 0.5f * std::sin(cue->GetPointerPhase()) +
                               (right + left) * 0.5f;
        EXPECT_NEAR(pointer->GetPos().x, expected, 1e-3f);
        EXPECT_FLOAT_EQ(pointer->GetPos().y, 452.0f);
    }
}

// The swing has to notice when one frame's step would carry the cue past the contact and strike in
// that frame. With no power the cue still creeps by 0.01 a frame: four frames cover 0.04, short of
// 0.04375, so the fifth strikes. A negative power must not leave the cue swinging forever.
TEST_F(CueTest, AContactNearerThanTheFirstFrameStrikesInIt)
{
    struct Case {
        const char* what;
        float power;
        int strikeFrame;
    } cases[] = {
        {"full power covers the back offset in one frame", 1.0f, 1},
        {"no power takes several", 0.0f, 5},   // 0.04375 at 0.01 a frame
        {"a received power that gives no speed strikes at once", -1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BindTable();
        test::RecordingObserver observer;
        scene->solver->AddObserver(&observer);
        const V3 ball = BallAt(0);
        g::SnookerShotData shot;
        shot.ballIndex = 0;
        // The point of the ball facing the cue for a shot along +z, a full radius from the centre.
        // With direction[2] at 65536, which is 1.0 in 16.16, the cue's yaw must come out as 0.
        const V3 contact = ball - V3{0, 0, test::kBallRadius};
        shot.contact[0] = int32_t(contact.x * 65536), shot.contact[1] = int32_t(contact.y * 65536);
        shot.contact[2] = int32_t(contact.z * 65536);
        shot.direction[2] = 65536;
        shot.power = int32_t(c.power * 65536);
        shot.seed = 12345;
        cue->PlayShot(shot);
        EXPECT_EQ(cue->GetState(), g::SnookerCue::Swinging);
        EXPECT_NEAR(cue->GetYaw(), 0.0f, 1e-6f);
        int frame = 0;
        // Ends on the hit itself and not on a state change, so frame is the number of the frame in
        // which the solver was struck.
        while (observer.cueHits.empty() && frame < 100) {
            CueFrame(0.02f);
            ++frame;
        }
        EXPECT_EQ(frame, c.strikeFrame);
        EXPECT_EQ(cue->GetState(), g::SnookerCue::FollowThrough);
        g::SnookerShotData kept;
        cue->GetShotData(kept);
        EXPECT_EQ(kept, shot) << "the record is the one played, its seed too";
        scene->solver->RemoveObserver(&observer);
    }
}

TEST_F(CueTest, TheSeedStartsFromTheTicksAndServesTheNextOwnShot)
{
    // The clock is set before the cue is constructed, because a new cue takes its seed from the
    // ticks at that moment.
    clock.Set(987654321);
    x::H<g::SnookerCue> fresh(new g::SnookerCue);
    g::SnookerShotData shot;
    fresh->GetShotData(shot);
    EXPECT_EQ(shot.seed, 987654321);

    BindTable();
    g::SnookerShotData played;
    played.ballIndex = 0;
    played.direction[2] = 65536;
    played.power = 1 << 15;
    played.seed = 4242;
    cue->PlayShot(played);
    // No frame has run since PlayShot, so the received shot is dropped before it reaches the ball.
    // Its seed stays in the cue all the same, and the player's own shot below must carry it.
    cue->LeaveAimMode();
    cue->SelectBall(0);
    CueFrame();
    cue->EnterSightMode();
    cue->Strike();
    g::SnookerShotData own;
    cue->GetShotData(own);
    EXPECT_EQ(own.seed, 4242);
}

TEST_F(CueTest, AnotherPlayersCueRestsBehindTheBall)
{
    BindTable();
    cue->SetCueData(0, 0.5f, 0.3f);
    // Unlike SelectBall, this shows the cue without starting to aim: it rests at BackOffset from
    // the ball, along the yaw of 0.5 given to SetCueData.
    cue->ShowAtBall();
    EXPECT_EQ(cue->GetState(), g::SnookerCue::AtBall);
    EXPECT_TRUE(cue->GetNode()->visible);
    CueFrame();
    const x::Matrix4x4 m = cue->GetNode()->GetControl()->GetMatrix();
    const V3 back = BallAt(0) - tabletest::Translation(m);
    EXPECT_NEAR(back.Length(), cue->BackOffset, 1e-5f);
    EXPECT_NEAR(std::atan2(back.x, back.z), 0.5f, 1e-4f);
    EXPECT_EQ(cue->FirstBallOnAimLine(), -1) << "nothing ahead of the cue ball at this angle";
    cue->SetCueData(0, 0.0f, 0.3f);
    // The same query returned -1 at yaw 0.5. Straight up the table it must name a ball, and 1 is
    // the lowest index that is not the cue ball.
    const int ahead = cue->FirstBallOnAimLine();
    EXPECT_GE(ahead, 1) << "the colours and reds up the table";
    MoveMouse(33, 44);
    Step();
    cue->SelectBall(0);
    CueFrame();
    cue->EnterSightMode();
    MoveMouse(300, 300);
    Step();
    // Both coordinates must return to (33, 44), where the cursor stood when the sight was entered,
    // though the mouse has since gone to (300, 300).
    cue->RestoreMousePosition();
    EXPECT_FLOAT_EQ(Ms().x, 33.0f);
    EXPECT_FLOAT_EQ(Ms().y, 44.0f);
}

} // namespace
