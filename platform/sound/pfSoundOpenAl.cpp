// The DirectSound-shaped device over OpenAL Soft. One ALC device and context per
// device object; every secondary buffer is one AL source, and its duplicates are
// further sources on the same AL buffer. DirectSound's coordinates are left-handed
// (z into the screen), OpenAL's right-handed: z changes sign at this edge.
#define AL_ALEXT_PROTOTYPES
#include "platform/sound/pfSound.h"
#include "platform/sound/pfSoundOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace pf::sound {

namespace {

// DirectSound's limits on a secondary buffer's size.
constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr float kSpeedOfSound = 343.3f;   // metres a second, OpenAL's default
constexpr float kPi = 3.14159265358979f;

// Hundredths of a decibel to a linear gain.
float GainOf(int32_t volume)
{
    // 2000 hundredths are 20 dB, a factor of ten in amplitude: 0 gives 1, -2000 gives 0.1, and
    // DSBVOLUME_MIN gives 0.00001, which is not quite zero.
    return std::pow(10.0f, float(volume) / 2000.0f);
}

ALenum AlFormat(const WaveFormat& format)
{
    if (format.channels == 1 && format.bitsPerSample == 8)
        return AL_FORMAT_MONO8;
    if (format.channels == 1 && format.bitsPerSample == 16)
        return AL_FORMAT_MONO16;
    if (format.channels == 2 && format.bitsPerSample == 8)
        return AL_FORMAT_STEREO8;
    if (format.channels == 2 && format.bitsPerSample == 16)
        return AL_FORMAT_STEREO16;
    return AL_NONE;
}

// The rate limits are the ones GetCaps reports, so the two must change together. The block size
// must match the layout, 2 * (16 / 8) = 4 for 16-bit stereo; this also keeps blockAlign from being
// zero where SetCurrentPosition and Unlock divide by it.
bool IsPlayableFormat(const WaveFormat& format)
{
    return format.formatTag == WAVE_FORMAT_PCM && AlFormat(format) != AL_NONE && format.samplesPerSec >= 100 &&
           format.samplesPerSec <= 200000 && format.blockAlign == format.channels * (format.bitsPerSample / 8);
}

class AlDevice;

// The sound data that a buffer and its duplicates share: the bytes as the caller wrote
// them and the AL buffer they were last uploaded to.
struct SharedData {
    explicit SharedData(uint32_t bytes) : bytes(bytes, 0) {}
    ~SharedData()
    {
        // Needs the context to be current, which the buffer's destructor sees to before it drops
        // its share. 0 means nothing was uploaded.
        if (alBuffer != 0)
            alDeleteBuffers(1, &alBuffer);
    }
    std::vector<uint8_t> bytes;
    ALuint alBuffer = 0;
};

class AlBuffer;

// The listener of the device; reached through the primary buffer, counted with it.
class AlListener : public Sound3DListener {
public:
    explicit AlListener(AlDevice& device) : device_(device) {}
    uint32_t AddRef() override;
    uint32_t Release() override;
    HResult SetPosition(float x, float y, float z, uint32_t apply) override;
    HResult SetVelocity(float x, float y, float z, uint32_t apply) override;
    HResult SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t apply) override;
    HResult SetDistanceFactor(float factor, uint32_t apply) override;
    HResult SetDopplerFactor(float factor, uint32_t apply) override;
    HResult SetRolloffFactor(float factor, uint32_t apply) override;
    HResult CommitDeferredSettings() override;

    // The living primary buffer, or null when there is none. AlPrimary sets and clears it; it is
    // not a counted reference.
    SoundBuffer* owner = nullptr;

private:
    AlDevice& device_;
};

// Owns the context and the state its buffers share: the listener's position, the roll-off and the
// set of living buffers. Each buffer holds a reference to the device, so the device outlives them
// even when the caller releases it first.
class AlDevice : public Counted<Device> {
public:
    AlDevice(ALCdevice* device, ALCcontext* context)
        : listener(*this), output_(PublishOutputDevice(device)), device_(device), context_(context)
    {
        deferrable_ = alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE;
        stereoAngles_ = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
        // The gain is min / (min + rolloff * (distance - min)), with the distance held between min
        // and max: min 1, roll-off 1 and distance 4 give 0.25. Past max the gain stops falling
        // instead of reaching zero, which is why UpdateMute exists for buffers that want silence
        // there.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alListenerf(AL_GAIN, 1.0f);
    }

