// The position smoother and the three camera manipulators: their arithmetic, the keys
// and mouse they read, the console switches that gate them and the views they give.
#include "CameraFixture.h"

#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "engine/scene/zoFreeFlyCameraManipulator.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoPositionSmoother.h"
#include "tests/support/RecordingDebugPanel.h"

#include <cmath>

namespace {

using cameratest::CameraFixture;
using cameratest::ExpectNear;
using cameratest::V3;
using Ab = zo::ArcBallCameraManipulator;
using Ff = zo::FreeFlyCameraManipulator;

// Checks the position smoother and the arc-ball, free-fly and fly-around cameras against values
// worked out beside them. The smoother and the arc-ball's arithmetic need no devices and run on
// bare objects. Tests of input use the fixture: keys and mouse are set on the input hub, a poll
// makes them current, ReadInput picks them up, and Update or Apply carries them on to the view or
// the current camera. Console switches gate these steps, and FrameTime is a global that tests
// change to fix the length of a step.
constexpr float kPi = 3.14159265f;

TEST(PositionSmoother, DisabledIsTheTargetAndEnabledStepsInFixedTime)
{
    zo::PositionSmoother off;
    off.enabled = false;
    off.velocity = {1, 1, 1};
    // Velocity and carried time are given leftovers first, so the zeros below prove that a
    // disabled update clears them and does not merely leave them alone.
    off.accumulatedTime = 0.003f;
    zo::FrameTime = 0.5f;
    ExpectNear(off.Update({3, -4, 5}), {3, -4, 5}, 0);
    EXPECT_EQ(off.accumulatedTime, 0);
    ExpectNear(off.velocity, {0, 0, 0}, 0);

    // 0.012 s: two steps of 0.005, 0.002 carried over.
    zo::PositionSmoother on;
    zo::FrameTime = 0.012f;
    const V3 target{1, 0, 0};
    V3 v{0, 0, 0}, p{0, 0, 0};
    // The same steps by hand: velocity is damped, pulled towards the target, and only then moves
    // the position. From rest the first step gives v = 0.05 and p = 0.00025; the second gives v =
    // 0.0475 + 0.99975 * 0.05 = 0.0974875 and p of about 0.000737. Moving the position before the
    // velocity would give other numbers.
    for (int i = 0; i < 2; ++i) {
        v = v * 0.95f + (target - p) * (0.005f * 10.0f);
        p += v * 0.005f;
    }
    ExpectNear(on.Update(target), p, 1e-7f);
    ExpectNear(on.velocity, v, 1e-7f);
    EXPECT_NEAR(on.accumulatedTime, 0.002f, 1e-6f);
    zo::FrameTime = 0.003f;   // with the carried 0.002: one more step
    on.Update(target);
    EXPECT_NEAR(on.accumulatedTime, 0.0f, 1e-6f);
    EXPECT_GT(on.position.x, p.x);
    // There is no fixture here to restore the global, so the test puts back the value that the
    // fixture's teardown also leaves.
    zo::FrameTime = 0.04f;
}

TEST(ArcBall, StartsAtTheOriginTwoUnitsAwayWithDefaultAngles)
{
    Ab ab;
    EXPECT_TRUE(ab.GetButtonMode());
    EXPECT_FALSE(ab.IsLocked());
    ExpectNear(ab.GetCentre(), {0, 0, 0}, 0);
    EXPECT_EQ(ab.GetDistance(), 2.0f);
    EXPECT_EQ(ab.GetYaw(), 3.14159f);
    EXPECT_EQ(ab.GetPitch(), 1.0f);
    // The centre is the origin, so the eye's length is the distance itself. No call comes before
    // this: the constructor must already have worked out the eye and the view.
    EXPECT_NEAR(ab.GetEye().Length(), 2.0f, 1e-5f);
    ExpectNear(cameratest::Eye(ab.GetView()), ab.GetEye());
}

TEST(ArcBall, ZoomMultipliesStepByStepWithinTheLimits)
{
    // Part steps count as whole ones: 2.5 gives three multiplications and 0.2 gives one, while 0
    // gives none. Positive steps lengthen the distance, so 10 with 2.5 steps becomes 10 * 1.01 *
    // 1.01 * 1.01 = 10.30301. The last case asks for five shortening steps but gets two: 0.505
    // goes to about 0.5, then to about 0.495, and stays there.
    struct Case {
        float distance, steps;
        int expectedIn, expectedOut;   // multiplications by 1.01 and by 0.990099
    } cases[] = {
        {10, 2.5f, 3, 0}, {10, 1, 1, 0}, {10, 0.2f, 1, 0}, {10, 0, 0, 0},
        {0.6f, -2, 0, 2}, {10, -3, 0, 3}, {0.505f, -5, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Ab ab;
        ab.SetDistance(c.distance);
        ab.Zoom(c.steps);
        // Multiplied one step at a time, as a single power could round differently from the
        // repeated float products.
        float expected = c.distance;
        for (int i = 0; i < c.expectedIn; ++i)
            expected *= 1.01f;
        for (int i = 0; i < c.expectedOut; ++i)
            expected *= 0.990099f;
        EXPECT_FLOAT_EQ(ab.GetDistance(), expected);
    }

    Ab far;
    // One step from 999 would already give 1008.99, so the result is the upper limit itself.
    far.SetDistance(999);
    far.Zoom(500);
    EXPECT_EQ(far.GetDistance(), 1000.0f);
    Ab near;
    near.SetDistance(0.1f);
    near.Zoom(-50);
    EXPECT_EQ(near.GetDistance(), 0.1f);
    far.SetDistanceLimits(1, 50);
    // The distance is still 1000 from before, and the next zoom brings it down into the new range.
    // After the limits are reset, 50 * 1.01 = 50.5 shows that the bound of 50 is gone.
    far.Zoom(1);
    EXPECT_EQ(far.GetDistance(), 50.0f);
    far.ResetDistanceLimits();
    far.Zoom(1);
    EXPECT_FLOAT_EQ(far.GetDistance(), 50.5f);
}

TEST(ArcBall, RotateWrapsTheYawAndLimitsThePitch)
{
    Ab ab;
    ab.SetAngles(0, 0);
    // Rotate takes degrees: 400 of them are 6.981 radians, and less one full turn of 6.283 that
    // leaves 0.698.
    ab.Rotate(400, 0);
    EXPECT_NEAR(ab.GetYaw(), 400 * 0.017453292f - 6.2831855f, 1e-5f);
    EXPECT_NEAR(ab.GetYaw(), 0.698f, 0.001f);
    // From 0.698 this leads to about -13.265. Adding one turn gives -6.98, still below the limit,
    // so the wrap has to take out more than one turn.
    ab.Rotate(-800, 0);
    EXPECT_GE(ab.GetYaw(), -6.2831855f);

    // The pitch carries over from one value to the next, so the moves start at different places in
    // the range, its ends among them.
    for (float dy : {1000.0f, -3000.0f, 89.0f, 5.0f}) {
        SCOPED_TRACE(dy);
        ab.Rotate(0, dy);
        EXPECT_LE(ab.GetPitch(), kPi / 2);
        EXPECT_GE(ab.GetPitch(), -kPi / 2);
    }
    ab.SetPitchLimits(-0.2f, 0.3f);
    ab.Rotate(0, 90);
    EXPECT_EQ(ab.GetPitch(), 0.3f);
    // From 0.3 a further 90 degrees would pass the default limit, so the pitch must end on that
    // limit exactly.
    ab.ResetPitchLimits();
    ab.Rotate(0, 90);
    EXPECT_EQ(ab.GetPitch(), 1.5707964f);
}

TEST(ArcBall, ResetTakesTheTargetAndRecomputeLooksAtTheCentre)
{
    Ab ab;
    ab.SetTarget({1, 2, 3}, 0.5f);
    ExpectNear(ab.GetCentre(), {0, 0, 0}, 0);   // the setter only stores
    ab.SetAngles(0.2f, 0.4f);
    // Reset drops the angles set above as well as moving the centre. The stored distance of 0.5 is
    // raised to 2, while the 7 given later is kept as it is.
    ab.Reset();
    ExpectNear(ab.GetCentre(), {1, 2, 3}, 0);
    EXPECT_EQ(ab.GetDistance(), 2.0f);   // at least 2
    EXPECT_EQ(ab.GetYaw(), 3.14159f);
    ab.SetTarget({1, 2, 3}, 7);
    ab.Reset();
    EXPECT_EQ(ab.GetDistance(), 7.0f);
    EXPECT_NEAR((ab.GetEye() - ab.GetCentre()).Length(), 7.0f, 1e-4f);
    // The view's forward axis points from the eye to the centre.
    V3 forward = ab.GetCentre() - ab.GetEye();
    forward.Normalize();
    // The view holds its translation in row 3, so its axes stand in the columns, and column 2 is
    // the forward axis.
    ExpectNear({ab.GetView().m[0][2], ab.GetView().m[1][2], ab.GetView().m[2][2]}, forward);
}

TEST(ArcBall, PanMovesTheCentreAndStaysBounded)
{
    // Level: a vertical move lifts the centre, a sideways one slides it along the view's
    // side axis.
    Ab level;
    // A pitch of 0.2 is on the level side of the 0.5235988 radians used below to tell the two
    // cases apart; the 1.0 of the steep case is beyond it.
    level.SetAngles(0, 0.2f);
    level.Pan(0, 10);
    EXPECT_GT(level.GetCentre().y, 0);
    EXPECT_NEAR(level.GetCentre().x, 0, 1e-6f);
    Ab side;
    side.SetAngles(0, 0.2f);
    side.Pan(10, 0);
    EXPECT_LT(side.GetCentre().x, 0);
    EXPECT_NEAR(side.GetCentre().y, 0, 1e-6f);

    // Steep: the vertical move goes over the ground.
    Ab steep;
    steep.SetAngles(0, 1.0f);
    steep.Pan(0, 10);
    EXPECT_NEAR(steep.GetCentre().y, 0, 1e-6f);
    EXPECT_NE(steep.GetCentre().z, 0);

    // The vertical move whose triangle has no opposite angle is skipped: the centre
    // would otherwise jump without bound.
    for (float pitch : {0.0f, 1.0f}) {
        SCOPED_TRACE(pitch);
        Ab ab;
        ab.SetAngles(0, pitch);
        // A vertical move dy turns into an angle of dy * 0.2 * 0.140625, and h is another angle of
        // the same triangle. Choosing dy so that the two add up to pi leaves nothing for the
        // third. At pitch 0, h is pi / 2 and dy is about 55.85; at pitch 1, h is pi - 1 and dy is
        // about 35.56.
        const float h = pitch > 0.5235988f ? kPi - pitch : kPi / 2 - pitch;
        ab.Pan(0, (kPi - h) / (0.2f * 0.140625f));
        EXPECT_TRUE(std::isfinite(ab.GetCentre().x) && std::isfinite(ab.GetCentre().y) &&
                    std::isfinite(ab.GetCentre().z));
        // Being finite is not enough: rounding can leave a tiny third angle instead of zero, and
        // the centre would then land at a huge but finite place.
        EXPECT_LT(ab.GetCentre().Length(), 1000.0f);
    }

    Ab bounded;
    bounded.SetBounds({-1, -1, -1}, {1, 1, 1});
    bounded.SetAngles(0, 0.2f);
    // Both moves overshoot the box, so the centre ends on its faces. Sideways moves run against x,
    // hence +1 for -500. The vertical 300 is an angle of 300 * 0.028125 = 8.4375, well past half a
    // turn, and so ends at the lower face although small positive moves lift the centre.
    bounded.Pan(-500, 300);
    EXPECT_EQ(bounded.GetCentre().x, 1.0f);
    EXPECT_EQ(bounded.GetCentre().y, -1.0f);
    EXPECT_LE(std::fabs(bounded.GetCentre().z), 1.0f);
    bounded.ClearBounds();
    bounded.Pan(0, 50);
    EXPECT_GT(bounded.GetCentre().y, 1.0f);
}

TEST(ArcBall, HugeInputsEndAtTheLimits)
{
    Ab ab;
    // Taking 1 from 1e30f changes nothing in a float, so a zoom that merely counted its steps down
    // would never end. It has to stop once the distance reaches a limit.
    ab.Zoom(1e30f);
    EXPECT_EQ(ab.GetDistance(), 1000.0f);
    ab.Zoom(-1e30f);
    EXPECT_GE(ab.GetDistance(), 0.1f);
    ab.Rotate(1e30f, 1e30f);
    EXPECT_LE(std::fabs(ab.GetYaw()), 6.2831855f);
    EXPECT_EQ(ab.GetPitch(), 1.5707964f);

    zo::PositionSmoother smoother;
    // At 0.005 a step this frame would need 2e11 steps, so the smoother must bound its work. The
    // carried time may not stay large either, or the following updates would have to make up for
    // it.
    zo::FrameTime = 1e9f;
    smoother.Update({1, 2, 3});
    EXPECT_TRUE(std::isfinite(smoother.position.x));
    EXPECT_LE(smoother.accumulatedTime, smoother.timeStep);
    zo::FrameTime = 0.04f;
}

class ArcBallInput : public CameraFixture {};

TEST_F(ArcBallInput, ButtonModesChooseTheMotionByModifiers)
{
    enum Motion { None, PanMotion, ZoomMotion, RotateMotion };
    // With button mode on, nothing happens until the middle button is held; then alt with ctrl
    // zooms, alt alone rotates and the rest pans. With it off the modifiers choose alone, ctrl by
    // itself pans, and the middle button without a modifier does nothing.
    struct Case {
        bool buttonMode, middle, alt, ctrl;
        Motion motion;
    } cases[] = {
        {true, false, false, false, None},    {true, false, true, false, None},
        {true, true, false, false, PanMotion}, {true, true, false, true, PanMotion},
        {true, true, true, true, ZoomMotion},  {true, true, true, false, RotateMotion},
        {false, false, false, false, None},   {false, false, true, true, ZoomMotion},
        {false, false, true, false, RotateMotion}, {false, false, false, true, PanMotion},
        {false, true, false, false, None},
    };
    SetBool(u"misc:arcBall", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttonMode << c.middle << c.alt << c.ctrl);
        Ab ab;
        ab.SetButtonMode(c.buttonMode);
        // A yaw of exactly 0 lets the checks below compare without a tolerance and gives the
        // rotate case a plain start: 20 units of mouse x become 20 degrees, about 0.349.
        ab.SetAngles(0, 0.2f);
        HoldButton(2, c.middle);
        Hold(pf::kKeyLeftAlt, c.alt);
        Hold(pf::kKeyLeftCtrl, c.ctrl);
        Move(20, 10);
        Poll();
        ab.ReadInput();
        const bool panned = !(ab.GetCentre() == V3{0, 0, 0});
        const bool zoomed = ab.GetDistance() != 2.0f;
        const bool rotated = ab.GetYaw() != 0 || ab.GetPitch() != 0.2f;
        // All three are compared in every case, so a motion that also disturbs another one's
        // values fails.
        EXPECT_EQ(panned, c.motion == PanMotion);
        EXPECT_EQ(zoomed, c.motion == ZoomMotion);
        EXPECT_EQ(rotated, c.motion == RotateMotion);
        if (c.motion == ZoomMotion) {
            EXPECT_GT(ab.GetDistance(), 2.0f);   // ten steps out of the mouse's y
        }
        if (c.motion == RotateMotion) {
            EXPECT_NEAR(ab.GetYaw(), 20 * 0.017453292f, 1e-5f);
        }
        // The hub keeps keys and buttons down until told otherwise. Releasing them and polling
        // again keeps this case's modifiers and mouse movement out of the next.
        HoldButton(2, false);
        Hold(pf::kKeyLeftAlt, false);
        Hold(pf::kKeyLeftCtrl, false);
        Poll();
    }
}

TEST_F(ArcBallInput, WheelZoomsAndTheSwitchAndLockStopTheInput)
{
    Ab ab;
    Wheel(-120);   // one notch towards the user
    Poll();
    ab.ReadInput();
    EXPECT_EQ(ab.GetDistance(), 2.0f) << "switch off";

    SetBool(u"misc:arcBall", true);
    ab.Lock();
    // Nothing is polled between the reads, so the same wheel notch is still waiting each time.
    // That is why the read after Unlock sees it: three growing steps, 2 to about 2.0606.
    ab.ReadInput();
    EXPECT_EQ(ab.GetDistance(), 2.0f) << "locked";
    ab.Unlock();
    ab.ReadInput();
    EXPECT_FLOAT_EQ(ab.GetDistance(), 2.0f * 1.01f * 1.01f * 1.01f);

    // Apply follows the switch, locked or not.
    ab.Lock();
    ab.Apply();
    ExpectNear(zo::Camera::current->GetView(), ab.GetView());
    SetBool(u"misc:arcBall", false);
    const x::Matrix4x4 before = zo::Camera::current->GetView();
    ab.SetAngles(1, 0.5f);
    ab.Apply();
    ExpectNear(zo::Camera::current->GetView(), before, 0);
}

class FreeFly : public CameraFixture {};

TEST_F(FreeFly, SwitchedOffItReadsNothingAndMovesNothing)
{
    Ff ff;
    Hold(pf::kKeyW);
    Move(30, 5);
    Poll();
    ff.ReadInput();
    EXPECT_EQ(ff.keys, 0u);
    EXPECT_EQ(ff.mouseDeltaX, 0);
    const x::Matrix4x4 before = zo::Camera::current->GetView();
    // The bit is set by hand because ReadInput took nothing, so this tests that Update itself
    // obeys the switch. The position stays at its starting value and the view at the identity.
    ff.keys = Ff::kForward;
    ff.Update(before);
    ExpectNear(ff.position, {80, 50, -80}, 0);
    ExpectNear(ff.view, x::Matrix4x4::Identity, 0);
    ff.Apply();
    ExpectNear(zo::Camera::current->GetView(), before, 0);
}

TEST_F(FreeFly, KeysSetTheirBits)
{
    SetBool(u"misc:freeFly", true);
    const struct {
        int32_t code;
        uint32_t bit;
    } cases[] = {
        {17, Ff::kForward}, {31, Ff::kBack}, {16, Ff::kLeft}, {30, Ff::kLeft},
        {18, Ff::kRight},   {32, Ff::kRight}, {19, Ff::kFaster}, {33, Ff::kSlower},
    };
    Ff ff;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Hold(c.code);
        Poll();
        ff.ReadInput();
        // Equality with a single bit also shows that the previous key's bit is gone: every read
        // builds the set anew. Codes 16 and 30 share the left bit, 18 and 32 the right one.
        EXPECT_EQ(ff.keys, c.bit);
        Hold(c.code, false);
        Poll();
    }
    ff.ReadInput();
    EXPECT_EQ(ff.keys, 0u);
}

