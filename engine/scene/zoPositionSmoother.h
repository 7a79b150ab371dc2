#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"

namespace zo {

// A damped spring that follows a target point in fixed time steps, so that a camera
// hung on a jerky node moves smoothly. Disabled, it is the target itself.
class PositionSmoother : public x::RefCount {
public:
    ~PositionSmoother() override = default;

    // Advances by the frame time and answers the smoothed position.
    const x::Vector3_<float>& Update(const x::Vector3_<float>& target);

    bool enabled = true;
    float damping = 0.95f;
    float timeStep = 0.005f;
    float stiffness = 10.0f;
    float accumulatedTime = 0;
    x::Vector3_<float> position{0, 0, 0};
    x::Vector3_<float> velocity{0, 0, 0};
};

} // namespace zo
