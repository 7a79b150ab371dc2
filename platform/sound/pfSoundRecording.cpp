/*
 * Acts as a DirectSound backend that makes no sound: it logs calls, answers them with scripted
 * results and stores the values it was given. RecordingSound installs CreateRecording as the entry
 * point; the device made there creates buffers, and a primary buffer hands out the listener.
 * Scriptable calls ask Take for their result first, and a failure returns before any state
 * changes. Devices, buffers and listeners refer back to the RecordingSound, which therefore has to
 * outlive them. Buffers hold a reference on the device, so it can outlast its creator's own
 * release.
 */
#include "platform/sound/pfSoundRecording.h"

#include <algorithm>
#include <cstdio>

namespace pf::sound {

namespace {

// CreateRecording gets no recording among its arguments and finds it here. The one constructed
// last takes the place.
RecordingSound* g_current = nullptr;

// The values travel as doubles, so %g serves integers and floats alike. It keeps six significant
// digits: 1234567 is logged as 1.23457e+06. Text beyond 127 characters is cut off.
std::string Line(const char* format, double a = 0, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

} // namespace

// Has no count or settings of its own. What it is told goes into the RecordingSound, where it can
// still be read after the primary buffer is gone.
class RecordingListener : public Sound3DListener {
public:
    explicit RecordingListener(RecordingBuffer& primary) : primary_(primary) {}
    ~RecordingListener() override = default;
    uint32_t AddRef() override { return primary_.AddRef(); }
    // The last release deletes the primary, which deletes this listener during the call, so
    // nothing here may touch a member afterwards.
    uint32_t Release() override { return primary_.Release(); }

    HResult SetPosition(float x, float y, float z, uint32_t apply) override
    {
        return Set("Listener.SetPosition", primary_.system.listenerPosition, x, y, z, apply);
    }
    HResult SetVelocity(float x, float y, float z, uint32_t apply) override
    {
        return Set("Listener.SetVelocity", primary_.system.listenerVelocity, x, y, z, apply);
    }
    HResult SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t apply) override
    {
        // Set stores and logs a single vector, the front. The top follows only on success, so a
        // scripted failure leaves both as they were.
        const HResult hr = Set("Listener.SetOrientation", primary_.system.listenerFront, fx, fy, fz, apply);
        if (SUCCEEDED(hr)) {
            float* top = primary_.system.listenerTop;
            top[0] = tx;
            top[1] = ty;
            top[2] = tz;
        }
        return hr;
    }
    HResult SetDistanceFactor(float factor, uint32_t apply) override
    {
        return SetOne("Listener.SetDistanceFactor", primary_.system.distanceFactor, factor, apply);
    }
    HResult SetDopplerFactor(float factor, uint32_t apply) override
    {
        return SetOne("Listener.SetDopplerFactor", primary_.system.dopplerFactor, factor, apply);
    }
    HResult SetRolloffFactor(float factor, uint32_t apply) override
    {
        return SetOne("Listener.SetRolloffFactor", primary_.system.rolloffFactor, factor, apply);
    }
    // Deferred values were written when they were set, so a commit moves none of them; it only
    // clears the buffers' pending marks. A scripted failure leaves the marks standing, and the
    // deferred total keeps running across commits.
    HResult CommitDeferredSettings() override
    {
        RecordingSound& s = primary_.system;
        const HResult hr = s.Take("CommitDeferredSettings");
        s.Log("CommitDeferredSettings");
        if (FAILED(hr))
            return hr;
        ++s.commits;
        for (RecordingBuffer* b : s.live)
            b->pendingPosition = false;
        return DS_OK;
    }

private:
    // The name is both the script key and the start of the log line, as in "Listener.SetPosition 1
    // 2.5 0 deferred". The log comes before the failure check, so failed calls are recorded too.
    HResult Set(const char* name, float* target, float x, float y, float z, uint32_t apply)
    {
        RecordingSound& s = primary_.system;
        const HResult hr = s.Take(name);
        s.Log(std::string(name) + Line(" %g %g %g", x, y, z) + (apply == DS3D_DEFERRED ? " deferred" : ""));
        if (FAILED(hr))
            return hr;
        target[0] = x;
        target[1] = y;
        target[2] = z;
        if (apply == DS3D_DEFERRED)
            ++s.deferred;
        return DS_OK;
    }
    HResult SetOne(const char* name, float& target, float value, uint32_t apply)
    {
        RecordingSound& s = primary_.system;
        const HResult hr = s.Take(name);
        s.Log(std::string(name) + Line(" %g", value) + (apply == DS3D_DEFERRED ? " deferred" : ""));
        if (FAILED(hr))
            return hr;
        target = value;
        if (apply == DS3D_DEFERRED)
            ++s.deferred;
        return DS_OK;
    }

