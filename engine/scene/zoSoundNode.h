#pragma once
#include "base/xInterval.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoSoundBuffer3D.h"
#include "engine/scene/zoNode.h"

#include <string>

namespace zo {

// A node that plays a looping positional sound at its own place: position and velocity
// follow the node every frame it is updated; the fading distances, volume and random
// repeat delay are its reflected properties. Silent until "SoundFilename" is set; the
// next update then starts the loop with the current parameters.
class SoundNode : public x::ImplementType<SoundNode, Node> {
public:
    SoundNode() = default;
    ~SoundNode() override;

    static void DescribeClass(x::StdClass& cls);

    void UpdateTransform() override;

    void SetSoundFilename(const std::u16string& name);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetVolume(float volume);
    void SetRepeatDelay(float minimum, float maximum);
    void SetRepeatDelayInterval(const x::Interval_<float>& delay) { SetRepeatDelay(delay.min, delay.max); }

    std::u16string GetSoundFilename() const { return soundFilename_; }
    float GetMinDistance() const { return minDistance_; }
    float GetMaxDistance() const { return maxDistance_; }
    float GetVolume() const { return volume_; }
    x::Interval_<float> GetRepeatDelay() const { return repeatDelay_; }
    SoundBuffer3D* GetSound() const { return sound_.GetPtr(); }
    bool IsStarted() const { return started_; }
    const x::Vector3_<float>& GetLastPosition() const { return lastPosition_; }
    // The velocity handed to the sound at the last update.
    const x::Vector3_<float>& GetLastVelocity() const { return lastVelocity_; }

private:
    x::H<SoundBuffer3D> sound_;
    x::Vector3_<float> lastPosition_{0, 0, 0};
    std::u16string soundFilename_;
    bool started_ = false;
    float minDistance_ = 5.0f;
    float maxDistance_ = 50.0f;
    float volume_ = 1.0f;
    x::Interval_<float> repeatDelay_{0, 0};
    x::Vector3_<float> lastVelocity_{0, 0, 0};
};

} // namespace zo
