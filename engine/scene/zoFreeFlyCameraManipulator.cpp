/*
 * Turns held keys and mouse movement into a position, angles and speed, and from those a view
 * matrix. ReadInput stores key bits and the mouse delta, Update integrates them over the frame
 * time, and Apply hands the finished view to the current camera, so a frame needs them in that
 * order. The state persists between frames, and with the switch off all three leave it as it is.
 */
#include "engine/scene/zoFreeFlyCameraManipulator.h"

#include "base/xStr.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCameraManipulatorInput.h"
#include "platform/input/pfKeyCodes.h"

namespace zo {

namespace {

constexpr char16_t kSwitch[] = u"misc:freeFly";
// Radians a frame-second per unit of mouse movement.
constexpr float kMouseTurn = 0.3f;

std::u16string VectorText(const x::Vector3_<float>& v)
{
    return u"(" + x::FloatToStr(v.x) + u", " + x::FloatToStr(v.y) + u", " + x::FloatToStr(v.z) + u")";
}

// With row vectors, rows 0, 2 and 3 of a camera-to-world matrix are its right, forward and
// position.
x::Vector3_<float> Row(const x::Matrix4x4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

} // namespace

void FreeFlyCameraManipulator::ReadInput()
{
    using namespace camerainput;
    if (!Switch(kSwitch))
        return;
    const x::Vector2_<float> delta = MouseDelta();
    mouseDeltaX = delta.x;
    mouseDeltaY = delta.y;
    keys = 0;
    if (KeyDown(pf::kKeyW))
        keys |= kForward;
    if (KeyDown(pf::kKeyS))
        keys |= kBack;
    if (KeyDown(pf::kKeyQ) || KeyDown(pf::kKeyA))
        keys |= kLeft;
    if (KeyDown(pf::kKeyE) || KeyDown(pf::kKeyD))
        keys |= kRight;
    if (KeyDown(pf::kKeyR))
        keys |= kFaster;
    if (KeyDown(pf::kKeyF))
        keys |= kSlower;
}

void FreeFlyCameraManipulator::Update(x::Matrix4x4 currentView)
{
    using namespace camerainput;
    if (!Camera::current || !Switch(kSwitch))
        return;
    // Asked after the switch test, so a change is taken here while the switch is on. A direction
    // alone carries no roll, so any roll in the current view isn't read from it.
    if (TakeSwitchChange(kSwitch)) {
        x::Matrix4x4 inverse;
        currentView.GetInverse(inverse);
        position = Row(inverse, 3);
        angles = x::GetPitchYaw(Row(inverse, 2));
    }

    x::Matrix4x4 rx, ry, rz;
    rx.SetRotationX(angles.x);
    ry.SetRotationY(angles.y);
    rz.SetRotationZ(angles.z);
    const x::Matrix4x4 rotation = rx * ry * rz;
    x::Vector3_<float> right = Row(rotation, 0);
    x::Vector3_<float> forward = Row(rotation, 2);
    right.Normalize();
    forward.Normalize();

    // Dividing by slomo lengthens the step: a frame time of 0.01 at slomo 0.5 gives 0.02. A
    // missing, zero or negative value leaves it unchanged.
    float dt = FrameTime;
    double slomo = 0;
    if (Real(u"slomo", slomo) && slomo > 0)
        dt = static_cast<float>(dt / slomo);

    // Speed changes by a proportion of itself: 3.25 with dt 0.02 becomes 3.315.
    if (keys & kFaster)
        velocity = velocity * (1 + dt);
    if (keys & kSlower)
        velocity = velocity - velocity * dt;
    const float step = velocity * dt;
    if (keys & kLeft)
        position -= right * step;
    if (keys & kRight)
        position += right * step;
    if (keys & kForward)
        position += forward * step;
    if (keys & kBack)
        position -= forward * step;

    // The movement above used the angles from before this turn; the view below uses the new ones.
    angles.y += dt * mouseDeltaX * kMouseTurn;
    angles.x += dt * mouseDeltaY * kMouseTurn;
    // Spent deltas are cleared, so another Update without ReadInput doesn't turn the camera again.
    mouseDeltaX = 0;
    mouseDeltaY = 0;

    x::Matrix4x4 translation;
    translation.m[3][0] = -position.x;
    translation.m[3][1] = -position.y;
    translation.m[3][2] = -position.z;
    rz.SetRotationZ(-angles.z);
    ry.SetRotationY(-angles.y);
    rx.SetRotationX(-angles.x);
    // The inverse of the camera's placement: negated angles in reverse order to rotation, after
    // moving the eye to the origin.
    view = translation * rz * ry * rx;

    // The text goes with the debug lines: only where they are drawn.
    if (GetLineRenderer()) {
        if (DebugPanel* panel = GetDebugPanel()) {
            panel->AddText(u"freePos=" + VectorText(position));
            panel->AddText(u"freeAngle=" + VectorText(angles));
            panel->AddText(u"freeVelocity=" + x::FloatToStr(velocity));
        }
    }
}

void FreeFlyCameraManipulator::Apply()
{
    if (camerainput::Switch(kSwitch) && Camera::current)
        Camera::current->SetView(view);
}

} // namespace zo
