/*
 * Orbits a camera around a centre point by mouse and keys. The state is the centre, yaw, pitch and
 * distance; ReadInput hands the mouse movement to Zoom, Rotate or Pan, which change it and end in
 * Recompute, where the eye and the view matrix are derived. Apply gives that view to the current
 * camera, so it has to follow ReadInput for the movement to show in the same frame.
 */
#include "engine/scene/zoArcBallCameraManipulator.h"

#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCameraManipulatorInput.h"
#include "platform/input/pfKeyCodes.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

constexpr char16_t kSwitch[] = u"misc:arcBall";
constexpr float kTurn = 2 * x::kPi;
// Positive steps multiply the distance by this, negative ones by the next factor, nearly its
// reciprocal, so one step each way returns to almost the same distance.
constexpr float kZoomIn = 1.01f;
constexpr float kZoomOut = 0.990099f;
// Zooming out stops early this close to the centre.
constexpr float kZoomOutStop = 0.5f;
constexpr float kResetDistanceMin = 2.0f;
// Mouse units to pan angle: 0.2 of the 0.140625 the view's half height spans.
constexpr float kPanScale = 0.2f * 0.140625f;
// Below 30 degrees of pitch panning moves the centre up and down, above it over the ground.
constexpr float kSteepPitch = 0.5235988f;
// A pan whose triangle has no opposite angle would move the centre without bound.
constexpr float kWheelSteps = 3.0f;
// Zooming and turning step by step; past these counts a value from outside could hang the
// frame. No real mouse reaches them.
constexpr int kMaxZoomSteps = 100000;
constexpr int kMaxTurnSteps = 64;

// When the limits cross, low wins, as it is applied last.
float Limit(float value, float low, float high) { return std::max(std::min(value, high), low); }

} // namespace

ArcBallCameraManipulator::ArcBallCameraManipulator() { Recompute(); }

// Row 0 of the result serves as the sideways axis, row 1 as up and row 2 as the viewing direction;
// Pan and Recompute both rely on this.
x::Matrix4x4 ArcBallCameraManipulator::Rotation() const
{
    x::Matrix4x4 m;
    m.SetRotationEuler({pitch_, yaw_, 0});
    return m;
}

void ArcBallCameraManipulator::ReadInput()
{
    using namespace camerainput;
    if (!Switch(kSwitch) || locked_)
        return;
    const x::Vector2_<float> delta = MouseDelta();
    const bool alt = KeyDown(pf::kKeyLeftAlt);
    const bool ctrl = KeyDown(pf::kKeyLeftCtrl);
    // In button mode the middle button alone pans, with alt it rotates and with alt and ctrl it
    // zooms. Otherwise the keys alone choose, and without them mouse movement does nothing.
    if (buttonMode_) {
        if (MouseButtonDown(kMouseMiddle)) {
            if (!alt)
                Pan(delta.x, delta.y);
            else if (ctrl)
                Zoom(delta.y);
            else
                Rotate(delta.x, delta.y);
        }
    } else if (alt && ctrl) {
        Zoom(delta.y);
    } else if (alt) {
        Rotate(delta.x, delta.y);
    } else if (ctrl) {
        Pan(delta.x, delta.y);
    }
    // The wheel works in both modes and on top of a drag: one unit is three steps, a factor of
    // 1.01^3 or about 1.03.
    const float wheel = MouseWheel();
    if (wheel != 0)
        Zoom(wheel * kWheelSteps);
}

void ArcBallCameraManipulator::Apply()
{
    if (camerainput::Switch(kSwitch) && Camera::current)
        Camera::current->SetView(view_);
}

// Only stored: the view stays where it is until Reset.
void ArcBallCameraManipulator::SetTarget(const x::Vector3_<float>& point, float distance)
{
    target_ = point;
    targetDistance_ = distance;
}

void ArcBallCameraManipulator::Reset()
{
    centre_ = target_;
    yaw_ = kDefaultYaw;
    pitch_ = kDefaultPitch;
    distance_ = std::max(targetDistance_, kResetDistanceMin);
    Recompute();
}

void ArcBallCameraManipulator::SetBounds(const x::Vector3_<float>& min, const x::Vector3_<float>& max)
{
    boundsMin_ = min;
    boundsMax_ = max;
    boundsEnabled_ = true;
}

void ArcBallCameraManipulator::SetPitchLimits(float min, float max)
{
    pitchMin_ = min;
    pitchMax_ = max;
}

void ArcBallCameraManipulator::ResetPitchLimits()
{
    pitchMin_ = -kPitchLimit;
    pitchMax_ = kPitchLimit;
}