    HResult GetCaps(DSCaps* caps) override
    {
        if (caps == nullptr || caps->size != 96)
            return DSERR_INVALIDPARAM;
        MakeCurrent();
        ALCint mono = 0, stereo = 0;
        alcGetIntegerv(device_, ALC_MONO_SOURCES, 1, &mono);
        alcGetIntegerv(device_, ALC_STEREO_SOURCES, 1, &stereo);
        *caps = DSCaps{};
        caps->flags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                      DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
        caps->minSecondarySampleRate = 100;
        caps->maxSecondarySampleRate = 200000;
        caps->primaryBuffers = 1;
        // Negative answers count as none, since the conversion to unsigned would make them huge.
        // 255 mono and 1 stereo sources make 256.
        const uint32_t all = uint32_t(std::max(0, mono)) + uint32_t(std::max(0, stereo));
        caps->maxHwMixingAllBuffers = caps->maxHwMixingStaticBuffers = caps->maxHwMixingStreamingBuffers = all;
        caps->freeHwMixingAllBuffers = caps->freeHwMixingStaticBuffers = caps->freeHwMixingStreamingBuffers = all;
        // Only mono sources count here, as CreateSoundBuffer refuses 3D buffers with two channels.
        caps->maxHw3DAllBuffers = caps->maxHw3DStaticBuffers = caps->maxHw3DStreamingBuffers = uint32_t(std::max(0, mono));
        caps->freeHw3DAllBuffers = caps->freeHw3DStaticBuffers = caps->freeHw3DStreamingBuffers = uint32_t(std::max(0, mono));
        return DS_OK;
    }

    HResult CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out, Unknown* outer) override;
    HResult DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out) override;

    HResult SetCooperativeLevel(WindowHandle window, uint32_t level) override
    {
        if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY && level != 3)
            return DSERR_INVALIDPARAM;
        window_ = window;
        // The accepted levels are 1 to 3, so 0 means that none has been set yet; CreateSoundBuffer
        // refuses to work until then.
        level_ = level;
        return DS_OK;
    }

    // OpenAL calls act on whichever context is current, so methods come through here before they
    // touch a source, a buffer or the listener. The Apply and Update helpers do not; they rely on
    // their callers having done it.
    void MakeCurrent()
    {
        if (alcGetCurrentContext() != context_)
            alcMakeContextCurrent(context_);
    }

    // A deferred setting holds every later change of the context until the commit.
    void Defer(uint32_t apply)
    {
        MakeCurrent();
        // Without the extension a deferred setting takes effect at once. deferring_ keeps a run of
        // deferred calls to a single alDeferUpdatesSOFT, which Commit pairs with one
        // alProcessUpdatesSOFT.
        if (apply == DS3D_DEFERRED && deferrable_ && !deferring_) {
            alDeferUpdatesSOFT();
            deferring_ = true;
        }
    }
    void Commit();
    void UpdateMutes();
    void ApplyRolloff();

    bool StereoAngles() const { return stereoAngles_; }
    ALCdevice* Alc() const { return device_; }

    // Called from the buffer's constructor and destructor. The set holds plain pointers, so a
    // buffer that went without Detach would be left dangling for UpdateMutes and ApplyRolloff.
    void Attach(AlBuffer* buffer) { buffers_.insert(buffer); }
    void Detach(AlBuffer* buffer) { buffers_.erase(buffer); }

    AlListener listener;
    // In DirectSound's coordinates, with z not negated, like AlBuffer::position, so UpdateMute can
    // subtract one from the other.
    float listenerPosition[3] = {0, 0, 0};
    // Kept for 3D buffers made later, which take it in their constructor.
    float rolloff = 1.0f;
    bool hasPrimary = false;

