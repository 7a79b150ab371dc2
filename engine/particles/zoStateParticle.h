#pragma once
#include "base/xColor.h"
#include "base/xFixedPool.h"
#include "base/xVector.h"

#include <cstdint>

namespace zo {

// One particle of a particle state, held by value in the state's pooled list and copied
// when it enters another state. A fresh record holds the defaults with a random percent
// of 0; Reset and every copy into a state draw it from the shared generator.
struct StateParticle {
    static constexpr int32_t kRemovalMark = -1;

    void Reset();
    // Every field but the random percent, which is drawn anew.
    void CopyFrom(const StateParticle& other);
    // One step of dt seconds along the velocity and the angular speed.
    void Integrate(float dt);
    // The length of the last step, when there was one, added to the path length.
    void AddTravelledDistance();
    // Moves a particle born at the fraction f of a frame of dt seconds to where it has
    // got by the frame's end, along the emitter's path and its own velocity.
    void PlaceInFrame(float f, float dt);
    int32_t GetRandomPercent() const { return randomPercent; }
    void MarkForRemoval() { randomPercent = kRemovalMark; }
    bool IsMarkedForRemoval() const { return randomPercent == kRemovalMark; }

    x::Vector3_<float> position;
    x::Vector3_<float> prevPosition;
    x::Vector3_<float> velocity;
    float scale[4] = {1, 1, 1, 1};
    x::Vector3_<float> orientation;
    x::Vector3_<float> angularSpeed;
    float age = 0;
    x::Color4_<float> color{1, 1, 1, 1};
    float distance = 0;
    int32_t randomPercent = 0;
    int32_t collisionCount = 0;
};

// The particles of one state, oldest first; nodes come from the shared fixed pools.
using StateParticleList = x::list<StateParticle>;

} // namespace zo
