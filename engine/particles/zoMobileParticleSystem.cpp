/*
 * Spreads particle emissions along the path an emitter covers in a frame. SetTransform records the
 * path as a previous and a current position plus a step length; Emit then adds the frame's time or
 * that step to an accumulator and calls EmitParticle once per spacing it holds. The remainder
 * carries over between frames, so the spacing stays even across them. Set the transform before
 * calling Emit, which reads the positions and the step as they were last left.
 */
#include "engine/particles/zoMobileParticleSystem.h"

#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "base/xMath.h"

#include <cmath>

namespace zo {

namespace {

// Below this a spacing, a frame's path or a countdown counts as none.
// The least spacing: a smaller one would emit without end.
constexpr float kMinEmitSpeed = 0.01f;

} // namespace

MobileParticleSystem::MobileParticleSystem()
{
    SetEmitSpeed(0);
}

void MobileParticleSystem::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MobileParticleSystem", &x::NewObject<MobileParticleSystem>);
    cls.AddPublicProperty(u"speedIndependentEmit", &MobileParticleSystem::speedIndependentEmit, u"");
    cls.AddProtectedProperty(u"emitSpeed", &MobileParticleSystem::GetEmitSpeed, &MobileParticleSystem::SetEmitSpeed,
                             u"Количествово партиклов в секунду");
    cls.AddProtectedProperty(u"minSpeed", &MobileParticleSystem::GetMinSpeed, &MobileParticleSystem::SetMinSpeed,
                             u"Минимальная скорость передвижения эмиттера единицы уровня в секунду");
    cls.AddProtectedProperty(u"minLifetime", &MobileParticleSystem::GetMinLifetime,
                             &MobileParticleSystem::SetMinLifetime, u"Минимальное время жизни системы частиц");
    cls.AddProtectedProperty(u"activeTime", &MobileParticleSystem::GetActiveTime, &MobileParticleSystem::SetActiveTime,
                             u"Время активности системы частиц");
}

void MobileParticleSystem::SetTransform(const x::Matrix4x4& world)
{
    // Row 3 of the matrix holds the translation.
    const x::Vector3_<float> p{world.m[3][0], world.m[3][1], world.m[3][2]};
    if (emitting_)
        MoveTo(p);
    else
        SetPosition(p);
}

// Jumps without leaving a path: with both positions equal, whatever Emit produces lands on p.
void MobileParticleSystem::SetPosition(const x::Vector3_<float>& p)
{
    currentPosition_ = p;
    previousPosition_ = p;
    const float least = minSpeed_ * FrameTime;
    step_ = least > 0 ? least : 0;
}

void MobileParticleSystem::MoveTo(const x::Vector3_<float>& p)
{
    previousPosition_ = currentPosition_;
    currentPosition_ = p;
    const float d = (currentPosition_ - previousPosition_).Length();
    const float least = minSpeed_ * FrameTime;
    // The step never falls below minSpeed_ times the frame time, so an emitter standing still can
    // go on emitting by distance.
    step_ = least > d ? least : d;
}

void MobileParticleSystem::SetEmitSpeed(float v)
{
    // emitSpeed_ is used as the spacing between particles and emitRate_ is its reciprocal. The
    // lower bound also keeps the division finite: 0 becomes 0.01, a rate of 100.
    emitSpeed_ = v < kMinEmitSpeed ? kMinEmitSpeed : v;
    emitRate_ = 1 / emitSpeed_;
}

void MobileParticleSystem::Emit()
{
    const float dt = FrameTime;
    if (emitting_) {
        const float spacing = emitSpeed_;
        // How far into this frame the first particle is due. With spacing 0.1, accumulator 0.04
        // and span 0.25, t starts at 0.06 and the accumulator rises to 0.29; particles come at
        // 0.06 and 0.16, and 0.09 is left over.
        float t = spacing - accumulator_;
        const float span = speedIndependentEmit ? step_ : dt;
        accumulator_ += span;
        int32_t made = 0;
        while (accumulator_ > spacing) {
            // Leaves the loop before subtracting, so the unspent amount stays in accumulator_ for
            // the next call.
            if (++made > kMaxEmitsPerFrame) {
                if (Program* program = GetProgram())
                    program->Log(u"^particle limit exceeded\n", false);
                break;
            }
            accumulator_ -= spacing;
            // Placed where the emitter was when this particle was due, then the next one.
            x::Vector3_<float> at = previousPosition_;
            // Leftovers can enter the loop in a frame with no span, where the division must be
            // avoided. Dividing by span, not by the distance moved, keeps t a fraction of the path
            // even when the minimum speed has raised the step.
            if (!(std::fabs(span) < x::kNearZero))
                at = previousPosition_ + (currentPosition_ - previousPosition_) * (t / span);
            t += spacing;
            EmitParticle(at);
        }
    }
    // The countdown runs whether or not the system emits. A value of zero from the start never
    // sets lifetimeOver_.
    if (minLifetime_ > x::kNearZero) {
        minLifetime_ -= dt;
        if (!(minLifetime_ > x::kNearZero)) {
            minLifetime_ = 0;
            lifetimeOver_ = true;
        }
    }
    // Zero means no limit. Counting down after the emission lets the frame in which the time runs
    // out still emit in full.
    if (activeTime_ > x::kNearZero) {
        activeTime_ -= dt;
        if (!(activeTime_ > x::kNearZero)) {
            activeTime_ = 0;
            emitting_ = false;
        }
    }
}

} // namespace zo