private:
    ~AlDevice() override
    {
        // A current context has to be let go before it is destroyed. output_ is a member and is
        // released after this body, so the context ends before this object's hold on the output
        // does.
        if (alcGetCurrentContext() == context_)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        // The output closes once the music lets go of it too.
    }

    std::shared_ptr<ALCdevice> output_;
    ALCdevice* device_;
    ALCcontext* context_;
    std::set<AlBuffer*> buffers_;
    WindowHandle window_ = nullptr;
    uint32_t level_ = 0;
    bool deferrable_ = false;
    bool stereoAngles_ = false;
    bool deferring_ = false;
};

// The positional part of a 3D buffer; counted with the buffer.
class AlBuffer3D : public Sound3DBuffer {
public:
    explicit AlBuffer3D(AlBuffer& buffer) : buffer_(buffer) {}
    uint32_t AddRef() override;
    uint32_t Release() override;
    HResult SetPosition(float x, float y, float z, uint32_t apply) override;
    HResult SetVelocity(float x, float y, float z, uint32_t apply) override;
    HResult SetMinDistance(float distance, uint32_t apply) override;
    HResult SetMaxDistance(float distance, uint32_t apply) override;
    HResult GetMinDistance(float* distance) override;
    HResult GetMaxDistance(float* distance) override;

private:
    AlBuffer& buffer_;
};

