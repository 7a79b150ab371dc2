#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "base/xStream.h"
#include "base/xVector.h"
#include "engine/devices/zoSoundGroup.h"
#include "engine/particles/zoSurfaceEffects.h"
#include "platform/sound/pfSound.h"

#include <cstdint>

namespace zo {

class SurfacePropsManager;

// One recorded event that can happen again.
class ReplayAction : public x::ImplementType<ReplayAction> {
public:
    virtual void Execute() = 0;
    virtual void Write(x::Stream& stream) = 0;
    virtual void Read(x::Stream& stream) = 0;

    static void DescribeClass(x::StdClass& cls);
};

// A positional sound played again where it was heard: one of the group's variants, at
// the recorded place and distances, from its start at its own volume.
class Sound3DReplayAction : public x::ImplementType<Sound3DReplayAction, ReplayAction> {
public:
    void Execute() override;
    void Write(x::Stream& stream) override;
    // The name loads the sound (one loaded under it is shared); an empty name, one
    // outside the data folders or a sound that does not load leaves the action silent.
    void Read(x::Stream& stream) override;

    SoundGroup3D* GetSound() const { return sound_.GetPtr(); }
    void SetSound(SoundGroup3D* sound) { sound_ = sound; }

    static void DescribeClass(x::StdClass& cls);

    x::Vector3_<float> position;
    float minDistance = pf::sound::DS3D_DEFAULTMINDISTANCE;
    float maxDistance = pf::sound::DS3D_DEFAULTMAXDISTANCE;

private:
    x::H<SoundGroup3D> sound_;
};

// A contact between two kinds of surface played again through the surface effects,
// which ask the action where it happened.
class SoundEffectReplayAction : public x::ImplementType<SoundEffectReplayAction, ReplayAction>,
                                public SoundEffectInitiator {
public:
    // The effects of the pair, the smaller id first.
    void Execute() override;
    void Write(x::Stream& stream) override;
    void Read(x::Stream& stream) override;
    // The recorded place, value and flag; always to be played.
    void GetSoundParams(x::Vector3_<float>& at, int32_t& v, bool& f, bool& play) override;

    // The effects come from that manager, or from the process's one when none is given.
    void SetSurfaceProps(SurfacePropsManager* manager) { surfaces_ = manager; }

    static void DescribeClass(x::StdClass& cls);

    int32_t surface1 = 0;
    int32_t surface2 = 0;
    x::Vector3_<float> position;
    int32_t value = 0;
    bool flag = false;

private:
    SurfacePropsManager* surfaces_ = nullptr;
};

} // namespace zo