TEST_F(FreeFly, TakesOverTheViewWhenTheSwitchChanges)
{
    SetBool(u"misc:freeFly", true);
    x::Matrix4x4 view;
    view.SetLookAt({1, 2, 3}, {4, 5, 7}, {0, 1, 0});
    Ff ff;
    // A new manipulator counts the switch as off, so its first update with the switch on is
    // already a change and takes the given view.
    ff.Update(view);
    ExpectNear(ff.position, {1, 2, 3});
    ExpectNear(ff.view, view);
    ff.Apply();
    ExpectNear(zo::Camera::current->GetEye(), {1, 2, 3});

    // Unchanged switch: the manipulator keeps its own place.
    x::Matrix4x4 other;
    other.SetLookAt({-9, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ff.Update(other);
    ExpectNear(ff.position, {1, 2, 3});
    // Off and on again: it takes the view it is given.
    SetBool(u"misc:freeFly", false);
    // This update is needed for the manipulator to see the switch off; without it, the switch
    // would look unchanged at the next update and the old place would be kept.
    ff.Update(other);
    SetBool(u"misc:freeFly", true);
    ff.Update(other);
    ExpectNear(ff.position, {-9, 0, 0});
    ExpectNear(ff.view, other);
}

TEST_F(FreeFly, MovesAlongItsAxesAtItsVelocity)
{
    SetBool(u"misc:freeFly", true);
    // The axes of angles (0, pi/2, 0): forward is +X, right is -Z.
    auto Moved = [&](uint32_t keys, float dt) {
        Ff ff;
        ff.Update(x::Matrix4x4::Identity);   // the switch change is taken here
        // Set after the first update, since taking over the view would overwrite both position and
        // angles.
        ff.position = {0, 0, 0};
        ff.angles = {0, kPi / 2, 0};
        ff.keys = keys;
        zo::FrameTime = dt;
        ff.Update(x::Matrix4x4::Identity);
        return ff.position;
    };
    // Half a second at 3.25 units a second is 1.625. Faster makes that 2.4375 and slower 0.8125; a
    // slomo of 2 halves it to 0.8125 as well.
    const float step = 3.25f * 0.5f;
    ExpectNear(Moved(Ff::kForward, 0.5f), {step, 0, 0});
    ExpectNear(Moved(Ff::kBack, 0.5f), {-step, 0, 0});
    ExpectNear(Moved(Ff::kRight, 0.5f), {0, 0, -step});
    ExpectNear(Moved(Ff::kLeft, 0.5f), {0, 0, step});
    ExpectNear(Moved(Ff::kForward | Ff::kFaster, 0.5f), {step * 1.5f, 0, 0});
    ExpectNear(Moved(Ff::kForward | Ff::kSlower, 0.5f), {step * 0.5f, 0, 0});
    SetReal(u"slomo", 2);
    ExpectNear(Moved(Ff::kForward, 0.5f), {step / 2, 0, 0});
}

TEST_F(FreeFly, QMovesLikeAAndELikeD)
{
    SetBool(u"misc:freeFly", true);
    auto MovedBy = [&](int32_t code) {
        Ff ff;
        ff.Update(x::Matrix4x4::Identity);
        // A slanted direction, so that the side axis does not fall on a world axis and a mix-up of
        // axes would show.
        ff.angles = {0.3f, -0.8f, 0};
        const V3 start = ff.position;
        Hold(code);
        Poll();
        ff.ReadInput();
        ff.Update(x::Matrix4x4::Identity);
        Hold(code, false);
        Poll();
        return ff.position - start;
    };
    const V3 q = MovedBy(16), a = MovedBy(30), e = MovedBy(18), d = MovedBy(32);
    ExpectNear(q, a);
    ExpectNear(e, d);
    ExpectNear(q, -e);
    // The comparisons above would also hold if nothing moved. One frame of 0.1 s should give 3.25
    // * 0.1 = 0.325.
    EXPECT_GT(q.Length(), 0.3f);
}

TEST_F(FreeFly, MouseTurnsAndTheLinesReport)
{
    SetBool(u"misc:freeFly", true);
    Ff ff;
    ff.Update(x::Matrix4x4::Identity);
    const V3 angles = ff.angles;
    Move(10, -4);
    Poll();
    ff.ReadInput();
    x::H<zo::LineRenderer> renderer(new zo::LineRenderer);
    zo::SetLineRenderer(renderer.GetPtr());
    test::RecordingDebugPanel panel;
    ff.Update(x::Matrix4x4::Identity);
    // The renderer is set just around one update, so the panel holds the lines of that update
    // alone.
    zo::SetLineRenderer(nullptr);
    // Frame time times mouse units times 0.3: 10 across adds 0.3 to the y angle, and -4 down the
    // mouse's y takes 0.12 from the x angle. The movement is used up, so a second update would not
    // turn again.
    EXPECT_NEAR(ff.angles.y - angles.y, 0.1f * 10 * 0.3f, 1e-5f);
    EXPECT_NEAR(ff.angles.x - angles.x, 0.1f * -4 * 0.3f, 1e-5f);
    EXPECT_EQ(ff.mouseDeltaX, 0);
    ASSERT_EQ(panel.texts.size(), 3u);
    EXPECT_EQ(panel.texts[0], u"freePos=(" + x::FloatToStr(ff.position.x) + u", " + x::FloatToStr(ff.position.y) +
                                  u", " + x::FloatToStr(ff.position.z) + u")");
    EXPECT_EQ(panel.texts[1].rfind(u"freeAngle=(", 0), 0u);
    EXPECT_EQ(panel.texts[2], u"freeVelocity=3.250000");
}

class FlyAround : public CameraFixture {};

TEST_F(FlyAround, LooksFromTheEyeNodeAtTheTargetNode)
{
    zo::FlyAroundCameraManipulator fa;
    // With the smoothers off the camera follows the nodes without lag, which lets the views below
    // be compared directly with the nodes' places.
    EXPECT_FALSE(fa.GetEyeSmoother()->enabled);
    EXPECT_FALSE(fa.GetTargetSmoother()->enabled);
    EXPECT_FALSE(fa.GetUpSmoother()->enabled);

    x::H<zo::Node> eye(new zo::Node), target(new zo::Node), up(new zo::Node);
    x::Matrix4x4 m;
    m.m[3][0] = 10, m.m[3][1] = 5, m.m[3][2] = 0;
    eye->SetWorldMatrix(m);
    m.m[3][0] = 0, m.m[3][1] = 0, m.m[3][2] = 3;
    target->SetWorldMatrix(m);
    m.m[3][0] = 10, m.m[3][1] = 5, m.m[3][2] = 1;
    up->SetWorldMatrix(m);

    const x::Matrix4x4 before = zo::Camera::current->GetView();
    fa.SetEyeNode(eye.GetPtr());
    fa.Update();
    fa.Apply();
    SCOPED_TRACE("one node is not enough");
    ExpectNear(zo::Camera::current->GetView(), before, 0);

    fa.SetTargetNode(target.GetPtr());
    fa.Update();
    fa.Apply();
    x::Matrix4x4 expected;
    expected.SetLookAt({10, 5, 0}, {0, 0, 3}, {0, 1, 0});
    ExpectNear(zo::Camera::current->GetView(), expected);
    ExpectNear(zo::Camera::current->GetEye(), {10, 5, 0});

    // The up node gives the up direction from the eye.
    fa.SetUpNode(up.GetPtr());
    // The up node stands at (10, 5, 1) and the eye at (10, 5, 0), so the direction is their
    // difference, (0, 0, 1), not the up node's position.
    fa.Update();
    expected.SetLookAt({10, 5, 0}, {0, 0, 3}, {0, 0, 1});
    ExpectNear(fa.GetView(), expected);

    // The nodes are held weakly: a node that goes unbinds the camera.
    target = nullptr;
    EXPECT_EQ(fa.GetTargetNode(), nullptr);
    // The camera is set back first, so that an Apply still using the old view would be noticed.
    zo::Camera::current->SetView(before);
    fa.Update();
    fa.Apply();
    ExpectNear(zo::Camera::current->GetView(), before, 0);
    // Only the test's own handle counts: binding the node added no reference.
    EXPECT_EQ(eye->GetRefCount(), 1);
}

TEST_F(FlyAround, DrawsItsLinesUnderTheSwitch)
{
    zo::FlyAroundCameraManipulator fa;
    x::H<zo::Node> eye(new zo::Node), target(new zo::Node);
    x::Matrix4x4 m;
    m.m[3][2] = 10;
    target->SetWorldMatrix(m);
    fa.SetEyeNode(eye.GetPtr());
    fa.SetTargetNode(target.GetPtr());
    x::H<zo::LineRenderer> renderer(new zo::LineRenderer);
    zo::SetLineRenderer(renderer.GetPtr());
    test::RecordingDebugPanel panel;
    fa.Update();
    EXPECT_TRUE(panel.lines.empty());
    SetBool(u"camera:showPosition", true);
    fa.Update();
    // The first shown frame has a single trail point and so no segment to draw. The three lines
    // belong to the eye: one to the target and two of 100 units, along y and along x.
    ASSERT_EQ(panel.lines.size(), 3u);
    ExpectNear(panel.lines[0].to, {0, 0, 10});
    EXPECT_EQ(panel.lines[0].colour.b, 1);
    ExpectNear(panel.lines[1].to, {0, 100, 0});
    ExpectNear(panel.lines[2].to, {100, 0, 0});
    EXPECT_EQ(panel.lines[2].colour.r, 1);
    EXPECT_EQ(fa.GetTrail().GetPoints().size(), 1u);

    // Each shown frame adds the eye to the trail, drawn in yellow with a cross at each older point.
    m.m[3][2] = 0;
    m.m[3][0] = 4;
    eye->SetWorldMatrix(m);
    panel.lines.clear();
    fa.Update();
    zo::SetLineRenderer(nullptr);
    // One trail segment from the new eye to the old one, two strokes of the cross around the old
    // point at the origin, each reaching 5 units either way, and then the eye's three lines.
    ASSERT_EQ(panel.lines.size(), 6u);
    const test::RecordingDebugPanel::Line& segment = panel.lines[0];
    ExpectNear(segment.from, {4, 0, 0});
    ExpectNear(segment.to, {0, 0, 0});
    EXPECT_TRUE(segment.colour.r == 1 && segment.colour.g == 1 && segment.colour.b == 0 && segment.colour.a == 1);
    ExpectNear(panel.lines[1].from, {-5, -5, -5});
    ExpectNear(panel.lines[1].to, {5, 5, 5});
    ExpectNear(panel.lines[2].from, {5, -5, 5});
    ExpectNear(panel.lines[3].to, {0, 0, 10});   // then the eye's lines as before
    ASSERT_EQ(fa.GetTrail().GetPoints().size(), 2u);
    EXPECT_FLOAT_EQ(fa.GetTrail().GetPoints()[0].step, zo::FrameTime);

    // Hidden, the trail stands still.
    SetBool(u"camera:showPosition", false);
    zo::SetLineRenderer(renderer.GetPtr());
    fa.Update();
    zo::SetLineRenderer(nullptr);
    EXPECT_EQ(fa.GetTrail().GetPoints().size(), 2u);
}

} // namespace