// One AL source over sound data that it may share with duplicates. The caller writes through Lock
// into plain memory, and the sound reaches OpenAL at Unlock; until the data has been uploaded once
// there is no AL buffer and Play starts nothing.
class AlBuffer : public Counted<SoundBuffer> {
public:
    AlBuffer(AlDevice& device, uint32_t flags, const WaveFormat& format, std::shared_ptr<SharedData> data, ALuint source)
        : positional(*this), device_(device), flags_(flags), format_(format), data_(std::move(data)), source_(source)
    {
        device_.AddRef();
        device_.Attach(this);
        device_.MakeCurrent();
        if (data_->alBuffer != 0)
            alSourcei(source_, AL_BUFFER, ALint(data_->alBuffer));
        if (flags_ & DSBCAPS_CTRL3D) {
            alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance);
            alSourcef(source_, AL_MAX_DISTANCE, maxDistance);
            alSourcef(source_, AL_ROLLOFF_FACTOR, device_.rolloff);
        } else {
            // A plain buffer sits relative to the listener and has no roll-off, so moving the
            // listener changes neither its side nor its loudness. ApplyPan places it.
            alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
        }
        ApplyPan();
        ApplyGain();
    }

    HResult GetStatus(uint32_t* status) override
    {
        if (status == nullptr)
            return DSERR_INVALIDPARAM;
        device_.MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        *status = 0;
        // A paused source is not AL_PLAYING, so a stopped sound reads 0 whatever looping_ holds.
        if (state == AL_PLAYING)
            *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }

    HResult Play(uint32_t, uint32_t, uint32_t flags) override
    {
        device_.MakeCurrent();
        looping_ = (flags & DSBPLAY_LOOPING) != 0;
        alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        // alSourcePlay on a playing source would start it over, so a second Play only changes the
        // looping. A paused source goes on from where it stopped.
        if (state != AL_PLAYING && data_->alBuffer != 0)
            alSourcePlay(source_);
        return DS_OK;
    }

    // DirectSound keeps the play cursor where it stopped: a paused source does too.
    HResult Stop() override
    {
        device_.MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            alSourcePause(source_);
        return DS_OK;
    }

    HResult Restore() override { return DS_OK; }

    HResult SetVolume(int32_t volume) override
    {
        if (const HResult refused = CheckVolumeSetting(flags_, volume); FAILED(refused))
            return refused;
        // Kept in DirectSound's unit, also while distance mutes the buffer, so that GetVolume and
        // a later unmute find the value last set.
        volume_ = volume;
        device_.MakeCurrent();
        ApplyGain();
        return DS_OK;
    }

    HResult GetVolume(int32_t* volume) override
    {
        if (!(flags_ & DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        if (volume == nullptr)
            return DSERR_INVALIDPARAM;
        *volume = volume_;
        return DS_OK;
    }

    HResult SetPan(int32_t pan) override
    {
        if (const HResult refused = CheckPanSetting(flags_, pan); FAILED(refused))
            return refused;
        pan_ = pan;
        device_.MakeCurrent();
        ApplyPan();
        return DS_OK;
    }

    HResult SetCurrentPosition(uint32_t bytes) override
    {
        if (bytes >= data_->bytes.size())
            return DSERR_INVALIDPARAM;
        device_.MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        // Rounded down to a whole sample frame: in 16-bit stereo, 10 becomes 8.
        const uint32_t aligned = bytes - bytes % format_.blockAlign;
        // A rewind puts a paused source back to its start. A playing one is moved by its offset
        // instead, since a rewind would stop it.
        if (aligned == 0 && state != AL_PLAYING)
            alSourceRewind(source_);
        else if (data_->alBuffer != 0)
            alSourcei(source_, AL_BYTE_OFFSET, ALint(aligned));
        return DS_OK;
    }

    HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        device_.MakeCurrent();
        ALint offset = 0;
        if (data_->alBuffer != 0)
            alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
        if (play)
            *play = uint32_t(std::max(0, offset));
        if (write)
            *write = uint32_t(std::max(0, offset));
        return DS_OK;
    }

    // Hands out pointers straight into the memory copy, split where the range passes the end. In a
    // buffer of 100 bytes, offset 80 and length 30 give 20 bytes at 80 and then 10 bytes at 0.
    HResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                 uint32_t flags) override
    {
        if (part1 == nullptr || bytes1 == nullptr)
            return DSERR_INVALIDPARAM;
        const uint32_t size = uint32_t(data_->bytes.size());
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        }
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        const uint32_t first = std::min(bytes, size - offset);
        *part1 = data_->bytes.data() + offset;
        *bytes1 = first;
        if (part2)
            *part2 = first < bytes ? data_->bytes.data() : nullptr;
        if (bytes2)
            *bytes2 = bytes - first;
        // A wrapping range needs both outputs of the second part; without them the call fails
        // before it sets locked_, the flag that lets Unlock upload.
        if (first < bytes && (part2 == nullptr || bytes2 == nullptr))
            return DSERR_INVALIDPARAM;
        locked_ = true;
        return DS_OK;
    }

    // The whole sound goes to a new AL buffer: the old one stays with the duplicates
    // that still play it.
    HResult Unlock(void*, uint32_t, void*, uint32_t) override
    {
        if (!locked_)
            return DSERR_INVALIDPARAM;
        locked_ = false;
        device_.MakeCurrent();
        // OpenAL takes whole sample frames, so left-over bytes at the end stay out: with 4-byte
        // frames, 1002 bytes upload as 1000.
        const uint32_t whole = uint32_t(data_->bytes.size()) - uint32_t(data_->bytes.size()) % format_.blockAlign;
        if (whole == 0)
            return DS_OK;
        // Clears an error left by an earlier call, so that the checks below judge only the calls
        // made here.
        alGetError();
        ALuint fresh = 0;
        alGenBuffers(1, &fresh);
        if (alGetError() != AL_NO_ERROR)
            return DSERR_OUTOFMEMORY;
        alBufferData(fresh, AlFormat(format_), data_->bytes.data(), ALsizei(whole), ALsizei(format_.samplesPerSec));
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &fresh);
            return DSERR_GENERIC;
        }
        // The new AL buffer is filled before the source is touched, so a failed upload leaves the
        // old sound in place. The source is then stopped and detached, because OpenAL refuses to
        // change the buffer of a playing or paused source and to delete a buffer that is still
        // attached.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        // Shared data belongs to the duplicates too, so this buffer moves to its own copy of the
        // bytes; the copy's alBuffer is 0 and the delete below is skipped. A sole owner keeps its
        // data and deletes the old AL buffer.
        if (data_.use_count() > 1) {
            auto renewed = std::make_shared<SharedData>(0);
            renewed->bytes = data_->bytes;
            data_ = std::move(renewed);
        }
        if (data_->alBuffer != 0)
            alDeleteBuffers(1, &data_->alBuffer);
        data_->alBuffer = fresh;
        alSourcei(source_, AL_BUFFER, ALint(fresh));
        return DS_OK;
    }

    HResult SetFormat(const WaveFormat*) override { return DSERR_INVALIDCALL; }

    HResult Query3DBuffer(Sound3DBuffer** out) override
    {
        if (out == nullptr)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!(flags_ & DSBCAPS_CTRL3D))
            return DSERR_NOINTERFACE;
        // The reference handed out is one on the buffer itself, since positional is a member of it
        // and its Release comes back to the buffer.
        AddRef();
        *out = &positional;
        return DS_OK;
    }

    HResult Query3DListener(Sound3DListener** out) override
    {
        if (out)
            *out = nullptr;
        return DSERR_NOINTERFACE;
    }

    // Beyond its maximum distance a buffer that asks for it is muted.
    void UpdateMute()
    {
        if (!(flags_ & DSBCAPS_CTRL3D) || !(flags_ & DSBCAPS_MUTE3DATMAXDISTANCE))
            return;
        const float dx = position[0] - device_.listenerPosition[0];
        const float dy = position[1] - device_.listenerPosition[1];
        const float dz = position[2] - device_.listenerPosition[2];
        // Squares are compared to spare the root: with a maximum of 10, a buffer at (6, 0, 9) from
        // the listener gives 117 > 100 and is muted. At exactly the maximum it is still heard.
        const bool muted = dx * dx + dy * dy + dz * dz > maxDistance * maxDistance;
        if (muted != mutedAtMax_) {
            mutedAtMax_ = muted;
            ApplyGain();
        }
    }

    void ApplyRolloff()
    {
        if (flags_ & DSBCAPS_CTRL3D)
            alSourcef(source_, AL_ROLLOFF_FACTOR, device_.rolloff);
    }

    AlDevice& Device() { return device_; }
    ALuint Source() const { return source_; }
    uint32_t Flags() const { return flags_; }
    const WaveFormat& Format() const { return format_; }
    const std::shared_ptr<SharedData>& Data() const { return data_; }
    int32_t Volume() const { return volume_; }
    int32_t Pan() const { return pan_; }

    AlBuffer3D positional;
    float position[3] = {0, 0, 0};
    float minDistance = DS3D_DEFAULTMINDISTANCE;
    float maxDistance = DS3D_DEFAULTMAXDISTANCE;

    // Brings a new duplicate in line with its original. The flags and the data came through the
    // constructor, but the source still holds default settings, so position and distances are sent
    // to OpenAL again. UpdateMute runs last because it reads both.
    void CopySettings(const AlBuffer& from)
    {
        volume_ = from.volume_;
        pan_ = from.pan_;
        std::copy(std::begin(from.position), std::end(from.position), position);
        minDistance = from.minDistance;
        maxDistance = from.maxDistance;
        if (flags_ & DSBCAPS_CTRL3D) {
            alSource3f(source_, AL_POSITION, position[0], position[1], -position[2]);
            alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance);
            alSourcef(source_, AL_MAX_DISTANCE, maxDistance);
        }
        ApplyPan();
        ApplyGain();
        UpdateMute();
    }

