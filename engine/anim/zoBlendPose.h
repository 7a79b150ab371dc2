#pragma once
#include "base/xQuaternion.h"
#include "base/xVector.h"

namespace zo {

// What a blend of skeletal tracks accumulates for one bone. A new pose has scale zero:
// the first contribution replaces it whole.
struct BlendPose {
    x::Vector3_<float> position{0, 0, 0};
    x::Vector3_<float> scale{0, 0, 0};
    x::Quat rotation{0, 0, 0, 1};
};

// Moves the pose toward (p, q, s) by the share f of the running total weight, so that a
// sequence of mixes gives the weight-normalised mean.
inline void MixPose(BlendPose& pose, const x::Vector3_<float>& p, const x::Quat& q, const x::Vector3_<float>& s,
                    float f)
{
    pose.position += (p - pose.position) * f;
    x::Quat::Slerp(pose.rotation, pose.rotation, q, f);
    pose.scale += (s - pose.scale) * f;
}

} // namespace zo