void ArcBallCameraManipulator::SetDistanceLimits(float min, float max)
{
    distanceMin_ = min;
    distanceMax_ = max;
}

void ArcBallCameraManipulator::ResetDistanceLimits()
{
    distanceMin_ = kDistanceMin;
    distanceMax_ = kDistanceMax;
}

void ArcBallCameraManipulator::SetAngles(float yaw, float pitch)
{
    yaw_ = yaw;
    pitch_ = pitch;
    Recompute();
}

// A fraction counts as a whole step: 2.5 multiplies three times, -0.4 once.
void ArcBallCameraManipulator::Zoom(float steps)
{
    if (steps > 0) {
        int count = 0;
        // Beyond the maximum the limit below gives the same distance however far it grows.
        do {
            distance_ *= kZoomIn;
            ++count;
        } while (static_cast<float>(count) < steps && count < kMaxZoomSteps && !(distance_ > distanceMax_));
    } else if (steps < 0) {
        for (int count = 0; static_cast<float>(count) < -steps && count < kMaxZoomSteps;) {
            distance_ *= kZoomOut;
            ++count;
            if (distance_ < kZoomOutStop)
                break;
        }
    }
    distance_ = Limit(distance_, distanceMin_, distanceMax_);
    Recompute();
}

void ArcBallCameraManipulator::Rotate(float dx, float dy)
{
    yaw_ += dx * x::kRadiansPerDegree;
    for (int i = 0; yaw_ > kTurn && i < kMaxTurnSteps; ++i)
        yaw_ -= kTurn;
    for (int i = 0; yaw_ < -kTurn && i < kMaxTurnSteps; ++i)
        yaw_ += kTurn;
    // Still out of range after the loops' 64 turns, the angle is cut down in one go.
    if (std::fabs(yaw_) > kTurn)
        yaw_ = std::fmod(yaw_, kTurn);
    pitch_ = Limit(pitch_ + dy * x::kRadiansPerDegree, pitchMin_, pitchMax_);
    Recompute();
}

void ArcBallCameraManipulator::Pan(float dx, float dy)
{
    const x::Matrix4x4 m = Rotation();
    const float a = dy * kPanScale;
    if (std::fabs(pitch_) <= kSteepPitch) {
        // Law of sines in the triangle of eye, old centre and new centre: a is the angle at the
        // eye, h the one at the old centre. At pitch 0, distance 10 and dy 10, a is 0.28125 and
        // the centre rises by about 2.89.
        const float h = pitch_ >= 0 ? x::kPi / 2 - pitch_ : pitch_ + x::kPi / 2;
        const float opposite = std::sin(x::kPi - h - a);
        if (std::fabs(opposite) >= x::kNearZero)
            centre_.y += std::sin(a) / opposite * distance_;
    } else {
        const float h = pitch_ > kSteepPitch ? x::kPi - pitch_ : pitch_ + x::kPi;
        const float opposite = std::sin(x::kPi - h - a);
        const float f = m.m[1][0], g = m.m[1][2];
        // Dividing by the length of the up axis's ground part keeps the pan speed independent of
        // how much of that axis lies flat.
        const float length = std::sqrt(f * f + g * g);
        if (std::fabs(opposite) >= x::kNearZero && length > x::kNearZero) {
            const float k = std::sin(a) / opposite * distance_;
            centre_.x += k * f / length;
            centre_.z += k * g / length;
        }
    }
    const float o = std::tan(dx * -kPanScale) * distance_;
    centre_.x += o * m.m[0][0];
    centre_.z += o * m.m[0][2];
    // Limited after both moves, so that the sideways part cannot carry the centre out of the box
    // again.
    if (boundsEnabled_) {
        centre_.x = Limit(centre_.x, boundsMin_.x, boundsMax_.x);
        centre_.y = Limit(centre_.y, boundsMin_.y, boundsMax_.y);
        centre_.z = Limit(centre_.z, boundsMin_.z, boundsMax_.z);
    }
    Recompute();
}

void ArcBallCameraManipulator::Recompute()
{
    const x::Matrix4x4 m = Rotation();
    eye_ = centre_ - x::Vector3_<float>{m.m[2][0], m.m[2][1], m.m[2][2]} * distance_;
    // The rotation's own up axis stands at right angles to the viewing direction at every pitch; a
    // fixed world up would line up with it when looking straight down.
    view_.SetLookAt(eye_, centre_, {m.m[1][0], m.m[1][1], m.m[1][2]});
}

} // namespace zo