    RecordingBuffer& primary_;
};

namespace {

// The reference count is kept in the RecordingSound, so it can still be read once the device has
// deleted itself. The private destructor leaves Release as the way to end it.
class RecordingDevice : public Device {
public:
    explicit RecordingDevice(RecordingSound& system) : system_(system)
    {
        system_.deviceCount = 1;
        system_.deviceAlive = true;
        system_.device = this;
    }

    uint32_t AddRef() override { return ++system_.deviceCount; }
    uint32_t Release() override
    {
        const uint32_t left = --system_.deviceCount;
        if (left == 0) {
            // The recording's pointer is cleared before the delete, so that a buffer created or
            // released later does not reach a dead device.
            system_.deviceAlive = false;
            system_.device = nullptr;
            system_.Log("Device.Released");
            delete this;
        }
        return left;
    }

    HResult GetCaps(DSCaps* caps) override
    {
        const HResult hr = system_.Take("GetCaps");
        system_.Log("GetCaps");
        if (FAILED(hr))
            return hr;
        // The caller has to fill in the size before asking, as DirectSound requires of its
        // structures.
        if (caps == nullptr || caps->size != 96)
            return DSERR_INVALIDPARAM;
        *caps = system_.caps;
        return DS_OK;
    }

    // The out pointer is nulled before anything can fail, so a refused call leaves null behind and
    // not an old buffer.
    HResult CreateSoundBuffer(const BufferDesc* desc, SoundBuffer** out, Unknown*) override
    {
        *out = nullptr;
        const HResult hr = system_.Take("CreateSoundBuffer");
        // The description is tested for null here because the line is logged ahead of the
        // parameter checks.
        system_.Log(Line("CreateSoundBuffer flags=%g bytes=%g", desc ? desc->flags : 0, desc ? desc->bufferBytes : 0));
        if (FAILED(hr))
            return hr;
        if (desc == nullptr || desc->size != 36)
            return DSERR_INVALIDPARAM;
        // A primary buffer may come without format and size; a secondary one needs both.
        if (!(desc->flags & DSBCAPS_PRIMARYBUFFER) && (desc->format == nullptr || desc->bufferBytes == 0))
            return DSERR_INVALIDPARAM;
        // Only a mono source can be placed in 3D, so a format with 2 channels is refused together
        // with DSBCAPS_CTRL3D.
        if ((desc->flags & DSBCAPS_CTRL3D) && desc->format && desc->format->channels != 1)
            return DSERR_INVALIDPARAM;
        *out = new RecordingBuffer(system_, desc->flags, desc->format, desc->bufferBytes);
        return DS_OK;
    }

    HResult DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out) override
    {
        *out = nullptr;
        const HResult hr = system_.Take("DuplicateSoundBuffer");
        system_.Log("DuplicateSoundBuffer");
        if (FAILED(hr))
            return hr;
        RecordingBuffer* from = RecordingSound::Of(original);
        if (from == nullptr || from->primary)
            return DSERR_INVALIDCALL;
        // Size 0 avoids filling a vector that is replaced at once. The duplicate gets its own copy
        // of the bytes, so later writes to the original do not show in it. Volume and pan are
        // assigned directly, which uses up no scripted result and adds no log line; position and
        // distances start at their defaults.
        auto* copy = new RecordingBuffer(system_, from->flags, &from->format, 0);
        copy->bytes = from->bytes;
        copy->duplicateOf = from;
        copy->volume = from->volume;
        copy->pan = from->pan;
        *out = copy;
        return DS_OK;
    }

