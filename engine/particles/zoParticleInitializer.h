#pragma once
#include "base/xClassBuilder.h"
#include "base/xColor.h"
#include "base/xMatrix.h"
#include "base/xVariation.h"
#include "engine/particles/zoStateParticle.h"

namespace zo {

// Sets up a particle as it enters a state: colour, orientation, speed, position, scale.
// Follows the emitter's world matrix; draws its gizmo in the state's debug colour.
class ParticleInitializer : public x::ImplementType<ParticleInitializer> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Initialize(StateParticle& particle) = 0;
    virtual void SetTransform(const x::Matrix4x4& world) { (void)world; }
    virtual void DebugRender(const x::Color4_<float>& colour) { (void)colour; }
};

// Each channel drawn on its own between MinColor and MaxColor (either may be the larger),
// then held within 0..1.
class ColorInitializer : public x::ImplementType<ColorInitializer, ParticleInitializer> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Initialize(StateParticle& particle) override;

    x::Color4_<float> minColor{1, 1, 1, 1};
    x::Color4_<float> maxColor{1, 1, 1, 1};
};

// Angles and spins strayed from by a fraction of each component: a component of 0 stays 0.
class OrientationInitializer : public x::ImplementType<OrientationInitializer, ParticleInitializer> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Initialize(StateParticle& particle) override;

    x::Vector3_<float> orientation;
    float orientVariation = 0;
    x::Vector3_<float> angularSpeed;
    float angSpeedVariation = 0;
};

// All four scale factors from one draw of ScaleFactor; a draw too small to see gives the
// base value instead.
class ScaleInitializer : public x::ImplementType<ScaleInitializer, ParticleInitializer> {
public:
    static constexpr float kLeastScale = 0.0001f;

    static void DescribeClass(x::StdClass& cls);

    void Initialize(StateParticle& particle) override;

    x::PartialVariation<float> scaleFactor{1, 0};
};

// u = r / 32767 of the next number of the shared generator.
float DrawUnit();

} // namespace zo
