#pragma once
#include "platform/sound/pfSound.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace pf::sound {

class RecordingSound;
class RecordingListener;

// A buffer of the recording device: what it was last told, in DirectSound's own units.
// A play lasts until the test ends it (Finish).
class RecordingBuffer : public SoundBuffer, public Sound3DBuffer {
public:
    RecordingBuffer(RecordingSound& system, uint32_t flags, const WaveFormat* format, uint32_t bytes);

    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override;

    HResult GetStatus(uint32_t* status) override;
    HResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) override;
    HResult Stop() override;
    HResult Restore() override;
    HResult SetVolume(int32_t volume) override;
    HResult GetVolume(int32_t* volume) override;
    HResult SetPan(int32_t pan) override;
    HResult SetCurrentPosition(uint32_t bytes) override;
    HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    HResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                 uint32_t flags) override;
    HResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override;
    HResult SetFormat(const WaveFormat* format) override;
    HResult Query3DBuffer(Sound3DBuffer** out) override;
    HResult Query3DListener(Sound3DListener** out) override;

    HResult SetPosition(float x, float y, float z, uint32_t apply) override;
    HResult SetVelocity(float x, float y, float z, uint32_t apply) override;
    HResult SetMinDistance(float distance, uint32_t apply) override;
    HResult SetMaxDistance(float distance, uint32_t apply) override;
    HResult GetMinDistance(float* distance) override;
    HResult GetMaxDistance(float* distance) override;

    // The pass that plays ends now, as if the sound had reached its end.
    void Finish() { playing = false; cursor = 0; }

    RecordingSound& system;
    uint32_t count = 1;
    uint32_t flags = 0;
    bool primary = false;
    WaveFormat format;
    std::vector<uint8_t> bytes;
    RecordingBuffer* duplicateOf = nullptr;
    bool playing = false;
    bool looping = false;
    int32_t plays = 0;          // Play calls that started a pass
    int32_t stops = 0;
    int32_t restores = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t cursor = 0;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float minDistance = DS3D_DEFAULTMINDISTANCE;
    float maxDistance = DS3D_DEFAULTMAXDISTANCE;
    bool pendingPosition = false;   // a deferred position not yet committed
    WaveFormat primaryFormat;

private:
    bool locked_ = false;
    RecordingListener* listener_ = nullptr;
};

// A DirectSound device that keeps what it is told. While it lives it is the backend
// that LoadLibrary hands out; the previous one comes back when it dies. Results can be
// scripted per call name ("Play", "Lock", "CreateSoundBuffer", ...): a scripted failure
// is answered in place of the call, which then does nothing.
class RecordingSound {
public:
    RecordingSound();
    ~RecordingSound();
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    static RecordingSound* Current();
    // The recording buffer behind an interface, or null for another backend's.
    static RecordingBuffer* Of(SoundBuffer* buffer);

    void Script(const std::string& call, HResult result, int times = 1);
    HResult Take(const std::string& call);   // the scripted result, else DS_OK
    void Log(const std::string& line) { log.push_back(line); }
    int32_t Count(const std::string& prefix) const;   // log lines that begin with it

    // How the library and the device come up: a missing library or entry point, or a
    // creation result.
    void SetLibraryMissing();
    void SetEntryMissing();
    HResult createResult = DS_OK;

    DSCaps caps;
    std::vector<std::string> log;
    std::vector<RecordingBuffer*> live;
    uint32_t deviceCount = 0;   // references left on the device
    bool deviceAlive = false;
    Device* device = nullptr;    // while it lives
    uint32_t cooperativeLevel = 0;

    // The listener, as last set; committed counts the commits.
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerFront[3] = {0, 0, 1};
    float listenerTop[3] = {0, 1, 0};
    float distanceFactor = 1, dopplerFactor = 1, rolloffFactor = 1;
    int32_t deferred = 0;
    int32_t commits = 0;

private:
    std::map<std::string, std::deque<HResult>> scripted_;
    Backend backend_;
};

} // namespace pf::sound
