/*
 * Supplies copying and class registration for the node behaviour objects, and the placement of the
 * camera-following one before each render pass.
 */
#include "engine/scene/zoNodeControl.h"

#include "base/xClone.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoNode.h"

namespace zo {

x::ManipulatedObject* NodeControl::Clone() const { return x::CloneObject(this); }

void NodeControl::DescribeClass(x::StdClass& cls) { cls.Register(u"NodeControl", &x::NewObject<NodeControl>); }

x::ManipulatedObject* CameraTracker::Clone() const { return x::CloneObject(this); }

void CameraTracker::PreRender()
{
    Node* node = GetNode();
    Camera* camera = Camera::current.Get();
    if (!node || !node->GetControl() || !camera)
        return;
    // The control takes the position relative to the parent, by translation alone: a parent at
    // (10, 0, 0) and an eye at (12, 5, 0) give (2, 5, 0).
    x::Vector3_<float> p{0, 0, 0};
    if (Node* parent = node->GetParent()) {
        const x::Matrix4x4& w = parent->GetWorldMatrix();
        p = {w.m[3][0], w.m[3][1], w.m[3][2]};
    }
    MatrixC* control = node->GetControl();
    x::Matrix4x4 m = control->GetMatrix();
    const x::Vector3_<float> eye = camera->GetEye();
    m.m[3][0] = eye.x - p.x, m.m[3][1] = eye.y - p.y, m.m[3][2] = eye.z - p.z;
    control->SetMatrix(m);
    // The world and render matrices get the eye itself, so they hold the new place without waiting
    // for another update.
    m.m[3][0] = eye.x, m.m[3][1] = eye.y, m.m[3][2] = eye.z;
    node->SetWorldMatrix(m);
    node->SetRenderMatrix(m);
}

void CameraTracker::DescribeClass(x::StdClass& cls) { cls.Register(u"CameraTracker", &x::NewObject<CameraTracker>); }

} // namespace zo