    HResult SetCooperativeLevel(WindowHandle, uint32_t level) override
    {
        const HResult hr = system_.Take("SetCooperativeLevel");
        system_.Log(Line("SetCooperativeLevel %g", level));
        if (SUCCEEDED(hr))
            system_.cooperativeLevel = level;
        return hr;
    }

private:
    ~RecordingDevice() override = default;
    RecordingSound& system_;
};

// The attempt is logged even when refused. createResult is no queue: it answers each creation
// until it is changed.
HResult CreateRecording(const Guid*, Device** out, Unknown*)
{
    *out = nullptr;
    RecordingSound* s = g_current;
    if (s == nullptr)
        return DSERR_NODRIVER;
    s->Log("DirectSoundCreate8");
    if (FAILED(s->createResult))
        return s->createResult;
    *out = new RecordingDevice(*s);
    return DS_OK;
}

} // namespace

// The entry in live does not own the buffer; Release takes it out again. Without a format the
// member keeps its default.
RecordingBuffer::RecordingBuffer(RecordingSound& system_, uint32_t flags_, const WaveFormat* format_, uint32_t bytes_)
    : system(system_), flags(flags_), primary((flags_ & DSBCAPS_PRIMARYBUFFER) != 0), bytes(bytes_, 0)
{
    if (format_)
        format = *format_;
    system.live.push_back(this);
    if (system.device)
        system.device->AddRef();   // a buffer keeps its device
}

uint32_t RecordingBuffer::Release()
{
    const uint32_t left = --count;
    if (left == 0) {
        // Duplicates may outlive their original, and their back pointers would dangle.
        for (RecordingBuffer* b : system.live)
            if (b->duplicateOf == this)
                b->duplicateOf = nullptr;
        system.live.erase(std::find(system.live.begin(), system.live.end(), this));
        system.Log("Buffer.Released");
        // Copied to a local because members are gone after the delete. The device goes last: if
        // its creator has already let go, this buffer's reference is the final one, and the log
        // reads "Buffer.Released", then "Device.Released".
        Device* device = system.device;
        delete listener_;
        delete this;
        if (device)
            device->Release();
    }
    return left;
}

