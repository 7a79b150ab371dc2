/*
 * Simulates and draws a list of particles that share one set of motion, size, colour and fade
 * settings. Update ages the living particles and drops the dead, then calls Emit; EmitParticle
 * builds each new particle from the settings. Fades are evaluated from slopes worked out whenever
 * an alpha or time setter runs, and colours from a range kept by SetColors. OnLoaded builds the
 * material from the file names, and a copied system gets a material of its own so that its texture
 * animation runs separately.
 */
#include "engine/particles/zoSmokeParticleSystem.h"

#include "base/xPath.h"
#include "base/xRand.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/render/zoEffectTextureParam.h"

namespace zo {

namespace {

// Shared threshold below which a fade time, a frame time or a position spread counts as zero.
constexpr float kEpsilon = 0.0001f;

// The raw draw as a float; callers divide by kRandMax to get a fraction.
float Random() { return float(x::Rand::Shared().Next()); }

// The slope of a fade over a fraction of the life; a fade of no length has none.
float Slope(float to, float from, float time) { return time < kEpsilon ? 0.0f : (to - from) / time; }

// A texture of its own for a cloned material: the same picture, with copies of the
// source's frame animations and the same one playing.
x::H<Texture> CopyTexture(Texture* source)
{
    // The new texture wraps the same interface as the source, so the picture is not duplicated;
    // only the animations are cloned. Null entries are kept, so both lists have the same length
    // and order.
    x::H<Texture> copy(new Texture(source->GetInterface()));
    FAnimControl<Texture>& from = source->GetAnimControl();
    FAnimControl<Texture>& to = copy->GetAnimControl();
    for (const x::H<FBaseAnim<Texture>>& anim : from.GetAnims())
        to.GetAnims().push_back(anim ? anim->Clone() : anim);
    to.SetActive(from.GetActive());
    return copy;
}

} // namespace

SmokeParticleSystem::SmokeParticleSystem(const SmokeParticleSystem& other)
    : x::ImplementType<SmokeParticleSystem, MobileParticleSystem>(other),
      direction(other.direction), acceleration(other.acceleration), randomizeAngle(other.randomizeAngle),
      angleSpeed(other.angleSpeed), lifeTime(other.lifeTime), initRadius(other.initRadius),
      radiusSpeed(other.radiusSpeed), maxParticlesPerSecond(other.maxParticlesPerSecond),
      positionVariation(other.positionVariation), particles(other.particles), effectFilename(other.effectFilename),
      textureFilename(other.textureFilename), colorMin_(other.colorMin_), colorMax_(other.colorMax_),
      colorRange_(other.colorRange_), initAlpha_(other.initAlpha_), fadeInAlpha_(other.fadeInAlpha_),
      fadeOutAlpha_(other.fadeOutAlpha_), fadeInSlope_(other.fadeInSlope_), fadeOutSlope_(other.fadeOutSlope_),
      fadeInTime_(other.fadeInTime_), fadeOutTime_(other.fadeOutTime_)
{
    Material* source = other.material_.GetPtr();
    if (!source)
        return;
    x::H<Material> own(new Material);
    // The effect is shared with the source material; only the material object and its textures are
    // separate.
    own->SetEffect(x::H<Effect>(source->GetEffect()));
    for (int32_t i = 0; i < source->GetParamCount(); ++i) {
        x::H<EffectParam> param = source->GetParam(i);
        auto* textureParam = dynamic_cast<EffectTextureParam*>(param.GetPtr());
        if (!textureParam)
            continue;
        // Uses the same slot that OnLoaded fills. The copy is held by a temporary handle, so the
        // material has to take its own reference before the statement ends.
        if (auto* texture = dynamic_cast<Texture*>(textureParam->GetTexture()))
            own->SetTexture(u"tex0", CopyTexture(texture).GetPtr());
    }
    material_ = own;
}

void SmokeParticleSystem::DescribeClass(x::StdClass& cls)
{
    using S = SmokeParticleSystem;
    cls.Register(u"SmokeParticleSystem", &x::NewObject<S>);
    // The protected properties go through setters, which keep the colour range and the fade slopes
    // in step. The public ones below are written straight to the fields because nothing is derived
    // from them.
    cls.AddProtectedProperty(u"colorMin", &S::GetColorMin, &S::SetColorMin, u"Цвет минимум");
    cls.AddProtectedProperty(u"colorMax", &S::GetColorMax, &S::SetColorMax, u"Цвет максимум");
    cls.AddProtectedProperty(u"initAlpha", &S::GetInitAlpha, &S::SetInitAlpha, u"Начальная альфа");
    cls.AddProtectedProperty(u"fadeInAlpha", &S::GetFadeInAlpha, &S::SetFadeInAlpha, u"Максимум альфы\t");
    cls.AddProtectedProperty(u"fadeInTime", &S::GetFadeInTime, &S::SetFadeInTime, u"Конечная альфа");
    cls.AddProtectedProperty(u"fadeOutAlpha", &S::GetFadeOutAlpha, &S::SetFadeOutAlpha, u"Время набора максимума");
    cls.AddProtectedProperty(u"fadeOutTime", &S::GetFadeOutTime, &S::SetFadeOutTime,
                             u"Время спада до конечной альфы");
    cls.AddPublicProperty(u"direction", &S::direction,
                          u"Скорость движения потока партиклов (x, вверх, z) единицах уровня в секунду");
    cls.AddPublicProperty(u"acceleration", &S::acceleration, u"");
    cls.AddPublicProperty(u"randomizeAngle", &S::randomizeAngle,
                          u"Случайный начальный угол поворота партиклов (boolean)");
    cls.AddPublicProperty(u"angleSpeed", &S::angleSpeed, u"Скорость поворта партикла (радиан в секунду)");
    cls.AddPublicProperty(u"lifeTime", &S::lifeTime, u"Время жизни партикла (секунды)");
    cls.AddPublicProperty(u"initRadius", &S::initRadius, u"Начальный размер одного партикла в единицах уровня");
    cls.AddPublicProperty(u"radiusSpeed", &S::radiusSpeed,
                          u"Скорость изменения радиуса партикла в единицах уровня в секунду");
    cls.AddPublicProperty(u"maxParticlesPerSecond", &S::maxParticlesPerSecond,
                          u"Максимальное количество партиклов в секунду");
    cls.AddPublicProperty(u"positionVariation", &S::positionVariation,
                          u"Радиус эмитера в единицах уровня в секунду");
    cls.AddPublicProperty(u"effectFilename", &S::effectFilename, u"");
    cls.AddPublicProperty(u"textureFilename", &S::textureFilename, u"");
    cls.AddMethod(new x::StdClassMethod<void, const std::u16string&>(u"LoadPreset", u"Просто тест методов 1",
                                                                      u"preset", &S::LoadPreset));
    cls.AddMethod(new x::StdClassMethod<int32_t, void>(u"Randomize", u"Просто тест методов 2", u"", &S::Randomize));
    cls.AddMethod(new x::StdClassMethod<ParticleSystem*, const std::u16string&>(u"GetChild", u"Просто тест методов 3",
                                                                                 u"name", &S::GetChild));
    cls.AddMethod(new x::StdClassMethod<void, ParticleSystem*>(u"AddChild", u"Просто тест методов 4", u"obj",
                                                                &S::AddChild));
}

void SmokeParticleSystem::SetColors(const x::Color4_<float>& min, const x::Color4_<float>& max)
{
    colorMin_ = min;
    colorMax_ = max;
    // Differences are signed, so a channel whose max lies below its min still interpolates
    // correctly from min towards max.
    colorRange_ = {max.r - min.r, max.g - min.g, max.b - min.b, max.a - min.a};
}

void SmokeParticleSystem::UpdateSlopes()
{
    // Times are fractions of the life, not seconds. Alpha going from 0 to 0.8 over 0.2 gives a
    // slope of 4, and from 0.8 to 0 over 0.8 a slope of -1.
    fadeInSlope_ = Slope(fadeInAlpha_, initAlpha_, fadeInTime_);
    fadeOutSlope_ = Slope(fadeOutAlpha_, fadeInAlpha_, fadeOutTime_);
}

int32_t SmokeParticleSystem::Randomize() { return x::Rand::Shared().Next(); }

void SmokeParticleSystem::OnLoaded()
{
    // Without a usable effect file no material is created here, and the texture is not looked at
    // either, as it would have nothing to go into.
    if (effectFilename.empty() || !x::file::CheckDataName(effectFilename))
        return;
    x::H<Effect> effect;
    LoadEffect(effect, effectFilename, false, true);
    material_ = new Material(effect);
    if (textureFilename.empty() || !x::file::CheckDataName(textureFilename))
        return;
    x::H<Texture> texture;
    LoadTexture(texture, textureFilename, false, true);
    if (texture)
        material_->SetTexture(u"tex0", texture.GetPtr());
}

bool SmokeParticleSystem::UpdateParticle(Particle& p)
{
    const float dt = FrameTime;
    p.age += dt;
    // The negated test also ends particles whose lifetime is zero or NaN, so the division below
    // has a positive divisor.
    if (!(p.age < p.lifeTime))
        return true;
    const float t = p.age / p.lifeTime;
    // Growth follows the fraction of life, so radiusSpeed is the total change over a full life: an
    // initRadius of 1 and a radiusSpeed of 2 give 2 at half life.
    p.radius = t * radiusSpeed + initRadius;
    p.angle += dt * angleSpeed;
    // Velocity is advanced first, so the position step already uses this frame's acceleration.
    p.velocity += dt * acceleration;
    p.position += dt * p.velocity;
    // Both branches meet at fadeInAlpha when t reaches fadeInTime_. With slopes 4 and -1, a peak
    // of 0.8 and a fade-in of 0.2, t = 0.1 gives 0.4 and t = 0.6 also gives 0.4. A fade-in time of
    // 0 starts at the peak.
    if (t < fadeInTime_)
        p.color.a = t * fadeInSlope_ + initAlpha_;
    else
        p.color.a = (t - fadeInTime_) * fadeOutSlope_ + fadeInAlpha_;
    return false;
}

void SmokeParticleSystem::Update()
{
    for (auto it = particles.begin(); it != particles.end();) {
        if (UpdateParticle(*it))
            it = particles.erase(it);
        else
            ++it;
    }
    // Emitting comes after the ageing loop, so new particles are not aged in the frame that adds
    // them.
    Emit();
}

void SmokeParticleSystem::EmitParticle(const x::Vector3_<float>& position)
{
    Particle p;
    p.position = position;
    // Each axis gets its own draw, mapped from 0..kRandMax to -v..v, so particles start within a
    // cube around the position and not a sphere.
    if (positionVariation > kEpsilon) {
        const float v = positionVariation;
        p.position.x += Random() * 2 * v / x::kRandMax - v;
        p.position.y += Random() * 2 * v / x::kRandMax - v;
        p.position.z += Random() * 2 * v / x::kRandMax - v;
    }
    if (randomizeAngle)
        p.angle = Random() * 2 * x::kPi / x::kRandMax;
    p.lifeTime = lifeTime;
    p.age = 0;
    const float dt = FrameTime;
    float rate = emitRate_;
    // Here the rate per second is estimated from the frame: step_ 0.5 and emitRate_ 4 at dt 0.02
    // give 100. A tiny dt is left out of the division.
    if (speedIndependentEmit)
        rate = dt > kEpsilon ? step_ * emitRate_ / dt : step_ * emitRate_;
    // Too high a rate shortens lives instead of dropping particles, which bounds how many are
    // alive at once. At a rate of 100 and a maximum of 50 the lifetime is halved. A maximum of 1
    // or less turns this off.
    if (rate > maxParticlesPerSecond && maxParticlesPerSecond > 1)
        p.lifeTime *= maxParticlesPerSecond / rate;
    p.radius = initRadius;
    // One draw serves all three channels, so the colour lies on the straight line between
    // colorMin_ and colorMax_; separate draws would give hues outside that blend.
    const float u = Random() / x::kRandMax;
    p.color.r = colorMin_.r + u * colorRange_.r;
    p.color.g = colorMin_.g + u * colorRange_.g;
    p.color.b = colorMin_.b + u * colorRange_.b;
    p.color.a = initAlpha_;
    // The direction is not normalised: its length is the starting speed.
    p.velocity = direction;
    particles.push_back(p);
}

void SmokeParticleSystem::GetParticleBounds(x::Box_<float>& out)
{
    if (particles.empty()) {
        out = {};
        return;
    }
    // Starting from the first particle's box keeps a default box from being merged into the
    // result.
    out = particles.front().GetBox();
    for (const Particle& p : particles)
        out.Extend(p.GetBox());
}

void SmokeParticleSystem::DrawParticles()
{
    if (particleMesh)
        particleMesh->DrawParticles(particles, randomizeAngle);
}

void SmokeParticleSystem::DrawImmediate()
{
    // Runs the material's passes around the draw, whereas Render applies the material once and
    // draws once.
    if (particleMesh)
        RunMaterialPasses(material_.GetPtr(), [this] { DrawParticles(); });
}

void SmokeParticleSystem::Render()
{
    if (!particleMesh)
        return;
    // A missing material does not stop the draw; the quads then use whatever state is already set.
    if (material_)
        material_->Apply();
    DrawParticles();
}

} // namespace zo
