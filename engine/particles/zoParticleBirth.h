#pragma once
#include "base/xEvent.h"
#include "engine/particles/zoParticleTransition.h"

#include <cstdint>

namespace zo {

// A source of new particles of a super particle system, feeding its destination state
// once a frame with particles of default values.
class ParticleBirth : public x::ImplementType<ParticleBirth, ParticleTransition> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Update() = 0;
};

// Rate particles a second, the first one interval after the start, each placed at its
// own instant of the frame.
class TimeBirth : public x::ImplementType<TimeBirth, ParticleBirth> {
public:
    // Frames this short carry no births; the accumulator waits for a real one.
    static constexpr float kLeastFrame = 0.0001f;

    static void DescribeClass(x::StdClass& cls);

    void Update() override;

    float GetRate() const { return rate_; }
    // A rate of 0 keeps the interval; any rate of 0 or less emits nothing.
    void SetRate(float rate);
    float GetInterval() const { return interval_; }
    float GetAccumulator() const { return accumulator_; }

private:
    float rate_ = 1;
    float interval_ = 1;
    float accumulator_ = 0;
};

// As many particles a frame as the receivers of its event ask for.
class EventBirth : public x::ImplementType<EventBirth, ParticleBirth> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Update() override;

    x::Event<uint32_t&> birth;
};

} // namespace zo
