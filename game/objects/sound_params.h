#pragma once
#include "base/xClassBuilder.h"
#include "base/xVector.h"
#include "engine/devices/zoSoundGroup.h"

#include <string>

namespace g {

// The sound of an animation state: a plain (non-positional) sound group played at the
// authored Volume, attenuated by the distance from the camera that SetPosition last saw.
class SoundParams : public x::ImplementType<SoundParams> {
public:
    // Loads Filename (a name inside the data folders) once read.
    void OnLoaded() override;
    virtual void Play();
    virtual void Stop();
    // The attenuation 1 - d x 0.0001 for the distance d from the camera's eye (at most
    // 10000); it takes effect at the next Play. Nothing without a camera or a sound.
    virtual void SetPosition(const x::Vector3_<float>& position);

    zo::SoundGroup* GetSound() const { return sound_.GetPtr(); }
    float GetAttenuation() const { return attenuation_; }

    static void DescribeClass(x::StdClass& cls);

    std::u16string Filename;
    float Volume = 1.0f;

private:
    x::H<zo::SoundGroup> sound_;
    float attenuation_ = 1.0f;
};

} // namespace g
