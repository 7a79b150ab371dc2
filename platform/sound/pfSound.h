#pragma once
#include "platform/os/pfResult.h"
#include "platform/os/pfUnknown.h"

#include <array>
#include <cstdint>
#include <string>

namespace pf::sound {

// A DirectSound-8-shaped sound device: the device, its primary buffer with the 3D
// listener, secondary buffers that hold one PCM sound each, their duplicates and their
// 3D interfaces. Objects are reference counted as COM objects are: a created object
// comes with one reference, Release answers the count that is left.

struct Guid {
    std::array<uint8_t, 16> bytes{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The format record of a WAVE file's "fmt " chunk.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t cbSize = 0;
};

// Buffer capabilities.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr uint32_t DSBCAPS_CTRL3D = 0x00000010;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

// Device capability flags.
constexpr uint32_t DSCAPS_PRIMARYMONO = 0x00000001;
constexpr uint32_t DSCAPS_PRIMARYSTEREO = 0x00000002;
constexpr uint32_t DSCAPS_PRIMARY8BIT = 0x00000004;
constexpr uint32_t DSCAPS_PRIMARY16BIT = 0x00000008;
constexpr uint32_t DSCAPS_EMULDRIVER = 0x00000020;
constexpr uint32_t DSCAPS_SECONDARYMONO = 0x00000100;
constexpr uint32_t DSCAPS_SECONDARYSTEREO = 0x00000200;
constexpr uint32_t DSCAPS_SECONDARY8BIT = 0x00000400;
constexpr uint32_t DSCAPS_SECONDARY16BIT = 0x00000800;

// Buffer status, play flags, lock flags.
constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;
constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;
constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x00000002;

// Cooperative levels.
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;

// 3D settings are applied at once or held until the listener commits them.
constexpr uint32_t DS3D_IMMEDIATE = 0;
constexpr uint32_t DS3D_DEFERRED = 1;

// Volume and pan in hundredths of a decibel.
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;

// What every buffer answers to a volume or pan it is asked to take: the control must
// have been asked for at creation, and the value must lie in its range.
constexpr HResult CheckVolumeSetting(uint32_t flags, int32_t volume)
{
    if (!(flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    return volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX ? DSERR_INVALIDPARAM : DS_OK;
}
constexpr HResult CheckPanSetting(uint32_t flags, int32_t pan)
{
    if (!(flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    return pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT ? DSERR_INVALIDPARAM : DS_OK;
}

constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;

// The device capabilities record (96 bytes in the system's layout).
struct DSCaps {
    uint32_t size = 96;
    uint32_t flags = 0;
    uint32_t minSecondarySampleRate = 0;
    uint32_t maxSecondarySampleRate = 0;
    uint32_t primaryBuffers = 0;
    uint32_t maxHwMixingAllBuffers = 0;
    uint32_t maxHwMixingStaticBuffers = 0;
    uint32_t maxHwMixingStreamingBuffers = 0;
    uint32_t freeHwMixingAllBuffers = 0;
    uint32_t freeHwMixingStaticBuffers = 0;
    uint32_t freeHwMixingStreamingBuffers = 0;
    uint32_t maxHw3DAllBuffers = 0;
    uint32_t maxHw3DStaticBuffers = 0;
    uint32_t maxHw3DStreamingBuffers = 0;
    uint32_t freeHw3DAllBuffers = 0;
    uint32_t freeHw3DStaticBuffers = 0;
    uint32_t freeHw3DStreamingBuffers = 0;
    uint32_t totalHwMemBytes = 0;
    uint32_t freeHwMemBytes = 0;
    uint32_t maxContigFreeHwMemBytes = 0;
    uint32_t unlockTransferRateHwBuffers = 0;
    uint32_t playCpuOverheadSwBuffers = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
};

// What a buffer is created from (36 bytes in the system's layout).
struct BufferDesc {
    uint32_t size = 36;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    const WaveFormat* format = nullptr;
    Guid algorithm;
};

using Unknown = pf::IUnknown;

class Sound3DListener : public Unknown {
public:
    virtual HResult SetPosition(float x, float y, float z, uint32_t apply) = 0;
    virtual HResult SetVelocity(float x, float y, float z, uint32_t apply) = 0;
    virtual HResult SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                   float topZ, uint32_t apply) = 0;
    virtual HResult SetDistanceFactor(float factor, uint32_t apply) = 0;
    virtual HResult SetDopplerFactor(float factor, uint32_t apply) = 0;
    virtual HResult SetRolloffFactor(float factor, uint32_t apply) = 0;
    virtual HResult CommitDeferredSettings() = 0;
};

class Sound3DBuffer : public Unknown {
public:
    virtual HResult SetPosition(float x, float y, float z, uint32_t apply) = 0;
    virtual HResult SetVelocity(float x, float y, float z, uint32_t apply) = 0;
    virtual HResult SetMinDistance(float distance, uint32_t apply) = 0;
    virtual HResult SetMaxDistance(float distance, uint32_t apply) = 0;
    virtual HResult GetMinDistance(float* distance) = 0;
    virtual HResult GetMaxDistance(float* distance) = 0;
};

class SoundBuffer : public Unknown {
public:
    virtual HResult GetStatus(uint32_t* status) = 0;
    virtual HResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual HResult Stop() = 0;
    virtual HResult Restore() = 0;
    virtual HResult SetVolume(int32_t volume) = 0;
    virtual HResult GetVolume(int32_t* volume) = 0;
    virtual HResult SetPan(int32_t pan) = 0;
    virtual HResult SetCurrentPosition(uint32_t bytes) = 0;
    virtual HResult GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    // A locked range may wrap past the end of the buffer into a second part.
    virtual HResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                         uint32_t* bytes2, uint32_t flags) = 0;
    virtual HResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
    // Primary buffer only.
    virtual HResult SetFormat(const WaveFormat* format) = 0;
    // The interfaces a buffer answers beside its own: a 3D buffer's positional settings,
    // the primary buffer's listener.
    virtual HResult Query3DBuffer(Sound3DBuffer** out) = 0;
    virtual HResult Query3DListener(Sound3DListener** out) = 0;
};

// The window handle the cooperative level is set with; the stand-in only keeps it.
using WindowHandle = void*;

class Device : public Unknown {
public:
    virtual HResult GetCaps(DSCaps* caps) = 0;
    virtual HResult CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out, Unknown* outer) = 0;
    virtual HResult DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out) = 0;
    virtual HResult SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
};

// The entry point the library offers, shaped as DirectSoundCreate8.
using CreateFunc = HResult (*)(const Guid* device, Device** out, Unknown* outer);

struct Backend;

// The loaded sound library; empty until LoadLibrary fills it.
struct Library {
    const Backend* backend = nullptr;
};

// LoadLibraryW / GetProcAddress / FreeLibrary for the sound library: false and the
// error code (errno-style) when it is missing. The backend behind it is OpenAL Soft
// unless a test put another one in place.
bool LoadLibrary(const char16_t* name, Library& library, int32_t& error);
CreateFunc GetProcAddress(const Library& library, const char* name);
void FreeLibrary(Library& library);

// The backend that LoadLibrary hands out. Null puts OpenAL Soft back; a backend with a
// null create function stands for a missing library (error ENOENT), one with a create
// function under another name for a missing entry point.
struct Backend {
    CreateFunc create = nullptr;
    const char* entryName = "DirectSoundCreate8";
};
void SetBackend(const Backend* backend);

// OpenAL Soft behind the entry point: DSERR_NODRIVER without an output device.
HResult CreateOpenAlDevice(const Guid* device, Device** out, Unknown* outer);

} // namespace pf::sound
