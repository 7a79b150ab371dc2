/*
 * Culls a node by testing a box in world axes against the current camera's frustum and storing the
 * answer in the node's visible flag.
 */
#include "game/objects/bounding_box.h"

#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoNode.h"
#include "script/console/zoEnvironment.h"

namespace g {

void BoundingBox::TestVisibility(zo::Node* node, const x::Matrix4x4& world)
{
    zo::Camera* camera = zo::Camera::current.Get();
    zo::Frustum* frustum = camera ? camera->GetFrustum() : nullptr;
    if (!node || !frustum)
        return;
    // Row 3 of the matrix holds the translation.
    const x::Vector3_<float> p{world.m[3][0], world.m[3][1], world.m[3][2]};
    // With the node at (10, 0, 0), Center (0, 1, 0) and Radius (1, 1, 1), the box runs from (9, 0,
    // -1) to (11, 2, 1).
    const x::Vector3_<float> min = p + Center - Radius;
    const x::Vector3_<float> max = p + Center + Radius;
    node->visible = frustum->TestBox({min, max});
    const zo::Environment* environment = zo::GetEnvironment();
    // A setting that is absent counts as off. The box is drawn after the test because its colour
    // shows the result.
    if (environment && environment->Bool(u"gfx:showBBoxes").value_or(false))
        zo::DebugDrawBox(min, max, node->visible ? x::Color4_<float>{1, 0, 0, 1} : x::Color4_<float>{0.5f, 0, 0, 1});
}

void BoundingBox::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BoundingBox", &x::NewObject<BoundingBox>);
    cls.AddPublicProperty(u"Center", &BoundingBox::Center);
    cls.AddPublicProperty(u"Radius", &BoundingBox::Radius);
}

} // namespace g
