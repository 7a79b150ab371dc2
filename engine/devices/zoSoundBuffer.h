#pragma once
#include "engine/devices/zoCOMInterface.h"
#include "engine/frame/zoResource.h"
#include "platform/sound/pfSound.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// One loaded sound: a WAVE file in a DirectSound secondary buffer, played once or as a
// loop with random pauses between passes, with the volume law that maps 0..1 onto
// hundredths of a decibel, a pan, an enabled state driven by the device's voice limit,
// duplicates that share the sound data, and recovery after a lost buffer. Giving it a
// name loads the file of that name.
class SoundBuffer : public COMInterface<pf::sound::SoundBuffer>, public Resource {
public:
    explicit SoundBuffer(pf::sound::SoundBuffer* existing = nullptr);
    ~SoundBuffer() override;

    // Finished: handed over to play to its end, and no longer playing.
    bool Poll() override { return keepUntilFinished_ && !IsPlaying(); }
    bool IsFinished() { return Poll(); }

    virtual void CreateBuffer(const pf::sound::WaveFormat& format, uint32_t bytes);
    virtual bool IsPlaying();
    virtual bool IsLooping() { return looping_; }
    virtual bool Play(int32_t pan, float volume, bool loop);
    virtual bool Play(bool loop);
    virtual void Stop();
    virtual void SetPlayPosition(uint32_t bytes);
    virtual void KeepUntilFinished();
    virtual void SetRepeatDelay(float minimum, float maximum);
    virtual void GetRepeatDelay(float& minimum, float& maximum);
    virtual void DebugDraw() {}
    // A new buffer on the same sound data; nobody owns it until a handle takes it.
    virtual SoundBuffer* Duplicate();
    virtual SoundBuffer* Pick() { return this; }
    virtual float GetAudibility();
    virtual void SetImportant(bool important);
    virtual bool IsImportant() { return important_; }
    virtual void UpdateLoop();
    virtual void SetEnabled(bool enabled, bool unused = false);
    virtual bool IsEnabled() { return enabled_; }
    virtual void AddDuplicate(SoundBuffer* duplicate);
    virtual void ReleaseBuffer();
    virtual void CheckFormat(const pf::sound::WaveFormat& format, const std::u16string& name);

    // False without a buffer that takes a volume; the volume is then not kept.
    bool SetVolume(float volume);
    float GetVolume() const { return volume_; }
    void LoadWave(const std::u16string& name);

    // The resource's side: the name loads the file; a device reset drops the buffer
    // and loads it again.
    void Load(const char16_t* name) override;
    bool IsDeviceResource() override { return true; }
    void ReleaseDeviceObjects() override { ReleaseBuffer(); }

    SoundBuffer* GetSource() const { return source_; }
    const std::vector<SoundBuffer*>& GetDuplicates() const { return duplicates_; }
    uint32_t GetFlags() const { return flagsInUse_; }
    float GetCurrentPause() const { return currentPause_; }

    // (v^0.2 - 1) x 10000, toward zero: 1 gives 0, 0.5 gives -1294, 0 gives -10000.
    static int32_t VolumeToDirectSound(float volume);

protected:
    // After DSERR_BUFFERLOST: a duplicate falls silent for good, a named buffer loads
    // its file again, an unnamed one asks DirectSound to restore it. Once.
    void RestoreLost();
    // One pass from the cursor; a lost buffer is restored and played once more.
    void PlayPass();
    void DrawPause();
    // A buffer of this one's class around a duplicated interface.
    virtual SoundBuffer* MakeDuplicate(pf::sound::SoundBuffer* buffer);
    void ConnectLoop();
    void DisconnectLoop();
    // The volume with the device's master volume and mute applied.
    float EffectiveVolume(float volume) const;
    pf::sound::SoundBuffer* Buffer() const { return GetInterface(); }
    void AttachBuffer(pf::sound::SoundBuffer* buffer) { Adopt(buffer); }

    uint32_t creationFlags_ = pf::sound::DSBCAPS_CTRLPAN | pf::sound::DSBCAPS_CTRLVOLUME;
    pf::sound::Guid algorithm_;
    uint32_t flagsInUse_ = 0;
    SoundBuffer* source_ = nullptr;
    std::vector<SoundBuffer*> duplicates_;
    bool keepUntilFinished_ = false;
    float repeatMin_ = 0, repeatMax_ = 0;
    float elapsedPause_ = 0, currentPause_ = 0;
    bool looping_ = false;
    float volume_ = 1.0f;
    bool important_ = false;
    bool enabled_ = true;
    bool loopConnected_ = false;
    bool isDuplicate_ = false;
    bool silentForGood_ = false;   // a duplicate whose buffer was lost
};

} // namespace zo
