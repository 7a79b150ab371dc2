#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xFixedPool.h"
#include "engine/anim/zoAnim.h"
#include "engine/particles/zoStateParticle.h"

namespace zo {

class Force;

// Changes every particle of a state once a frame (scale and colour over age, forces,
// wobble), after the state's transitions and before the integration.
class ParticleOperator : public x::ImplementType<ParticleOperator> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Update(StateParticleList& particles) = 0;
    virtual void DebugRender(const x::Color4_<float>& colour) { (void)colour; }
};

// The first three scale factors from the curve at the particle's age, times the fourth,
// which stays the particle's base size.
class ScaleOperator : public x::ImplementType<ScaleOperator, ParticleOperator> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Update(StateParticleList& particles) override;

    x::H<Anim<x::Vector3_<float>>> anim;
};

// The colour from the curve at the particle's age.
class ColorOperator : public x::ImplementType<ColorOperator, ParticleOperator> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Update(StateParticleList& particles) override;

    x::H<Anim<x::Color4_<float>>> anim;
};

// Its forces in turn, each on the whole list. Forces are placed in world space: adding
// one resets its transform.
class ForceOperator : public x::ImplementType<ForceOperator, ParticleOperator> {
public:
    ForceOperator();
    ~ForceOperator() override;
    ForceOperator(const ForceOperator&) = delete;

    static void DescribeClass(x::StdClass& cls);
    void Update(StateParticleList& particles) override;
    void DebugRender(const x::Color4_<float>& colour) override;

    void OnAddForce(Force* force);

    x::list<x::H<Force>> forces;
};

} // namespace zo
