#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/devices/zoCOMInterface.h"
#include "platform/sound/pfSound.h"
#include "script/console/zoConsoleDevices.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zo {

class SoundBuffer;

// The one DirectSound device of the client: the master volume and mute switch every
// buffer applies, the registry of live buffers, the buffers handed over to play to their
// end, and the voice limit: at most five buffers are audible, chosen by priority once a
// frame. Without a device interface the client runs silent.
class Sound : public COMInterface<pf::sound::Device>, public ConsoleVolume {
public:
    static constexpr int32_t kVoiceLimit = 5;
    static constexpr float kImportantPriority = 1000.0f;
    static constexpr float kLoopingShare = 0.5f;

    // Null for the default device. Throws x::WinException when the library or its entry
    // point is missing; a device that fails to come up only leaves no interface.
    explicit Sound(const pf::sound::Guid* device);
    ~Sound() override;

    void SetCooperativeLevel();
    void SetMasterVolume(float volume);
    void SetMute(bool mute) override;
    void SetVolume(float volume) override { SetMasterVolume(volume); }   // snd:volume
    void ApplyVolumes();
    void Update();
    bool RequestVoice(SoundBuffer* buffer);
    void Register(SoundBuffer* buffer);
    void Unregister(SoundBuffer* buffer);
    void KeepUntilFinished(SoundBuffer* buffer);

    float GetMasterVolume() const { return masterVolume_; }
    bool IsMuted() const { return mute_; }
    const pf::sound::DSCaps& GetCaps() const { return caps_; }
    const std::vector<std::pair<SoundBuffer*, float>>& GetActiveVoices() const { return voices_; }
    size_t GetKeepAliveCount() const { return keepAlive_.size(); }
    size_t GetRegisteredCount() const { return registry_.size(); }

    // The priority a buffer asks a voice with: 1000 when important, else its
    // audibility, half of that when it loops.
    static float GetPriority(SoundBuffer* buffer);

private:
    void Rebalance();
    void UpdateListener();
    void LogCaps();

    float masterVolume_ = 1.0f;
    bool mute_ = false;
    std::vector<x::H<SoundBuffer>> keepAlive_;
    x::Vector3_<float> lastListenerPosition_;
    pf::sound::CreateFunc create_ = nullptr;
    pf::sound::Library library_;
    // By creation serial, so that every walk over the buffers runs in one order.
    std::map<uint64_t, SoundBuffer*> registry_;
    std::vector<std::pair<SoundBuffer*, float>> voices_;
    int32_t voiceLimit_ = kVoiceLimit;
    pf::sound::DSCaps caps_;
};

// The process-wide sound device: null while the client has none.
extern x::H<Sound> g_Sound;

// The source file name failed sound calls report.
constexpr const char* kSoundSource = "dxSound";

} // namespace zo
