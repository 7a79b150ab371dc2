#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xVector.h"

namespace zo {
class Node;
}

namespace g {

// The box with which a game object culls its node: a centre and half sizes along the
// world axes, moved by the node's world position alone (never turned or scaled with it),
// so that culling costs one box test a frame.
class BoundingBox : public x::ImplementType<BoundingBox> {
public:
    // The node's "visible" flag from the global camera's frustum (left alone without a
    // camera); with "gfx:showBBoxes" on, the box's edges in red, dark red when culled.
    void TestVisibility(zo::Node* node, const x::Matrix4x4& world);

    static void DescribeClass(x::StdClass& cls);

    x::Vector3_<float> Center{0, 0, 0};
    x::Vector3_<float> Radius{0, 0, 0};
};

} // namespace g
