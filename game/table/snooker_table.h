#pragma once
#include "base/xMatrix.h"
#include "base/xVector.h"
#include "game/objects/game_object.h"

namespace g {

// The game object of the snooker table. It maps between the table's world and the
// game's fixed 640 × 480 mouse space (origin top left, y down) through the global camera
// and a projection of its own, for the cue's aiming, the ball drag and the power text.
class SnookerTable : public x::ImplementType<SnookerTable, GameObject> {
public:
    static void DescribeClass(x::StdClass& cls);

    static constexpr float kScreenWidth = 640.0f;
    static constexpr float kScreenHeight = 480.0f;

    // The mouse-space perspective: 0.75 rad, aspect factor 0.75, planes 0.1 and 100.
    // The last step of the table's load.
    void SetUpProjection();

    // The screen point, depth and reciprocal w of a world point. False, leaving every
    // output as it was, for a point behind the camera (or without a camera): callers
    // skip what they would have done with it.
    bool WorldToScreen(const x::Vector3_<float>& world, float& screenX, float& screenY, float& depth,
                       float& reciprocalW) const;
    // The reverse of WorldToScreen for the same depth and reciprocal w.
    x::Vector3_<float> ScreenToWorld(float screenX, float screenY, float depth, float reciprocalW) const;
    // The unit direction of the ray from the camera's eye through the mouse point.
    x::Vector3_<float> GetPickRay(float mouseX, float mouseY) const;

    x::Matrix4x4 projection;
};

} // namespace g
