#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoSoundBuffer.h"

#include <cstdint>

namespace zo {

// The primary buffer: it sets the output format and carries the 3D listener. As a
// buffer it is registered like every other, but it never plays, stops or loses itself.
class SoundPrimary : public SoundBuffer {
public:
    explicit SoundPrimary(uint32_t flags);
    ~SoundPrimary() override;

    void CreateBuffer(const pf::sound::WaveFormat& format, uint32_t bytes) override;
    void ReleaseBuffer() override;
    bool IsPlaying() override { return false; }
    bool IsLooping() override { return false; }
    bool Play(int32_t, float, bool) override { return false; }
    bool Play(bool) override { return false; }
    void Stop() override {}
    void SetEnabled(bool, bool = false) override {}
    float GetAudibility() override { return 0.0f; }
    void ReleaseDeviceObjects() override {}
    void RestoreDeviceObjects() override {}

    void SetFormat(uint16_t channels, uint16_t bits, uint32_t rate);
    void SetListenerPosition(const x::Vector3_<float>& position);
    const x::Vector3_<float>& GetListenerPosition() const { return listenerPosition_; }
    pf::sound::Sound3DListener* GetListener() const { return listener_; }

private:
    pf::sound::Sound3DListener* listener_ = nullptr;
    x::Vector3_<float> listenerPosition_;
};

// The process-wide primary buffer; it dies before the device.
extern x::H<SoundPrimary> g_SoundPrimary;

} // namespace zo
