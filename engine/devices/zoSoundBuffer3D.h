#pragma once
#include "base/xVector.h"
#include "engine/devices/zoSoundBuffer.h"

#include <cstdint>

namespace zo {

// A positional sound: mono files only, with a position, a minimum and a maximum
// distance and a velocity that DirectSound applies at the frame's commit. Its voice
// priority is its distance factor; disabled while looping it goes on muted.
class SoundBuffer3D : public SoundBuffer {
public:
    explicit SoundBuffer3D(pf::sound::SoundBuffer* existing = nullptr);
    ~SoundBuffer3D() override;

    void CreateBuffer(const pf::sound::WaveFormat& format, uint32_t bytes) override;
    void DebugDraw() override;
    float GetAudibility() override;
    void SetEnabled(bool enabled, bool unused = false) override;
    void ReleaseBuffer() override;
    void CheckFormat(const pf::sound::WaveFormat& format, const std::u16string& name) override;
    virtual void Reload();

    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance();   // read from DirectSound
    float GetMaxDistance();

    const x::Vector3_<float>& GetPosition() const { return position_; }
    float GetStoredMinDistance() const { return minDistance_; }
    float GetStoredMaxDistance() const { return maxDistance_; }
    pf::sound::Sound3DBuffer* GetPositional() const { return positional_; }

protected:
    SoundBuffer* MakeDuplicate(pf::sound::SoundBuffer* buffer) override;

private:
    void TakePositional();
    void ReleasePositional();

    pf::sound::Sound3DBuffer* positional_ = nullptr;
    float minDistance_ = pf::sound::DS3D_DEFAULTMINDISTANCE;
    float maxDistance_ = pf::sound::DS3D_DEFAULTMAXDISTANCE;
    x::Vector3_<float> position_;
};

} // namespace zo
