/*
 * Leaves trail particles along the last step of each particle in a state and puts them into the
 * destination state. The setters refresh a rate and a spacing through Recompute, and Makes decides
 * whether those are usable. Update then counts, per parent, the spacing marks passed during the
 * step, hands that count to Leave, and lets the base class's Meet deal with the parent itself.
 */
#include "engine/particles/zoParticleTransitionTrail.h"

#include "engine/frame/zoFrameTime.h"

#include <cmath>

namespace zo {

void TrailSpawn::DescribeClass(x::StdClass& cls)
{
    using T = TrailSpawn;
    cls.Register(u"TrailSpawn", &x::NewObject<T>);
    cls.AddProtectedProperty(u"TrailType", &T::GetTrailType, &T::SetTrailType, u"0 - Time trail; 1 - Distance trail");
    cls.AddProtectedProperty(u"TrailNumber", &T::GetTrailNumber, &T::SetTrailNumber, u"Particle trails number");
    cls.AddProtectedProperty(u"Value", &T::GetValue, &T::SetValue,
                             u"This parameter characterise time or distance value. It depend of trail type");
}

void TrailSpawn::SetTrailNumber(uint32_t number)
{
    trailNumber_ = number;
    Recompute();
}

void TrailSpawn::SetValue(float value)
{
    value_ = value;
    Recompute();
}

void TrailSpawn::Recompute()
{
    // With 4 trails per 2 seconds the rate is 2 and the spacing 0.5. A zero in either input gives
    // an infinity, a NaN or a zero, which Makes turns down.
    trailRate_ = static_cast<float>(trailNumber_) / value_;
    trailSpacing_ = value_ / static_cast<float>(trailNumber_);
}

bool TrailSpawn::Makes() const
{
    return trailNumber_ > 0 && value_ > 0 && std::isfinite(trailRate_) && std::isfinite(trailSpacing_) &&
           trailSpacing_ > 0;
}

void TrailSpawn::Leave(ParticleState& dest, const StateParticle& parent, uint64_t count, double ageStep)
{
    // Positions divide by the full count even when n is smaller, so missing particles leave a gap
    // at the step's end and do not stretch the spacing.
    const uint64_t n = dest.TakeRoom(count);
    const x::Vector3_<float> step = parent.position - parent.prevPosition;
    for (uint64_t k = 0; k < n; ++k) {
        StateParticle trail = parent;
        trail.prevPosition = parent.position;
        trail.position = parent.prevPosition + step * static_cast<float>(static_cast<double>(k) / count);
        trail.age = static_cast<float>(static_cast<double>(k) * ageStep);
        dest.AddParticle(trail);
    }
}

void TrailSpawn::Update(StateParticleList& particles)
{
    ParticleState* dest = GetDestState();
    if (!dest)
        return;
    // Runs before the Makes test, so path length keeps growing while the settings yield no trail.
    if (distanceTrail_)
        for (StateParticle& particle : particles)
            particle.AddTravelledDistance();
    const bool makes = Makes();
    const double dt = FrameTime;
    const double rate = trailRate_;
    const double spacing = trailSpacing_;
    // The size is taken up front so that particles appended to this list during the pass are not
    // visited.
    size_t left = particles.size();
    for (auto it = particles.begin(); left > 0 && it != particles.end(); --left) {
        if (makes && !distanceTrail_) {
            // The first multiple of the spacing at or above the age before the last step.
            const double age = it->age;
            const double first = std::ceil((age - dt) * rate) * spacing;
            // A mark equal to the age waits for the next step, which starts there. With age 1.1,
            // dt 0.5 and spacing 0.25, first is 0.75 and the marks are 0.75 and 1.0, so two.
            if (first < age) {
                const double markers = std::floor((age - first) / spacing) + 1;
                const StateParticle parent = *it;
                // The cap keeps the double within the range of uint64_t, since converting a larger
                // one is undefined.
                Leave(*dest, parent, static_cast<uint64_t>(std::fmin(markers, 1e18)), spacing);
            }
        } else if (makes) {
            const double travelled = it->distance;
            if (travelled >= spacing) {
                const double markers = std::floor(travelled / spacing);
                // The remainder carries over: 5 units travelled at spacing 2 leave two particles
                // and a distance of 1. The parent is copied afterwards, so the trail starts with
                // the remainder too.
                it->distance = static_cast<float>(travelled - markers * spacing);
                const StateParticle parent = *it;
                const uint64_t count = static_cast<uint64_t>(std::fmin(markers, 1e18));
                Leave(*dest, parent, count, dt / static_cast<double>(count));
            }
        }
        // A true result must mean that Meet has already moved the iterator on, because it is not
        // advanced here.
        if (!Meet(particles, it))
            ++it;
    }
}

} // namespace zo
