/*
 * Sets up DirectSound's primary buffer and the 3D listener that positional sounds are heard from.
 * The constructor creates both, ReleaseBuffer drops both, and SoundBuffer3D finds the object
 * through g_SoundPrimary to measure its distance from the listener.
 */
#include "engine/devices/zoSoundPrimary.h"

#include "engine/devices/zoSound.h"
#include "engine/frame/zoDXException.h"

namespace zo {

x::H<SoundPrimary> g_SoundPrimary;

SoundPrimary::SoundPrimary(uint32_t flags)
{
    creationFlags_ = flags | pf::sound::DSBCAPS_PRIMARYBUFFER | pf::sound::DSBCAPS_CTRL3D;
    // Inside a constructor this calls the class's own version, which ignores both arguments.
    CreateBuffer(pf::sound::WaveFormat{}, 0);
}

SoundPrimary::~SoundPrimary()
{
    // The base destructor would not reach this override, and the listener would keep its
    // reference.
    SoundPrimary::ReleaseBuffer();
}

// The primary buffer has no format and no size of its own.
void SoundPrimary::CreateBuffer(const pf::sound::WaveFormat&, uint32_t)
{
    Sound* sound = g_Sound.GetPtr();
    if (sound == nullptr || sound->GetInterface() == nullptr)
        return;
    ReleaseBuffer();
    pf::sound::BufferDesc desc;
    desc.flags = creationFlags_;
    desc.bufferBytes = 0;
    desc.format = nullptr;
    pf::sound::SoundBuffer* created = nullptr;
    VerifyDX(sound->GetInterface()->CreateSoundBuffer(&desc, &created, nullptr), kSoundSource, __LINE__);
    AttachBuffer(created);
    flagsInUse_ = creationFlags_;
    VerifyDX(created->Query3DListener(&listener_), kSoundSource, __LINE__);
}

void SoundPrimary::ReleaseBuffer()
{
    if (listener_ != nullptr)
        listener_->Release();
    listener_ = nullptr;
    SoundBuffer::ReleaseBuffer();
}

void SoundPrimary::SetFormat(uint16_t channels, uint16_t bits, uint32_t rate)
{
    if (Buffer() == nullptr)
        return;
    pf::sound::WaveFormat format;
    format.formatTag = pf::sound::WAVE_FORMAT_PCM;
    format.channels = channels;
    format.bitsPerSample = bits;
    format.samplesPerSec = rate;
    // Bytes per frame: 2 channels of 16 bits give 4, and at a rate of 44100 the line below gives
    // 176400.
    format.blockAlign = uint16_t(channels * (bits / 8));
    format.avgBytesPerSec = rate * format.blockAlign;
    format.cbSize = 0;
    VerifyDX(Buffer()->SetFormat(&format), kSoundSource, __LINE__);
}

void SoundPrimary::SetListenerPosition(const x::Vector3_<float>& position)
{
    if (listener_ != nullptr)
        SetLastDXResult(listener_->SetPosition(position.x, position.y, position.z, pf::sound::DS3D_DEFERRED));
    // Stored with or without a listener, so distances can still be measured.
    listenerPosition_ = position;
}

} // namespace zo