private:
    ~AlBuffer() override
    {
        // The last Release may come while another context is current. The source goes before the
        // data, as OpenAL does not delete a buffer still attached to a source. The device is
        // released last because that may destroy it, and the steps before still need it.
        device_.MakeCurrent();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        data_.reset();
        device_.Detach(this);
        device_.Release();
    }

    void ApplyGain() { alSourcef(source_, AL_GAIN, mutedAtMax_ ? 0.0f : GainOf(volume_)); }

    // A pan attenuates the far side by its hundredths of a decibel; the source is put at
    // the angle where a constant-power panner gives the same ratio of the two sides.
    void ApplyPan()
    {
        // A 3D buffer's position is its own, and a pan would overwrite it.
        if (flags_ & DSBCAPS_CTRL3D)
            return;
        const float left = pan_ > 0 ? GainOf(-pan_) : 1.0f;
        const float right = pan_ < 0 ? GainOf(pan_) : 1.0f;
        // Equal sides give pi/4 and so azimuth 0. A pan of 2000 gives left 0.1 and right 1, an
        // angle of about 1.471 and an azimuth of about 1.371, far to the right.
        const float azimuth = (std::atan2(right, left) - kPi / 4) * 2;   // -pi/2 left .. pi/2 right
        if (format_.channels == 1) {
            // A point on the unit circle around the listener. The centre is (0, 0, -1), straight
            // ahead, as OpenAL looks along negative z.
            alSource3f(source_, AL_POSITION, std::sin(azimuth), 0.0f, -std::cos(azimuth));
        } else if (device_.StereoAngles()) {
            // The stereo pair turns as a whole: its channels start 30 degrees to the left and
            // right, with positive angles to the left, and both move by the azimuth.
            const ALfloat angles[2] = {kPi / 6 - azimuth, -kPi / 6 - azimuth};
            alSourcefv(source_, AL_STEREO_ANGLES, angles);
        }
    }

    AlDevice& device_;
    uint32_t flags_;
    WaveFormat format_;
    std::shared_ptr<SharedData> data_;
    ALuint source_;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    bool looping_ = false;
    bool locked_ = false;
    bool mutedAtMax_ = false;
};

