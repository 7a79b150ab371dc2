#include "engine/scene/zoPositionSmoother.h"

#include "engine/frame/zoFrameTime.h"

namespace zo {

namespace {

// Steps one update may take: 50 seconds of smoothing. A longer frame (or an accumulated
// time too large to count down in floats) drops the rest instead of hanging the frame.
constexpr int kMaxStepsPerUpdate = 10000;

} // namespace

const x::Vector3_<float>& PositionSmoother::Update(const x::Vector3_<float>& target)
{
    if (!enabled) {
        accumulatedTime = 0;
        velocity = {0, 0, 0};
        position = target;
        return position;
    }
    accumulatedTime += FrameTime;
    // A non-positive step would never use the time up.
    if (!(timeStep > 0))
        return position;
    for (int steps = 0; accumulatedTime > timeStep; ++steps) {
        if (steps == kMaxStepsPerUpdate) {
            accumulatedTime = 0;
            break;
        }
        accumulatedTime -= timeStep;
        velocity = velocity * damping + (target - position) * (timeStep * stiffness);
        position += velocity * timeStep;
    }
    return position;
}

} // namespace zo
