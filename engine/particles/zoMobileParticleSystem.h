#pragma once
#include "engine/particles/zoParticleSystem.h"
#include "engine/render/zoMaterial.h"

namespace zo {

// A system whose emitter follows the world matrix it is given and emits at a fixed
// spacing, in time or in distance along the emitter's path, placing each particle where
// the emitter was at that moment of the frame. It keeps no particles of its own.
class MobileParticleSystem : public x::ImplementType<MobileParticleSystem, ParticleSystem> {
public:
    // More emissions than this in one frame wait for the next.
    static constexpr int32_t kMaxEmitsPerFrame = 100;

    MobileParticleSystem();
    MobileParticleSystem(const MobileParticleSystem&) = default;

    static void DescribeClass(x::StdClass& cls);

    x::Vector3_<float> GetPosition() override { return currentPosition_; }
    Material* GetMaterial() override { return material_.GetPtr(); }
    x::H<ParticleSystem> Clone() override { return x::H<ParticleSystem>(new MobileParticleSystem(*this)); }
    void SetEmitting(bool emitting) override { emitting_ = emitting; }
    void SetTransform(const x::Matrix4x4& world) override;

    void SetPosition(const x::Vector3_<float>& p);
    void MoveTo(const x::Vector3_<float>& p);
    void SetEmitSpeed(float v);
    virtual void Emit();
    virtual void EmitParticle(const x::Vector3_<float>& position) { (void)position; }

    float GetEmitSpeed() const { return emitSpeed_; }
    float GetEmitRate() const { return emitRate_; }
    float GetMinSpeed() const { return minSpeed_; }
    void SetMinSpeed(float v) { minSpeed_ = v; }
    float GetMinLifetime() const { return minLifetime_; }
    void SetMinLifetime(float v) { minLifetime_ = v; }
    float GetActiveTime() const { return activeTime_; }
    void SetActiveTime(float v) { activeTime_ = v; }
    bool IsEmitting() const { return emitting_; }
    bool IsLifetimeOver() const { return lifetimeOver_; }
    float GetAccumulator() const { return accumulator_; }
    float GetStep() const { return step_; }
    const x::Vector3_<float>& GetPreviousPosition() const { return previousPosition_; }
    void SetMaterial(Material* material) { material_ = material; }

    bool speedIndependentEmit = false;

protected:
    bool lifetimeOver_ = false;
    bool emitting_ = false;
    x::H<Material> material_;
    float emitSpeed_ = 0;
    float emitRate_ = 0;
    float accumulator_ = 0;
    x::Vector3_<float> currentPosition_;
    x::Vector3_<float> previousPosition_;
    float step_ = 0;
    float minSpeed_ = 0;
    float minLifetime_ = 0;
    float activeTime_ = 0;
};

} // namespace zo