// The primary buffer: the output format and the listener.
class AlPrimary : public Counted<SoundBuffer> {
public:
    AlPrimary(AlDevice& device, uint32_t flags) : device_(device), flags_(flags)
    {
        device_.AddRef();
        device_.hasPrimary = true;
        device_.listener.owner = this;
    }

    HResult GetStatus(uint32_t* status) override
    {
        if (status == nullptr)
            return DSERR_INVALIDPARAM;
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;   // the primary buffer always mixes
        return DS_OK;
    }
    HResult Play(uint32_t, uint32_t, uint32_t) override { return DS_OK; }
    HResult Stop() override { return DS_OK; }
    HResult Restore() override { return DS_OK; }
    HResult SetVolume(int32_t) override { return DSERR_CONTROLUNAVAIL; }
    HResult GetVolume(int32_t*) override { return DSERR_CONTROLUNAVAIL; }
    HResult SetPan(int32_t) override { return DSERR_CONTROLUNAVAIL; }
    HResult SetCurrentPosition(uint32_t) override { return DSERR_INVALIDCALL; }
    HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        if (play)
            *play = 0;
        if (write)
            *write = 0;
        return DS_OK;
    }
    HResult Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override { return DSERR_INVALIDCALL; }
    HResult Unlock(void*, uint32_t, void*, uint32_t) override { return DSERR_INVALIDCALL; }

    // The primary format becomes the mixing rate of the output device.
    HResult SetFormat(const WaveFormat* format) override
    {
        // The byte rate must agree with the other fields: 44100 Hz in 16-bit stereo needs 44100 *
        // 4 = 176400.
        if (format == nullptr || !IsPlayableFormat(*format) ||
            format->avgBytesPerSec != format->samplesPerSec * format->blockAlign)
            return DSERR_BADFORMAT;
        device_.MakeCurrent();
        // alcResetDeviceSOFT comes with this extension; without it the format is accepted and the
        // output keeps its rate. Only the rate is passed on, in a list closed by 0.
        if (alcIsExtensionPresent(device_.Alc(), "ALC_SOFT_HRTF") == ALC_TRUE) {
            const ALCint attributes[] = {ALC_FREQUENCY, ALCint(format->samplesPerSec), 0};
            if (alcResetDeviceSOFT(device_.Alc(), attributes) != ALC_TRUE)
                return DSERR_GENERIC;
        }
        return DS_OK;
    }

    HResult Query3DBuffer(Sound3DBuffer** out) override
    {
        if (out)
            *out = nullptr;
        return DSERR_NOINTERFACE;
    }

    HResult Query3DListener(Sound3DListener** out) override
    {
        if (out == nullptr)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!(flags_ & DSBCAPS_CTRL3D))
            return DSERR_NOINTERFACE;
        AddRef();
        *out = &device_.listener;
        return DS_OK;
    }

private:
    ~AlPrimary() override
    {
        // The listener is part of the device and can outlive this object, so it is cut loose
        // first. Release may destroy the device and therefore comes last.
        device_.hasPrimary = false;
        device_.listener.owner = nullptr;
        device_.Release();
    }

    AlDevice& device_;
    uint32_t flags_;
};

