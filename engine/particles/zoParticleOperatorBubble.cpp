/*
 * Sways particles sideways by moving their positions directly, leaving their velocities alone. A
 * small table holds random axes, each with its own amplitude and period, and Update picks one
 * record for each particle. The table is drawn by SetAxisCount, and a change to the amplitude or
 * period redraws that column alone.
 */
#include "engine/particles/zoParticleOperatorBubble.h"

#include "base/xRand.h"
#include "engine/frame/zoFrameTime.h"

#include <cmath>

namespace zo {

namespace {

// One draw and up to kRedraws more; it can still answer 0, which callers must allow for.
float DrawNonZero(const x::PartialVariation<float>& variation)
{
    float v = variation.GetRandomValue();
    for (int i = 0; v == 0 && i < BubleMotionOperator::kRedraws; ++i)
        v = variation.GetRandomValue();
    return v;
}

// Half of kMax gives 0, and the ends give 200 and -200. Only the ratio between components matters,
// as the axis is normalized afterwards.
float AxisComponent()
{
    return 200.0f - 400.0f * static_cast<float>(x::Rand::Shared().Next()) / static_cast<float>(x::Rand::kMax);
}

} // namespace

BubleMotionOperator::BubleMotionOperator()
{
    Listen();
    SetAxisCount(3);
}

// The variations are rebuilt from their numbers, and the copy then connects its own handlers. The
// table is copied as it stands, so both operators sway alike until one is redrawn.
BubleMotionOperator::BubleMotionOperator(const BubleMotionOperator& other)
    : x::ImplementType<BubleMotionOperator, ParticleOperator>(other),
      amplitude(other.amplitude.GetValue(), other.amplitude.GetVariation()),
      period(other.period.GetValue(), other.period.GetVariation()), axisCount_(other.axisCount_), axes_(other.axes_)
{
    Listen();
}

BubleMotionOperator::~BubleMotionOperator()
{
    amplitude.changed.Disconnect(this, &BubleMotionOperator::OnAmplitudeChanged);
    period.changed.Disconnect(this, &BubleMotionOperator::OnPeriodChanged);
}

void BubleMotionOperator::Listen()
{
    amplitude.changed.Connect(this, &BubleMotionOperator::OnAmplitudeChanged);
    period.changed.Connect(this, &BubleMotionOperator::OnPeriodChanged);
}

void BubleMotionOperator::DescribeClass(x::StdClass& cls)
{
    using B = BubleMotionOperator;
    cls.Register(u"BubleMotionOperator", &x::NewObject<B>);
    cls.AddChildObject(u"Amplitude", &B::amplitude, u"");
    cls.AddChildObject(u"Period", &B::period, u"");
    cls.AddProtectedProperty(u"AxisCount", &B::GetAxisCount, &B::SetAxisCount, u"");
}

void BubleMotionOperator::SetAxisCount(uint32_t count)
{
    axisCount_ = count > kMaxAxes ? kMaxAxes : count;
    axes_.clear();
    axes_.reserve(axisCount_);
    for (uint32_t i = 0; i < axisCount_; ++i) {
        AxisRecord record;
        // Drawn in the order y, x, z; another order would give different axes from the same random
        // sequence.
        const float y = AxisComponent();
        const float x = AxisComponent();
        const float z = AxisComponent();
        record.axis = {x, y, z};
        record.axis.Normalize();
        record.amplitude = amplitude.GetRandomValue();
        record.period = DrawNonZero(period);
        axes_.push_back(record);
    }
}

void BubleMotionOperator::OnAmplitudeChanged()
{
    for (AxisRecord& record : axes_)
        record.amplitude = DrawNonZero(amplitude);
}

void BubleMotionOperator::OnPeriodChanged()
{
    for (AxisRecord& record : axes_)
        record.period = DrawNonZero(period);
}

void BubleMotionOperator::Update(StateParticleList& particles)
{
    // Also keeps the remainder below from dividing by zero.
    if (axes_.empty())
        return;
    const float dt = FrameTime;
    const uint32_t n = static_cast<uint32_t>(axes_.size());
    for (StateParticle& particle : particles) {
        // The percentage is cut to a whole number: 47.6 with 3 axes gives 47 % 3 = 2. A particle
        // keeps its axis as long as its percentage and the table's size stay the same.
        const AxisRecord& record = axes_[static_cast<uint32_t>(particle.randomPercent) % n];
        if (record.period == 0)
            continue;
        x::Vector3_<float> w = x::Cross(record.axis, particle.velocity);
        w.Normalize();
        // The amplitude acts as a speed: with amplitude 1, period 1 and a step of 0.02, the
        // particle moves 0.02 at age 0 and -0.02 at age pi. A full swing takes 2 pi times the
        // period.
        particle.position += w * (record.amplitude * std::cos(particle.age / record.period) * dt);
    }
}

} // namespace zo
