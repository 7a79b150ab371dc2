/*
 * Random starting values for a particle's colour, spin and scale. Each initializer writes its own
 * fields of the particle and leaves the rest alone, so several can be run on the same one. All
 * draws come from one shared generator through DrawUnit, so adding, dropping or reordering a draw
 * changes the values that every later draw receives.
 */
#include "engine/particles/zoParticleInitializer.h"

#include "base/xRand.h"

namespace zo {

namespace {

float Clamp01(float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; }

float Stray(float value, float variation) { return value + variation * value * (1 - 2 * DrawUnit()); }

} // namespace

float DrawUnit() { return static_cast<float>(x::Rand::Shared().Next()) / static_cast<float>(x::Rand::kMax); }

void ParticleInitializer::DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"ParticleInitializer"); }

void ColorInitializer::DescribeClass(x::StdClass& cls)
{
    using C = ColorInitializer;
    cls.Register(u"ColorInitializer", &x::NewObject<C>);
    cls.AddPublicProperty(u"MinColor", &C::minColor, u"");
    cls.AddPublicProperty(u"MaxColor", &C::maxColor, u"");
}

void ColorInitializer::Initialize(StateParticle& particle)
{
    // The draws are separate statements to fix their order, and are taken even when both colours
    // are equal.
    const float u1 = DrawUnit();
    const float u2 = DrawUnit();
    const float u3 = DrawUnit();
    const float u4 = DrawUnit();
    // Clamping follows the blend, so limits beyond 1 saturate: from 0.2 to 1.4, a draw of 0.5
    // gives 0.8 and a draw of 1 gives 1.
    particle.color.r = Clamp01(minColor.r + u1 * (maxColor.r - minColor.r));
    particle.color.g = Clamp01(minColor.g + u2 * (maxColor.g - minColor.g));
    particle.color.b = Clamp01(minColor.b + u3 * (maxColor.b - minColor.b));
    particle.color.a = Clamp01(minColor.a + u4 * (maxColor.a - minColor.a));
}

void OrientationInitializer::DescribeClass(x::StdClass& cls)
{
    using O = OrientationInitializer;
    cls.Register(u"OrientationInitializer", &x::NewObject<O>);
    cls.AddPublicProperty(u"Orientation", &O::orientation, u"");
    cls.AddPublicProperty(u"OrientVariation", &O::orientVariation, u"Variation of orientation (%)");
    cls.AddPublicProperty(u"AngularSpeed", &O::angularSpeed, u"");
    cls.AddPublicProperty(u"AngSpeedVariation", &O::angSpeedVariation, u"Variation of speed (%)");
}

void OrientationInitializer::Initialize(StateParticle& particle)
{
    // Each component has its own draw, so a varied orientation changes direction as well as size.
    const float ox = Stray(orientation.x, orientVariation);
    const float oy = Stray(orientation.y, orientVariation);
    const float oz = Stray(orientation.z, orientVariation);
    particle.orientation = {ox, oy, oz};
    const float sx = Stray(angularSpeed.x, angSpeedVariation);
    const float sy = Stray(angularSpeed.y, angSpeedVariation);
    const float sz = Stray(angularSpeed.z, angSpeedVariation);
    particle.angularSpeed = {sx, sy, sz};
}

void ScaleInitializer::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ScaleInitializer", &x::NewObject<ScaleInitializer>);
    cls.AddChildObject(u"ScaleFactor", &ScaleInitializer::scaleFactor, u"");
}

void ScaleInitializer::Initialize(StateParticle& particle)
{
    const float v = scaleFactor.GetValue();
    const float p = scaleFactor.GetVariation();
    float s = v + v * p * (1 - 2 * DrawUnit());
    // A variation above 1 can push the scale to 0 or below: base 1, variation 1.5 and a draw of
    // 0.9 give -0.2, so 1 is used. The negated test also catches NaN.
    if (!(s > kLeastScale))
        s = v;
    for (float& factor : particle.scale)
        factor = s;
}

} // namespace zo