HResult AlDevice::CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out, Unknown* outer)
{
    if (out == nullptr)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    if (desc == nullptr || desc->size != 36)
        return DSERR_INVALIDPARAM;
    if (level_ == 0)
        return DSERR_PRIOLEVELNEEDED;
    if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->bufferBytes != 0 || desc->format != nullptr || (desc->flags & DSBCAPS_CTRLPAN))
            return DSERR_INVALIDPARAM;
        if (hasPrimary)
            return DSERR_ALLOCATED;
        *out = new AlPrimary(*this, desc->flags);
        return DS_OK;
    }
    if (desc->format == nullptr || desc->bufferBytes < kMinBufferBytes || desc->bufferBytes > kMaxBufferBytes)
        return DSERR_INVALIDPARAM;
    if (!IsPlayableFormat(*desc->format))
        return DSERR_BADFORMAT;
    // OpenAL positions only mono sounds, and a pan works by moving the source, which would clash
    // with a 3D position.
    if ((desc->flags & DSBCAPS_CTRL3D) && ((desc->flags & DSBCAPS_CTRLPAN) || desc->format->channels != 1))
        return DSERR_INVALIDPARAM;
    MakeCurrent();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return DSERR_ALLOCATED;
    *out = new AlBuffer(*this, desc->flags, *desc->format, std::make_shared<SharedData>(desc->bufferBytes), source);
    return DS_OK;
}

HResult AlDevice::DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out)
{
    if (out == nullptr)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    // The cast gives null for a null pointer and for the primary buffer. A buffer of another
    // device is refused as well.
    auto* from = dynamic_cast<AlBuffer*>(original);
    if (from == nullptr || &from->Device() != this)
        return DSERR_INVALIDCALL;
    MakeCurrent();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return DSERR_ALLOCATED;
    // The copy shares the data instead of duplicating the bytes, and stays on it until an Unlock
    // on one of the sharers makes that one a copy of its own.
    auto* copy = new AlBuffer(*this, from->Flags(), from->Format(), from->Data(), source);
    copy->CopySettings(*from);
    *out = copy;
    return DS_OK;
}

void AlDevice::UpdateMutes()
{
    for (AlBuffer* buffer : buffers_)
        buffer->UpdateMute();
}

void AlDevice::ApplyRolloff()
{
    for (AlBuffer* buffer : buffers_)
        buffer->ApplyRolloff();
}

void AlDevice::Commit()
{
    MakeCurrent();
    // Deferred moves skip the mute check, so it is made up for here. It runs before the held
    // changes are let through, so that new gains and new positions are heard together.
    UpdateMutes();
    if (deferring_) {
        alProcessUpdatesSOFT();
        deferring_ = false;
    }
}

uint32_t AlListener::AddRef()
{
    return owner ? owner->AddRef() : 0;
}
uint32_t AlListener::Release()
{
    // This may destroy the primary buffer and with it the device that contains this listener, so
    // nothing of the object may be read afterwards.
    return owner ? owner->Release() : 0;
}

HResult AlListener::SetPosition(float x, float y, float z, uint32_t apply)
{
    device_.Defer(apply);
    alListener3f(AL_POSITION, x, y, -z);
    device_.listenerPosition[0] = x;
    device_.listenerPosition[1] = y;
    device_.listenerPosition[2] = z;
    if (apply == DS3D_IMMEDIATE)
        device_.UpdateMutes();
    return DS_OK;
}

HResult AlListener::SetVelocity(float x, float y, float z, uint32_t apply)
{
    device_.Defer(apply);
    alListener3f(AL_VELOCITY, x, y, -z);
    return DS_OK;
}

HResult AlListener::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t apply)
{
    device_.Defer(apply);
    const ALfloat orientation[6] = {fx, fy, -fz, tx, ty, -tz};
    alListenerfv(AL_ORIENTATION, orientation);
    return DS_OK;
}

// DirectSound's metres per unit: OpenAL takes it as the speed of sound in units.
HResult AlListener::SetDistanceFactor(float factor, uint32_t apply)
{
    // Written as a negation so that a NaN is refused along with zero and negative values.
    if (!(factor > 0.0f))
        return DSERR_INVALIDPARAM;
    device_.Defer(apply);
    // Twice the metres per unit means half the units per second: factor 2 gives 171.65.
    alSpeedOfSound(kSpeedOfSound / factor);
    return DS_OK;
}

