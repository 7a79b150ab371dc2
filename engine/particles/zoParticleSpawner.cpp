/*
 * Makes children from one parent particle and puts them into a destination state. A chance test
 * comes first, then a drawn number of children, cut to what the destination will still take this
 * frame. Each child starts as a copy of the parent and gets its own velocity, scale and age before
 * it is added, so the destination's initializers run last and can change these values.
 */
#include "engine/particles/zoParticleSpawner.h"

#include "base/xRand.h"
#include "engine/particles/zoParticleState.h"

#include <cmath>

namespace zo {

namespace {

// Below this the scattered velocity has no direction left to take.
constexpr float kLeastSpeed = 1e-6f;

float Draw() { return static_cast<float>(x::Rand::Shared().Next()); }

} // namespace

void IParticleSpawner::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"IParticleSpawner"); }

void ParticleSpawner::DescribeClass(x::StdClass& cls)
{
    using S = ParticleSpawner;
    cls.Register(u"ParticleSpawner", &x::NewObject<S>);
    cls.AddProtectedProperty(u"Spawnable", &S::GetSpawnable, &S::SetSpawnable,
                             u"(0..1) - part of parents that need to spawn children");
    cls.AddChildObject(u"Offspring", &S::offspring, u"Number of child to be spawned");
    cls.AddChildObject(u"InheritSpeed", &S::inheritSpeed, u"Part of inherited speed from parent");
    cls.AddProtectedProperty(u"DivergenceSpeed", &S::GetDivergenceSpeed, &S::SetDivergenceSpeed,
                             u"Divergence of speed direction (0..180 degrees)");
    cls.AddChildObject(u"InheritScale", &S::inheritScale, u"Part of inherited scale from parent");
}

void ParticleSpawner::SetSpawnable(float chance) { spawnable_ = chance < 0 ? 0.0f : chance > 1 ? 1.0f : chance; }

float ParticleSpawner::GetDivergenceSpeed() const { return divergence_ * x::kDegreesPerRadian; }

// Clamps before converting, so 270 degrees is held as 180 and stored as pi radians; the getter
// then reports 180.
void ParticleSpawner::SetDivergenceSpeed(float degrees)
{
    const float held = degrees > 180 ? 180.0f : degrees < 0 ? 0.0f : degrees;
    divergence_ = held * x::kRadiansPerDegree;
}

void ParticleSpawner::Spawn(ParticleState* destination, const StateParticle& parent)
{
    // The chance is drawn before the destination is looked at, so a call without a destination
    // still uses up one number of the shared generator.
    if (Draw() / x::kRandMax > spawnable_)
        return;
    if (!destination)
        return;
    const int32_t drawn = offspring.GetRandomValue();
    // The variation can give zero or less; a negative number must stop here, as the cast to
    // unsigned below would make it huge.
    if (drawn <= 0)
        return;
    // Children beyond the destination's room for the frame would only push each other out.
    const uint32_t n = destination->TakeRoom(static_cast<uint64_t>(drawn));
    const float d = divergence_;
    for (uint32_t i = 0; i < n; ++i) {
        const float k = inheritSpeed.GetRandomValue();
        const x::Vector3_<float> w = k * parent.velocity;
        const float speed = w.Length();
        float angles[3];
        // Each angle falls between -d and d, drawn separately for each axis; with d at 0 all three
        // are 0 and the child keeps the parent's direction.
        for (float& a : angles)
            a = d - Draw() * (2 * d) / x::kRandMax;
        const x::Vector3_<float> o = speed * x::Vector3_<float>(std::sin(angles[0]), std::sin(angles[1]),
                                                                std::sin(angles[2]));
        StateParticle child;
        child.CopyFrom(parent);
        const x::Vector3_<float> v = w + o;
        const float length = std::sqrt(v.LengthSquared());
        // Rescaling gives the scattered vector its speed back. With w (10, 0, 0) and an offset of
        // (0, 5, 0), v is about 11.18 long and the child gets about (8.94, 4.47, 0), again 10
        // long. A parent at rest, or an offset that cancels w, would divide by almost nothing, so
        // the child then stands still.
        child.velocity = length < kLeastSpeed ? x::Vector3_<float>() : v * (speed / length);
        const float s = inheritScale.GetRandomValue();
        for (int c = 0; c < 3; ++c)
            child.scale[c] = parent.scale[c] * s;
        child.age = 0;
        destination->AddParticle(child);
    }
}

} // namespace zo
