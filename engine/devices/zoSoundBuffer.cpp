/*
 * Loads WAVE files into DirectSound buffers and plays them, once or as a loop with pauses. Load
 * checks the name, and LoadWave parses the file, lets CheckFormat refuse it, has CreateBuffer make
 * the buffer and copies the samples in. Play sets pan and volume, asks the Sound device for a
 * voice and starts a pass through PlayPass, which calls RestoreLost when the buffer's memory is
 * gone. A loop is a chain of single passes: UpdateLoop, connected to the program's frame event,
 * starts the next one after the drawn pause.
 */
#include "engine/devices/zoSoundBuffer.h"

#include "base/xCase.h"
#include "base/xException.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "base/xRand.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoWaveFile.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace zo {

namespace {

// The exponent of the volume law, as a single-precision value.
constexpr float kVolumeExponent = 0.2f;

// The line is a parameter so that the caller's __LINE__ is passed on, not the one in here.
pf::HResult Check(pf::HResult hr, int32_t line)
{
    return VerifyDX(hr, kSoundSource, line);
}

} // namespace

SoundBuffer::SoundBuffer(pf::sound::SoundBuffer* existing) : COMInterface<pf::sound::SoundBuffer>(existing)
{
    if (Sound* sound = g_Sound.GetPtr())
        sound->Register(this);
}

SoundBuffer::~SoundBuffer()
{
    // The frame event holds a pointer to this object, so it must be disconnected before the object
    // goes.
    DisconnectLoop();
    looping_ = false;
    if (Buffer() != nullptr)
        SetLastDXResult(Buffer()->Stop());   // a destructor reports nothing
    SoundBuffer::ReleaseBuffer();
    if (Sound* sound = g_Sound.GetPtr())
        sound->Unregister(this);
}

int32_t SoundBuffer::VolumeToDirectSound(float volume)
{
    const double level = (double(std::pow(volume, kVolumeExponent)) - 1.0) * 10000.0;
    // A volume below 0 has no level at all: DirectSound is given a value it refuses.
    if (std::isnan(level))
        return pf::sound::DSBVOLUME_MIN - 1;
    // Converting a double outside int's range is undefined, and an infinite volume would give one,
    // hence the clamp.
    return int32_t(std::clamp(level, double(INT_MIN), double(INT_MAX)));
}

// The stored volume_ stays unscaled, so passing it to SetVolume again applies a changed master
// volume or mute. Muted, the result is 0, which becomes -10000 for DirectSound.
float SoundBuffer::EffectiveVolume(float volume) const
{
    const Sound* sound = g_Sound.GetPtr();
    if (sound == nullptr)
        return volume;
    return sound->IsMuted() ? 0.0f : volume * sound->GetMasterVolume();
}

void SoundBuffer::CreateBuffer(const pf::sound::WaveFormat& format, uint32_t bytes)
{
    Sound* sound = g_Sound.GetPtr();
    if (sound == nullptr || sound->GetInterface() == nullptr)
        return;
    // Reached only with a device; without one the buffer already held stays as it is.
    ReleaseBuffer();
    pf::sound::BufferDesc desc;
    desc.flags = creationFlags_;
    desc.bufferBytes = bytes;
    desc.format = &format;
    desc.algorithm = algorithm_;
    pf::sound::SoundBuffer* created = nullptr;
    Check(sound->GetInterface()->CreateSoundBuffer(&desc, &created, nullptr), __LINE__);
    AttachBuffer(created);
    // Kept apart from creationFlags_ because Play and SetVolume must test what the present buffer
    // was made with.
    flagsInUse_ = creationFlags_;
}

bool SoundBuffer::IsPlaying()
{
    if (Buffer() == nullptr)
        return false;
    uint32_t status = 0;
    const pf::HResult hr = Buffer()->GetStatus(&status);
    SetLastDXResult(hr);
    return pf::SUCCEEDED(hr) && (status & pf::sound::DSBSTATUS_PLAYING) != 0;
}

bool SoundBuffer::SetVolume(float volume)
{
    if (Buffer() == nullptr || !(flagsInUse_ & pf::sound::DSBCAPS_CTRLVOLUME))
        return false;
    // Stored before DirectSound answers, so the value stays even when the call fails.
    volume_ = volume;
    const pf::HResult hr = Buffer()->SetVolume(VolumeToDirectSound(EffectiveVolume(volume)));
    SetLastDXResult(hr);
    return pf::SUCCEEDED(hr);
}

