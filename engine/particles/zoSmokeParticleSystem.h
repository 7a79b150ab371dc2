#pragma once
#include "base/xColor.h"
#include "engine/particles/zoMobileParticleSystem.h"
#include "engine/particles/zoParticleMesh.h"

#include <string>

namespace zo {

// Smoke, steam and dust: particles that leave the emitter at one velocity, accelerate,
// grow, turn and fade in and out over their life, drawn as camera-facing quads with the
// system's own material. Described in object XML.
class SmokeParticleSystem : public x::ImplementType<SmokeParticleSystem, MobileParticleSystem> {
public:
    SmokeParticleSystem() = default;
    // Every field and live particle; the material and its texture animation are the
    // copy's own.
    SmokeParticleSystem(const SmokeParticleSystem& other);

    static void DescribeClass(x::StdClass& cls);

    bool IsFinished() override { return lifetimeOver_ && particles.empty(); }
    void OnLoaded() override;
    x::H<ParticleSystem> Clone() override { return x::H<ParticleSystem>(new SmokeParticleSystem(*this)); }
    void Update() override;
    void DrawImmediate() override;
    void GetParticleBounds(x::Box_<float>& out) override;
    void EmitParticle(const x::Vector3_<float>& position) override;
    void Render() override;

    // True when the particle has died.
    bool UpdateParticle(Particle& particle);
    void SetColors(const x::Color4_<float>& min, const x::Color4_<float>& max);

    const x::Color4_<float>& GetColorMin() const { return colorMin_; }
    void SetColorMin(const x::Color4_<float>& c) { SetColors(c, colorMax_); }
    const x::Color4_<float>& GetColorMax() const { return colorMax_; }
    void SetColorMax(const x::Color4_<float>& c) { SetColors(colorMin_, c); }
    float GetInitAlpha() const { return initAlpha_; }
    void SetInitAlpha(float v) { initAlpha_ = v; UpdateSlopes(); }
    float GetFadeInAlpha() const { return fadeInAlpha_; }
    void SetFadeInAlpha(float v) { fadeInAlpha_ = v; UpdateSlopes(); }
    float GetFadeInTime() const { return fadeInTime_; }
    void SetFadeInTime(float v) { fadeInTime_ = v; UpdateSlopes(); }
    float GetFadeOutAlpha() const { return fadeOutAlpha_; }
    void SetFadeOutAlpha(float v) { fadeOutAlpha_ = v; UpdateSlopes(); }
    float GetFadeOutTime() const { return fadeOutTime_; }
    void SetFadeOutTime(float v) { fadeOutTime_ = v; UpdateSlopes(); }
    float GetFadeInSlope() const { return fadeInSlope_; }
    float GetFadeOutSlope() const { return fadeOutSlope_; }

    // The reflection's method calls, exercised: no presets, no children.
    void LoadPreset(const std::u16string& preset) { (void)preset; }
    int32_t Randomize();
    ParticleSystem* GetChild(const std::u16string& name) { (void)name; return nullptr; }
    void AddChild(ParticleSystem* system) { (void)system; }

    x::Vector3_<float> direction;
    x::Vector3_<float> acceleration;
    bool randomizeAngle = false;
    float angleSpeed = 0;
    float lifeTime = 0;
    float initRadius = 0;
    float radiusSpeed = 0;
    float maxParticlesPerSecond = 0;
    float positionVariation = 0;
    ParticleList particles;
    std::u16string effectFilename;
    std::u16string textureFilename;

private:
    void UpdateSlopes();
    void DrawParticles();

    x::Color4_<float> colorMin_{1, 1, 1, 1};
    x::Color4_<float> colorMax_{1, 1, 1, 1};
    x::Color4_<float> colorRange_{0, 0, 0, 0};
    float initAlpha_ = 0;
    float fadeInAlpha_ = 0;
    float fadeOutAlpha_ = 0;
    float fadeInSlope_ = 0;
    float fadeOutSlope_ = 0;
    float fadeInTime_ = 0;
    float fadeOutTime_ = 0;
};

} // namespace zo
