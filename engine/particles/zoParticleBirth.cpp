/*
 * Births by rate and births by event, both handing freshly reset particles to the destination
 * state. TimeBirth banks frame time in an accumulator and spends one interval of it per particle,
 * while EventBirth asks its receivers for a count each update. Both cap a frame's births at the
 * state's particle limit.
 */
#include "engine/particles/zoParticleBirth.h"

#include "engine/frame/zoFrameTime.h"

#include <cmath>

namespace zo {

void ParticleBirth::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"ParticleBirth"); }

void TimeBirth::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"TimeBirth", &x::NewObject<TimeBirth>);
    cls.AddProtectedProperty(u"Rate", &TimeBirth::GetRate, &TimeBirth::SetRate, u"Particles per second");
}

void TimeBirth::SetRate(float rate)
{
    rate_ = rate;
    // Avoids dividing by 0. A negative rate gives a negative interval, which Update turns away.
    if (rate != 0)
        interval_ = 1 / rate;
}

void TimeBirth::Update()
{
    ParticleState* dest = GetDestState();
    const float dt = FrameTime;
    if (!dest || !(dt > kLeastFrame) || !(rate_ > 0) || !(interval_ > 0))
        return;
    // Time into this frame at which the next birth falls due. With interval 0.1, accumulator 0.05
    // and dt 0.2, births come at 0.05 and 0.15, passed on as fractions 0.25 and 0.75, and 0.05
    // stays banked.
    float t = interval_ - accumulator_;
    accumulator_ += dt;
    // At most a state's worth of births: more would only push each other out.
    uint32_t room = dest->GetMaxParticles();
    while (accumulator_ > interval_ && room > 0) {
        StateParticle particle;
        particle.Reset();
        dest->EmitParticle(particle, t / dt);
        accumulator_ -= interval_;
        t += interval_;
        --room;
    }
    if (accumulator_ > interval_) {
        // The births left over are skipped whole, leaving the time since the last one.
        const double skipped = std::ceil(static_cast<double>(accumulator_) / interval_) - 1;
        accumulator_ = static_cast<float>(accumulator_ - skipped * interval_);
        // Rounding back to float can leave the remainder just outside its range, so it is pulled
        // back in from either end.
        if (accumulator_ > interval_)
            accumulator_ -= interval_;
        if (!(accumulator_ >= 0))
            accumulator_ = 0;
    }
}

void EventBirth::DescribeClass(x::StdClass& cls) { cls.Register(u"EventBirth", &x::NewObject<EventBirth>); }

void EventBirth::Update()
{
    // Receivers write through the reference, so with none the count stays 0.
    uint32_t count = 0;
    birth.Fire(count);
    ParticleState* dest = GetDestState();
    if (count == 0 || !dest)
        return;
    const uint32_t limit = dest->GetMaxParticles();
    for (uint32_t i = 0; i < count && i < limit; ++i) {
        StateParticle particle;
        particle.Reset();
        dest->AddParticle(particle);
    }
}

} // namespace zo