HResult AlListener::SetDopplerFactor(float factor, uint32_t apply)
{
    if (!(factor >= 0.0f && factor <= 10.0f))
        return DSERR_INVALIDPARAM;
    device_.Defer(apply);
    alDopplerFactor(factor);
    return DS_OK;
}

// The roll-off of every positional buffer at once: 1 is the inverse-distance law.
HResult AlListener::SetRolloffFactor(float factor, uint32_t apply)
{
    if (!(factor >= 0.0f && factor <= 10.0f))
        return DSERR_INVALIDPARAM;
    device_.Defer(apply);
    // Stored first, because ApplyRolloff makes each 3D buffer read it back from the device.
    device_.rolloff = factor;
    device_.ApplyRolloff();
    return DS_OK;
}

HResult AlListener::CommitDeferredSettings()
{
    device_.Commit();
    return DS_OK;
}

uint32_t AlBuffer3D::AddRef()
{
    return buffer_.AddRef();
}
uint32_t AlBuffer3D::Release()
{
    // May delete the buffer that contains this object, so nothing of it may be read after the
    // call.
    return buffer_.Release();
}

HResult AlBuffer3D::SetPosition(float x, float y, float z, uint32_t apply)
{
    buffer_.Device().Defer(apply);
    alSource3f(buffer_.Source(), AL_POSITION, x, y, -z);
    buffer_.position[0] = x;
    buffer_.position[1] = y;
    buffer_.position[2] = z;
    if (apply == DS3D_IMMEDIATE)
        buffer_.UpdateMute();
    return DS_OK;
}

HResult AlBuffer3D::SetVelocity(float x, float y, float z, uint32_t apply)
{
    buffer_.Device().Defer(apply);
    alSource3f(buffer_.Source(), AL_VELOCITY, x, y, -z);
    return DS_OK;
}

HResult AlBuffer3D::SetMinDistance(float distance, uint32_t apply)
{
    if (!(distance > 0.0f))
        return DSERR_INVALIDPARAM;
    buffer_.Device().Defer(apply);
    alSourcef(buffer_.Source(), AL_REFERENCE_DISTANCE, distance);
    buffer_.minDistance = distance;
    return DS_OK;
}

HResult AlBuffer3D::SetMaxDistance(float distance, uint32_t apply)
{
    if (!(distance > 0.0f))
        return DSERR_INVALIDPARAM;
    buffer_.Device().Defer(apply);
    alSourcef(buffer_.Source(), AL_MAX_DISTANCE, distance);
    buffer_.maxDistance = distance;
    // A new maximum can mute or unmute a buffer that has not moved. A deferred one waits for
    // Commit.
    if (apply == DS3D_IMMEDIATE)
        buffer_.UpdateMute();
    return DS_OK;
}

// Answers the stored value, which is already the new one while a deferred change is still held.
HResult AlBuffer3D::GetMinDistance(float* distance)
{
    if (distance == nullptr)
        return DSERR_INVALIDPARAM;
    *distance = buffer_.minDistance;
    return DS_OK;
}

HResult AlBuffer3D::GetMaxDistance(float* distance)
{
    if (distance == nullptr)
        return DSERR_INVALIDPARAM;
    *distance = buffer_.maxDistance;
    return DS_OK;
}

} // namespace

HResult CreateOpenAlDevice(const Guid* device, Device** out, Unknown* outer)
{
    if (out == nullptr)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    if (device != nullptr && *device != Guid{})
        return DSERR_NODRIVER;   // only the default device is known here
    ALCdevice* alc = alcOpenDevice(nullptr);
    if (alc == nullptr)
        return DSERR_NODRIVER;
    ALCcontext* context = alcCreateContext(alc, nullptr);
    // No AlDevice exists yet to take over the opened output, so it is closed here.
    if (context == nullptr) {
        alcCloseDevice(alc);
        return DSERR_NODRIVER;
    }
    // Has to come before the constructor, which already queries extensions and sets the distance
    // model on the current context.
    alcMakeContextCurrent(context);
    *out = new AlDevice(alc, context);
    return DS_OK;
}

} // namespace pf::sound