// Not logged, so polling does not swell the log. Stop and Finish leave looping set, hence the
// looping bit is reported only during play.
HResult RecordingBuffer::GetStatus(uint32_t* status)
{
    const HResult hr = system.Take("GetStatus");
    if (FAILED(hr))
        return hr;
    *status = playing ? (DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

HResult RecordingBuffer::Play(uint32_t, uint32_t, uint32_t playFlags)
{
    const HResult hr = system.Take("Play");
    system.Log(Line("Play %g", playFlags));
    if (FAILED(hr))
        return hr;
    // Playing a buffer that already plays only updates the looping flag: Play, Play, Stop, Play
    // counts 2 passes.
    if (!playing)
        ++plays;
    playing = true;
    looping = (playFlags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HResult RecordingBuffer::Stop()
{
    const HResult hr = system.Take("Stop");
    system.Log("Stop");
    if (FAILED(hr))
        return hr;
    // The cursor stays where it is, whereas Finish sets it back to 0.
    playing = false;
    ++stops;
    return DS_OK;
}

HResult RecordingBuffer::Restore()
{
    const HResult hr = system.Take("Restore");
    system.Log("Restore");
    if (FAILED(hr))
        return hr;
    ++restores;
    return DS_OK;
}

HResult RecordingBuffer::SetVolume(int32_t value)
{
    const HResult hr = system.Take("SetVolume");
    system.Log(Line("SetVolume %g", value));
    if (FAILED(hr))
        return hr;
    // A refused value is already in the log although the old volume stays, so Count gives
    // attempts, not changes.
    if (const HResult refused = CheckVolumeSetting(flags, value); FAILED(refused))
        return refused;
    volume = value;
    return DS_OK;
}

// Passes by Take and Log: it cannot be scripted to fail and leaves no trace.
HResult RecordingBuffer::GetVolume(int32_t* value)
{
    *value = volume;
    return DS_OK;
}

HResult RecordingBuffer::SetPan(int32_t value)
{
    const HResult hr = system.Take("SetPan");
    system.Log(Line("SetPan %g", value));
    if (FAILED(hr))
        return hr;
    if (const HResult refused = CheckPanSetting(flags, value); FAILED(refused))
        return refused;
    pan = value;
    return DS_OK;
}

HResult RecordingBuffer::SetCurrentPosition(uint32_t value)
{
    const HResult hr = system.Take("SetCurrentPosition");
    system.Log(Line("SetCurrentPosition %g", value));
    if (FAILED(hr))
        return hr;
    cursor = value;
    return DS_OK;
}

// Both cursors report the last position set, as playing does not advance it. Either pointer may be
// null.
HResult RecordingBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write)
{
    if (play)
        *play = cursor;
    if (write)
        *write = cursor;
    return DS_OK;
}

HResult RecordingBuffer::Lock(uint32_t offset, uint32_t n, void** part1, uint32_t* bytes1, void** part2,
                              uint32_t* bytes2, uint32_t lockFlags)
{
    const HResult hr = system.Take("Lock");
    system.Log("Lock");
    if (FAILED(hr))
        return hr;
    if (lockFlags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        n = uint32_t(bytes.size());
    }
    // The sum is made in 64 bits: offset 4294967295 with n 2 would wrap to 1 in 32 bits and pass.
    // A range does not wrap round the end either; with 1000 bytes, offset 900 and n 200 are
    // refused, so the second part is always empty.
    if (offset + uint64_t(n) > bytes.size() || n == 0)
        return DSERR_INVALIDPARAM;
    *part1 = bytes.data() + offset;
    *bytes1 = n;
    if (part2)
        *part2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    locked_ = true;
    return DS_OK;
}

HResult RecordingBuffer::Unlock(void*, uint32_t, void*, uint32_t)
{
    const HResult hr = system.Take("Unlock");
    system.Log("Unlock");
    if (FAILED(hr))
        return hr;
    // The caller wrote straight into bytes, so there is nothing to copy back and the arguments are
    // ignored. One flag holds the lock, so two Locks are ended by a single Unlock.
    if (!locked_)
        return DSERR_INVALIDPARAM;
    locked_ = false;
    return DS_OK;
}

HResult RecordingBuffer::SetFormat(const WaveFormat* value)
{
    const HResult hr = system.Take("SetFormat");
    system.Log(Line("SetFormat %g %g %g", value->channels, value->bitsPerSample, value->samplesPerSec));
    if (FAILED(hr))
        return hr;
    if (!primary)
        return DSERR_INVALIDCALL;
    // Kept apart from format, which still shows what the buffer was created with.
    primaryFormat = *value;
    return DS_OK;
}

HResult RecordingBuffer::Query3DBuffer(Sound3DBuffer** out)
{
    *out = nullptr;
    const HResult hr = system.Take("Query3DBuffer");
    if (FAILED(hr))
        return hr;
    if (primary || !(flags & DSBCAPS_CTRL3D))
        return DSERR_NOINTERFACE;
    // The 3D interface is this same object, so the reference added here has to be released like
    // any other.
    AddRef();
    *out = this;
    return DS_OK;
}

HResult RecordingBuffer::Query3DListener(Sound3DListener** out)
{
    *out = nullptr;
    const HResult hr = system.Take("Query3DListener");
    if (FAILED(hr))
        return hr;
    // The reverse of Query3DBuffer: the listener belongs to a primary buffer with 3D control.
    if (!primary || !(flags & DSBCAPS_CTRL3D))
        return DSERR_NOINTERFACE;
    // The listener lives as long as the primary and shares its count.
    if (listener_ == nullptr)
        listener_ = new RecordingListener(*this);
    AddRef();
    *out = listener_;
    return DS_OK;
}

HResult RecordingBuffer::SetPosition(float x, float y, float z, uint32_t apply)
{
    const HResult hr = system.Take("SetPosition");
    system.Log("SetPosition" + Line(" %g %g %g", x, y, z) + (apply == DS3D_DEFERRED ? " deferred" : ""));
    if (FAILED(hr))
        return hr;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    // An immediate position also clears the mark of an earlier deferred one. The system's deferred
    // total counts listener calls only.
    pendingPosition = apply == DS3D_DEFERRED;
    return DS_OK;
}

// Like the distance setters below, this ignores the apply argument and writes no log line, but its
// result can be scripted.
HResult RecordingBuffer::SetVelocity(float x, float y, float z, uint32_t)
{
    const HResult hr = system.Take("SetVelocity");
    if (FAILED(hr))
        return hr;
    velocity[0] = x;
    velocity[1] = y;
    velocity[2] = z;
    return DS_OK;
}

HResult RecordingBuffer::SetMinDistance(float distance, uint32_t)
{
    const HResult hr = system.Take("SetMinDistance");
    if (FAILED(hr))
        return hr;
    minDistance = distance;
    return DS_OK;
}

HResult RecordingBuffer::SetMaxDistance(float distance, uint32_t)
{
    const HResult hr = system.Take("SetMaxDistance");
    if (FAILED(hr))
        return hr;
    maxDistance = distance;
    return DS_OK;
}

// Unlike GetVolume this can be scripted to fail, and the output is then left unwritten.
HResult RecordingBuffer::GetMinDistance(float* distance)
{
    const HResult hr = system.Take("GetMinDistance");
    if (FAILED(hr))
        return hr;
    *distance = minDistance;
    return DS_OK;
}

HResult RecordingBuffer::GetMaxDistance(float* distance)
{
    const HResult hr = system.Take("GetMaxDistance");
    if (FAILED(hr))
        return hr;
    *distance = maxDistance;
    return DS_OK;
}

RecordingSound::RecordingSound()
{
    caps.maxHwMixingAllBuffers = 32;
    caps.maxHwMixingStaticBuffers = 32;
    caps.maxHwMixingStreamingBuffers = 32;
    caps.maxHw3DAllBuffers = 16;
    caps.maxHw3DStaticBuffers = 16;
    caps.maxHw3DStreamingBuffers = 16;
    caps.totalHwMemBytes = 0;
    // Set before the backend is installed, since CreateRecording depends on it. The backend is
    // passed by address and is a member, so the recording must stay in place while installed.
    g_current = this;
    backend_.create = &CreateRecording;
    SetBackend(&backend_);
}

RecordingSound::~RecordingSound()
{
    // A newer recording may have taken over, and its pointer must survive the end of this one.
    if (g_current == this)
        g_current = nullptr;
    SetBackend(nullptr);
}

// Nothing here puts the function back, so the setting lasts for the life of the recording.
void RecordingSound::SetLibraryMissing()
{
    backend_.create = nullptr;
}

void RecordingSound::SetEntryMissing()
{
    backend_.entryName = "DirectSoundCreate";
}

RecordingSound* RecordingSound::Current()
{
    return g_current;
}

// Null gives null as well, so callers need just one test.
RecordingBuffer* RecordingSound::Of(SoundBuffer* buffer)
{
    return dynamic_cast<RecordingBuffer*>(buffer);
}

// Results queue up behind earlier ones. To fail only the second Play, script DS_OK once and then
// the failure; later calls succeed again.
void RecordingSound::Script(const std::string& call, HResult result, int times)
{
    for (int i = 0; i < times; ++i)
        scripted_[call].push_back(result);
}

// Each result is used once, in order. Keys match exactly, so "SetPosition" does not touch
// "Listener.SetPosition".
HResult RecordingSound::Take(const std::string& call)
{
    auto it = scripted_.find(call);
    if (it == scripted_.end() || it->second.empty())
        return DS_OK;
    const HResult hr = it->second.front();
    it->second.pop_front();
    return hr;
}

// A short prefix gathers several calls: "SetP" counts both SetPan and SetPosition lines. An empty
// one counts the whole log.
int32_t RecordingSound::Count(const std::string& prefix) const
{
    return int32_t(std::count_if(log.begin(), log.end(),
                                 [&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; }));
}

} // namespace pf::sound