bool SoundBuffer::Play(int32_t pan, float volume, bool loop)
{
    if (Buffer() != nullptr && (flagsInUse_ & pf::sound::DSBCAPS_CTRLPAN))
        SetLastDXResult(Buffer()->SetPan(pan));
    // The volume goes before the voice request, so that GetAudibility already reflects it by then.
    SetVolume(volume);
    Sound* sound = g_Sound.GetPtr();
    const bool granted = sound != nullptr && sound->RequestVoice(this);
    if (granted)
        PlayPass();
    // A one-shot without a voice is dropped, while a loop carries on below and waits for one.
    if (!granted && !loop)
        return false;
    looping_ = loop;
    if (loop) {
        DrawPause();
        ConnectLoop();
    }
    // looping_ must be set by now: SetEnabled then only silences the loop, where a one-shot would
    // be stopped altogether.
    if (!granted)
        SetEnabled(false);
    return granted;
}

bool SoundBuffer::Play(bool loop)
{
    return Play(0, g_Sound ? volume_ : 0.0f, loop);
}

void SoundBuffer::PlayPass()
{
    if (Buffer() == nullptr)
        return;
    // No looping flag is passed, so the buffer stops at its end and UpdateLoop can notice it.
    pf::HResult hr = Buffer()->Play(0, 0, 0);
    SetLastDXResult(hr);
    if (hr == pf::DSERR_BUFFERLOST) {
        RestoreLost();
        // RestoreLost may have released the buffer or put a new one in its place, so the pointer
        // is fetched and tested again.
        if (Buffer() != nullptr)
            SetLastDXResult(Buffer()->Play(0, 0, 0));
    }
}

void SoundBuffer::RestoreLost()
{
    // Tests isDuplicate_ and not source_, which turns null as soon as the source releases its
    // buffer.
    if (silentForGood_ || isDuplicate_) {
        silentForGood_ = true;
        ReleaseBuffer();
        return;
    }
    // Restore gives back the memory but not the samples, so a named sound is read from its file
    // again.
    if (!GetName().empty())
        LoadWave(GetName());
    else if (Buffer() != nullptr)
        Check(Buffer()->Restore(), __LINE__);
}

void SoundBuffer::Stop()
{
    if (looping_) {
        looping_ = false;
        DisconnectLoop();
    }
    if (Buffer() != nullptr)
        Check(Buffer()->Stop(), __LINE__);
}

void SoundBuffer::SetPlayPosition(uint32_t bytes)
{
    if (Buffer() != nullptr)
        Check(Buffer()->SetCurrentPosition(bytes), __LINE__);
}

void SoundBuffer::KeepUntilFinished()
{
    keepUntilFinished_ = true;
    if (Sound* sound = g_Sound.GetPtr())
        sound->KeepUntilFinished(this);
}

void SoundBuffer::SetRepeatDelay(float minimum, float maximum)
{
    repeatMin_ = minimum;
    repeatMax_ = maximum;
}

void SoundBuffer::GetRepeatDelay(float& minimum, float& maximum)
{
    minimum = repeatMin_;
    maximum = repeatMax_;
}

void SoundBuffer::DrawPause()
{
    elapsedPause_ = 0;
    // With delays of 2 and 6, a draw of 0 gives 2 and a draw of half kMax gives 4. Equal delays
    // give a fixed pause.
    currentPause_ = repeatMin_ + float(x::Rand::Shared().Next()) * (repeatMax_ - repeatMin_) / float(x::Rand::kMax);
}

void SoundBuffer::ConnectLoop()
{
    if (Program* program = GetProgram()) {
        program->OnFrame.Connect(this, &SoundBuffer::UpdateLoop);
        loopConnected_ = true;
    }
}

void SoundBuffer::DisconnectLoop()
{
    if (!loopConnected_)
        return;
    // Cleared even when the program is already gone, since there is then nothing left to
    // disconnect from.
    loopConnected_ = false;
    if (Program* program = GetProgram())
        program->OnFrame.Disconnect(this, &SoundBuffer::UpdateLoop);
}

void SoundBuffer::UpdateLoop()
{
    // A disabled loop waits for its voice: enabling starts the next pass itself.
    if (!looping_ || !enabled_ || IsPlaying())
        return;
    // Tested before the frame is added, so a pause of 0 restarts on the first frame that finds the
    // buffer stopped. With a pause of 0.05 and frames of 0.02, three frames add up to 0.06 and the
    // fourth starts the pass.
    if (elapsedPause_ >= currentPause_) {
        DrawPause();
        SetPlayPosition(0);
        PlayPass();
    } else {
        elapsedPause_ += FrameTime;
    }
}

void SoundBuffer::SetEnabled(bool enabled, bool)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        if (looping_)
            PlayPass();
    } else if (looping_) {
        // Only the DirectSound buffer stops; looping_ and the frame connection stay, so enabling
        // can resume from the cursor.
        if (Buffer() != nullptr)
            Check(Buffer()->Stop(), __LINE__);
    } else {
        Stop();
    }
}

