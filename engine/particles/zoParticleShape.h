#pragma once
#include "base/xClassBuilder.h"
#include "engine/particles/zoStateParticle.h"
#include "engine/render/zoMaterial.h"

namespace zo {

// What the particles of one state look like. Prepare runs when the state is submitted,
// Render once per pass of the state's effect; the material decides the phase.
class ParticleShape : public x::ImplementType<ParticleShape> {
public:
    static void DescribeClass(x::StdClass& cls);

    virtual void Prepare(StateParticleList& particles) { (void)particles; }
    virtual void Render(StateParticleList& particles) { (void)particles; }
    virtual Material* GetMaterial() { return material.GetPtr(); }

    x::H<Material> material;
};

// Camera-facing quads through the shared particle mesh, in one lock; nothing without a
// material.
class FacingShape : public x::ImplementType<FacingShape, ParticleShape> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Render(StateParticleList& particles) override;
};

// A cross of debug lines through every particle, in its colour, while the debug panel
// is there.
class TickShape : public x::ImplementType<TickShape, ParticleShape> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Render(StateParticleList& particles) override;

    // The arms' full length at scale 1.
    float size = 1;
};

} // namespace zo
