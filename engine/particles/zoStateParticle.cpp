/*
 * Advances single particles through time and copies or resets them, keeping the previous position
 * so that the last step can be measured later.
 */
#include "engine/particles/zoStateParticle.h"

#include "base/xRand.h"

namespace zo {

namespace {

// The remainder gives 0 to 100 inclusive, so a draw does not collide with the removal mark of -1.
int32_t DrawPercent() { return x::Rand::Shared().Next() % 101; }

} // namespace

void StateParticle::Reset()
{
    *this = StateParticle();
    randomPercent = DrawPercent();
}

void StateParticle::CopyFrom(const StateParticle& other)
{
    *this = other;
    randomPercent = DrawPercent();
}

void StateParticle::Integrate(float dt)
{
    // Must be saved before the move, or AddTravelledDistance would measure no step.
    prevPosition = position;
    position += dt * velocity;
    age += dt;
    orientation += dt * angularSpeed;
}

void StateParticle::AddTravelledDistance()
{
    const x::Vector3_<float> step = position - prevPosition;
    if (step.LengthSquared() > x::kVanishing)
        distance += step.Length();
}

void StateParticle::PlaceInFrame(float f, float dt)
{
    position = prevPosition + f * (position - prevPosition) + f * dt * velocity;
    prevPosition = position;
}

} // namespace zo