void SoundBuffer::SetImportant(bool important)
{
    important_ = important;
    // Bypasses SetEnabled, so no pass starts here; a waiting loop is picked up by UpdateLoop.
    if (important)
        enabled_ = true;
}

float SoundBuffer::GetAudibility()
{
    return EffectiveVolume(volume_);
}

SoundBuffer* SoundBuffer::MakeDuplicate(pf::sound::SoundBuffer* buffer)
{
    return new SoundBuffer(buffer);
}

SoundBuffer* SoundBuffer::Duplicate()
{
    pf::sound::SoundBuffer* copy = nullptr;
    Sound* sound = g_Sound.GetPtr();
    if (sound != nullptr && sound->GetInterface() != nullptr && Buffer() != nullptr)
        Check(sound->GetInterface()->DuplicateSoundBuffer(Buffer(), &copy), __LINE__);
    // Made even when there is no copy, so the caller gets an object that simply has no buffer.
    SoundBuffer* duplicate = MakeDuplicate(copy);
    if (copy != nullptr)
        copy->Release();   // the new buffer holds its own reference
    AddDuplicate(duplicate);
    return duplicate;
}

void SoundBuffer::AddDuplicate(SoundBuffer* duplicate)
{
    duplicate->source_ = this;
    duplicate->isDuplicate_ = true;
    // The duplicate never went through CreateBuffer; without these flags its SetVolume would
    // refuse every call.
    duplicate->flagsInUse_ = flagsInUse_;
    duplicates_.push_back(duplicate);
}

void SoundBuffer::ReleaseBuffer()
{
    if (source_ != nullptr) {
        auto& list = source_->duplicates_;
        // The source holds plain pointers, so the entry must go before this object can.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        source_ = nullptr;
    } else {
        for (SoundBuffer* duplicate : duplicates_)
            duplicate->source_ = nullptr;   // it plays on from its own buffer
        duplicates_.clear();
    }
    ReleaseInterface();
}

// Accepts every format; a derived class throws here to refuse one.
void SoundBuffer::CheckFormat(const pf::sound::WaveFormat&, const std::u16string&) {}

void SoundBuffer::Load(const char16_t* name)
{
    const std::u16string normalized = x::file::NormalizePath(name);
    const size_t dot = normalized.rfind(u'.');
    std::u16string extension;
    // A dot in a folder name does not count: "sfx.v1\hit" has a backslash after its last dot, so
    // its extension stays empty and the name is refused.
    if (dot != std::u16string::npos && normalized.find(u'\\', dot) == std::u16string::npos)
        extension = normalized.substr(dot + 1);
    for (char16_t& c : extension)
        c = x::LowerChar(c);
    if (extension != u"wav")
        throw x::Exception(u"SoundBuffer::Load(" + normalized + u") - unsupported file type");
    LoadWave(normalized);
    // Comes last, so a load that throws never gets this far.
    Resource::Load(normalized.c_str());
}

void SoundBuffer::LoadWave(const std::u16string& name)
{
    x::H<x::fStream> file = x::file::OpenRead(name);
    const uint32_t size = file->GetSize();
    std::vector<uint8_t> bytes(size);
    if (size > 0 && file->Read(bytes.data(), size) != int32_t(size))
        throw x::Exception(u"Invalid WAVE file");
    file.Reset();
    WaveData wave;
    if (!ParseWave(bytes.data(), bytes.size(), wave))
        throw x::Exception(u"Invalid WAVE file");
    // Checked before CreateBuffer, which releases the old buffer, so a refused file leaves that
    // one in place.
    CheckFormat(wave.format, name);
    CreateBuffer(wave.format, wave.dataSize);
    if (Buffer() == nullptr)
        return;   // no device: the file was read and checked, nothing is kept

    void* part = nullptr;
    uint32_t partBytes = 0;
    // The entire-buffer flag makes DirectSound ignore the size, and a lock from offset 0 cannot
    // wrap, so no second part is asked for.
    pf::HResult hr = Buffer()->Lock(0, 0, &part, &partBytes, nullptr, nullptr, pf::sound::DSBLOCK_ENTIREBUFFER);
    SetLastDXResult(hr);
    if (hr == pf::DSERR_BUFFERLOST) {
        // Restored once, by DirectSound: loading again from here would only come back.
        Check(Buffer()->Restore(), __LINE__);
        hr = Buffer()->Lock(0, 0, &part, &partBytes, nullptr, nullptr, pf::sound::DSBLOCK_ENTIREBUFFER);
    }
    Check(hr, __LINE__);
    // Bounded by both sizes, so the copy neither overruns the locked memory nor reads past the
    // wave's data.
    std::memcpy(part, bytes.data() + wave.dataOffset, std::min(partBytes, wave.dataSize));
    Check(Buffer()->Unlock(part, partBytes, nullptr, 0), __LINE__);
}

} // namespace zo
