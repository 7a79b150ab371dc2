/*
 * Builds a camera view that looks from one node's world position to another's, with an optional
 * third node giving the up direction. Update computes and stores the view, and Apply hands the
 * stored view to the current camera, so Update has to run first for the camera to get this frame's
 * positions. With the console switch on, Update also draws the eye's trail and three guide lines.
 */
#include "engine/scene/zoFlyAroundCameraManipulator.h"

#include "base/xColor.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCameraManipulatorInput.h"
#include "engine/scene/zoNode.h"

namespace zo {

namespace {

// How far the debug lines of the up and side directions reach.
constexpr float kDebugLineLength = 100.0f;

struct Line {
    x::Vector3_<float> from, to;
    x::Color4_<float> colour;
};

x::Vector3_<float> WorldPosition(const Node& node)
{
    // The translation is read from the fourth row of the world matrix.
    const x::Matrix4x4& m = node.GetWorldMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void Rebind(x::WH<Node>& handle, Node* node)
{
    if (handle.Get() != node)
        handle = node;
}

} // namespace

FlyAroundCameraManipulator::FlyAroundCameraManipulator()
    : trail_(new MoveTrail({1, 1, 0, 1}, 1.0f, true))
{
    // All three smoothers start disabled, yet Update passes each position through them, so
    // enabling one needs no change there.
    eyeSmoother_.enabled = false;
    targetSmoother_.enabled = false;
    upSmoother_.enabled = false;
}

// The up node is not required; Update falls back to the world's y axis without it.
bool FlyAroundCameraManipulator::IsBound() const { return eyeNode_ && targetNode_; }

void FlyAroundCameraManipulator::Update()
{
    if (!IsBound())
        return;
    const x::Vector3_<float> eye = eyeSmoother_.Update(WorldPosition(*eyeNode_.Get()));
    const x::Vector3_<float> target = targetSmoother_.Update(WorldPosition(*targetNode_.Get()));
    // The up node gives a point, not a direction, so the eye is subtracted: eye (0, 5, 10) and up
    // node (0, 8, 10) give (0, 3, 0).
    const x::Vector3_<float> up = upNode_ ? upSmoother_.Update(WorldPosition(*upNode_.Get())) - eye
                                          : x::Vector3_<float>{0, 1, 0};
    view_.SetLookAt(eye, target, up);

    LineRenderer* lines = GetLineRenderer();
    if (!lines || !camerainput::Switch(u"camera:showPosition"))
        return;
    // Points are added only while the switch is on, so the trail does not record movement made
    // with it off.
    trail_->AddPoint(eye, FrameTime);
    trail_->Draw();
    // Perpendicular to the y axis and the line of sight: looking along (0, 0, 1) gives (1, 0, 0).
    x::Vector3_<float> side = x::Cross(x::Vector3_<float>{0, 1, 0}, target - eye);
    side.Normalize();
    const Line debugLines[] = {
        {eye, target, {0, 0, 1, 1}},
        {eye, eye + x::Vector3_<float>{0, kDebugLineLength, 0}, {0, 1, 0, 1}},
        {eye, eye + side * kDebugLineLength, {1, 0, 0, 1}},
    };
    // The panel draws its lines through the renderer later in the frame, after the scene.
    if (DebugPanel* panel = GetDebugPanel()) {
        for (const Line& line : debugLines)
            panel->AddLine(line.from, line.to, line.colour);
        // Returning here keeps the same three lines from being drawn a second time below.
        return;
    }
    lines->Begin();
    for (const Line& line : debugLines)
        lines->DrawLine(line.from, line.to, line.colour);
    lines->End();
}

void FlyAroundCameraManipulator::Apply()
{
    // While unbound, the camera keeps the view it has, even if an earlier Update stored one here.
    if (IsBound() && Camera::current)
        Camera::current->SetView(view_);
}

// Passing null for the eye or the target unbinds the manipulator, and Update and Apply then do
// nothing.
void FlyAroundCameraManipulator::SetEyeNode(Node* node) { Rebind(eyeNode_, node); }
void FlyAroundCameraManipulator::SetTargetNode(Node* node) { Rebind(targetNode_, node); }
void FlyAroundCameraManipulator::SetUpNode(Node* node) { Rebind(upNode_, node); }
Node* FlyAroundCameraManipulator::GetEyeNode() const { return eyeNode_.Get(); }
Node* FlyAroundCameraManipulator::GetTargetNode() const { return targetNode_.Get(); }
Node* FlyAroundCameraManipulator::GetUpNode() const { return upNode_.Get(); }

} // namespace zo
