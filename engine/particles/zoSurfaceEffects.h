#pragma once
#include "base/xClassBuilder.h"
#include "base/xVector.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/particles/zoMobileParticleSystem.h"

#include <cstdint>
#include <string>

namespace zo {

// Whoever detects a contact tells the effect where and how it happens through one of
// these.
class EffectInitiator {
public:
    virtual ~EffectInitiator() = default;
};

class SoundEffectInitiator : public EffectInitiator {
public:
    // `play` is true on entry; answering false plays nothing.
    virtual void GetSoundParams(x::Vector3_<float>& position, int32_t& value, bool& flag, bool& play) = 0;
};

class ParticleEffectInitiator : public EffectInitiator {
public:
    virtual void GetParticleParams(x::Vector3_<float>& position, x::Vector3_<float>& direction) = 0;
};

// One thing that happens where two kinds of surface touch.
class PropsEffect : public x::ImplementType<PropsEffect> {
public:
    static void DescribeClass(x::StdClass& cls);
    virtual void Play(EffectInitiator* initiator) { (void)initiator; }
};

// A positional sound, one of its numbered variants at random, at the contact point.
class SoundEffect : public x::ImplementType<SoundEffect, PropsEffect> {
public:
    static constexpr float kMinDistance = 1.8f;
    static constexpr float kMaxDistance = 30.0f;

    static void DescribeClass(x::StdClass& cls);
    void Play(EffectInitiator* initiator) override;

    const std::u16string& GetFilename() const { return filename_; }
    void SetFilename(const std::u16string& name);
    SoundGroup3D* GetSounds() const { return sounds_.GetPtr(); }

private:
    std::u16string filename_;
    x::H<SoundGroup3D> sounds_;
};

// A clone of a loaded mobile system started at the contact point and handed to the
// particle manager.
class ParticleEffect : public x::ImplementType<ParticleEffect, PropsEffect> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Play(EffectInitiator* initiator) override;

    const std::u16string& GetFilename() const { return filename_; }
    void SetFilename(const std::u16string& name);
    MobileParticleSystem* GetTemplate() const { return template_.GetPtr(); }

private:
    std::u16string filename_;
    x::H<MobileParticleSystem> template_;
};

} // namespace zo
