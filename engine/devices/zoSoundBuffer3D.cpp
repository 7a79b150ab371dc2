/*
 * Places sounds in space through the 3D interface that DirectSound offers on a buffer.
 * CreateBuffer, ReleaseBuffer and Reload keep that interface in step with the buffer, so a null
 * positional_ tells the setters there is nothing to pass on. Position and distances are also
 * stored here, and GetAudibility ranks the sound from these and the listener position held by the
 * primary buffer. DebugDraw shows each sound's state and range and adds it to a tally shared by
 * all of them.
 */
#include "engine/devices/zoSoundBuffer3D.h"

#include "base/xException.h"
#include "engine/devices/zoSound.h"
#include "engine/devices/zoSoundPrimary.h"
#include "engine/devices/zoSoundScene.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/sff/zoDebugDraw.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "base/xStr.h"

#include <cmath>

namespace zo {

namespace {

// Below this a minimum distance makes a sound inaudible.
constexpr float kMinUsableDistance = 0.0001f;
// Maximum distances at or beyond this are not drawn.
constexpr float kDrawnMaxDistance = 10000.0f;
constexpr int32_t kMinCircleSegments = 8;
constexpr int32_t kMaxCircleSegments = 24;

// Green is playing, dark red is playing while disabled, and grey is not playing.
const x::Color4_<float> kPlayingColour{0, 1, 0, 1};
const x::Color4_<float> kDisabledColour{0.1f, 0, 0, 1};
const x::Color4_<float> kSilentColour{0.5f, 0.6f, 0.5f, 1};

// The counts the debug panel's line shows, one frame late.
struct DrawCounts {
    uint32_t frame = 0;
    bool seen = false;
    int32_t active = 0;
    int32_t total = 0;
};
DrawCounts g_drawCounts;

} // namespace

SoundBuffer3D::SoundBuffer3D(pf::sound::SoundBuffer* existing) : SoundBuffer(existing)
{
    // A duplicate's buffer arrives ready made and skips CreateBuffer, so its 3D interface is
    // fetched here.
    if (existing != nullptr)
        TakePositional();
    // Replaces the base's flags as a whole: DirectSound does not allow pan control together with
    // 3D, and without that flag Play leaves the pan alone.
    creationFlags_ = pf::sound::DSBCAPS_CTRL3D | pf::sound::DSBCAPS_CTRLVOLUME | pf::sound::DSBCAPS_MUTE3DATMAXDISTANCE;
}

SoundBuffer3D::~SoundBuffer3D()
{
    // The base destructor no longer reaches this class's ReleaseBuffer, so the interface must be
    // given back here.
    ReleasePositional();
}

void SoundBuffer3D::TakePositional()
{
    ReleasePositional();
    if (Buffer() != nullptr)
        VerifyDX(Buffer()->Query3DBuffer(&positional_), kSoundSource, __LINE__);
}

void SoundBuffer3D::ReleasePositional()
{
    if (positional_ != nullptr)
        positional_->Release();
    // Set to null so that repeated calls are harmless; CreateBuffer releases once itself and again
    // through the base's ReleaseBuffer.
    positional_ = nullptr;
}

void SoundBuffer3D::CreateBuffer(const pf::sound::WaveFormat& format, uint32_t bytes)
{
    ReleasePositional();
    SoundBuffer::CreateBuffer(format, bytes);
    // Without a device the base keeps the buffer it had, and the interface released above is then
    // fetched again.
    if (Buffer() != nullptr)
        TakePositional();
}

void SoundBuffer3D::ReleaseBuffer()
{
    ReleasePositional();
    SoundBuffer::ReleaseBuffer();
}

void SoundBuffer3D::CheckFormat(const pf::sound::WaveFormat& format, const std::u16string& name)
{
    // Runs before the old buffer is replaced, so a stereo file throws and leaves that buffer
    // loaded.
    if (format.channels != 1)
        throw x::Exception(u"Failed to load " + name + u" only mono sounds supported");
}

SoundBuffer* SoundBuffer3D::MakeDuplicate(pf::sound::SoundBuffer* buffer)
{
    return new SoundBuffer3D(buffer);
}

void SoundBuffer3D::Reload()
{
    ReleasePositional();
    RestoreLost();
    // A named sound got its interface back through CreateBuffer. An unnamed one was only restored,
    // so it is fetched here; a duplicate has no buffer left to ask.
    if (positional_ == nullptr && Buffer() != nullptr)
        TakePositional();
}

void SoundBuffer3D::SetPosition(float x, float y, float z)
{
    // Deferred settings wait for the listener's commit, so that all changes of a frame are heard
    // together.
    if (positional_ != nullptr)
        SetLastDXResult(positional_->SetPosition(x, y, z, pf::sound::DS3D_DEFERRED));
    position_ = {x, y, z};
}

void SoundBuffer3D::SetVelocity(float x, float y, float z)
{
    // Not stored here, so a velocity set while there is no interface has no effect later.
    if (positional_ != nullptr)
        SetLastDXResult(positional_->SetVelocity(x, y, z, pf::sound::DS3D_DEFERRED));
}

void SoundBuffer3D::SetMinDistance(float distance)
{
    if (positional_ != nullptr)
        SetLastDXResult(positional_->SetMinDistance(distance, pf::sound::DS3D_DEFERRED));
    minDistance_ = distance;
}

void SoundBuffer3D::SetMaxDistance(float distance)
{
    if (positional_ != nullptr)
        SetLastDXResult(positional_->SetMaxDistance(distance, pf::sound::DS3D_DEFERRED));
    maxDistance_ = distance;
}

float SoundBuffer3D::GetMinDistance()
{
    float distance = minDistance_;
    if (positional_ != nullptr)
        VerifyDX(positional_->GetMinDistance(&distance), kSoundSource, __LINE__);
    return distance;
}

float SoundBuffer3D::GetMaxDistance()
{
    float distance = maxDistance_;
    if (positional_ != nullptr)
        VerifyDX(positional_->GetMaxDistance(&distance), kSoundSource, __LINE__);
    return distance;
}

float SoundBuffer3D::GetAudibility()
{
    SoundPrimary* primary = g_SoundPrimary.GetPtr();
    float d = 0;
    if (primary != nullptr) {
        x::Vector3_<float> offset = position_;
        offset -= primary->GetListenerPosition();
        d = offset.Length();   // 0 for a squared length of x::kVanishing or less
    }
    // Catching a minimum near 0 here also keeps 0 / 0 out of the division below.
    if (d > maxDistance_ || std::fabs(minDistance_) < kMinUsableDistance)
        return 0.0f;
    if (d < minDistance_)
        return 1.0f;
    // Falls off inversely with distance: with a minimum of 2 and a maximum of 50, a sound at 1
    // gives 1, at 8 gives 0.25 and at 60 gives 0.
    return minDistance_ / d;
}

void SoundBuffer3D::SetEnabled(bool enabled, bool)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        // The mute never touched volume_, so this brings back the former level.
        if (looping_)
            SetVolume(volume_);
    } else if (!looping_) {
        Stop();
    } else if (Buffer() != nullptr) {
        // The current pass runs on unheard and keeps its place, but UpdateLoop starts no further
        // one until the sound is enabled.
        VerifyDX(Buffer()->SetVolume(pf::sound::DSBVOLUME_MIN), kSoundSource, __LINE__);
    }
}

void SoundBuffer3D::DebugDraw()
{
    DebugPanel* panel = GetDebugPanel();
    if (panel == nullptr || positional_ == nullptr)
        return;
    const uint32_t frame = GetProgram() ? GetProgram()->frameCount : 0;
    // The first sound drawn in a new frame prints the previous tally and clears it: if two of
    // three sounds were active in frame 10, frame 11 shows "2 of 3".
    if (!g_drawCounts.seen || frame > g_drawCounts.frame) {
        panel->AddText(u"Sounds: " + x::IntToStr(g_drawCounts.active) + u" of " + x::IntToStr(g_drawCounts.total) + u" active");
        g_drawCounts.active = 0;
        g_drawCounts.total = 0;
        g_drawCounts.frame = frame;
        g_drawCounts.seen = true;
    }
    const bool playing = IsPlaying();
    x::Color4_<float> colour = kSilentColour;
    if (playing && enabled_) {
        colour = kPlayingColour;
        ++g_drawCounts.active;
    } else if (playing) {
        colour = kDisabledColour;
    }
    ++g_drawCounts.total;

    std::u16string name = GetName();
    // Duplicates get no name of their own, so they are labelled with their source's while that
    // link lasts.
    if (name.empty() && GetSource() != nullptr)
        name = GetSource()->GetName();
    panel->AddLabel(position_, name);
    const float minimum = GetMinDistance();
    const float maximum = GetMaxDistance();
    // One circle about each axis outlines the sphere.
    for (int32_t axis = 0; axis < 3; ++axis)
        DebugDrawCircle(position_, minimum, kMinCircleSegments, axis, colour, false);
    if (maximum < kDrawnMaxDistance) {
        for (int32_t axis = 0; axis < 3; ++axis)
            DebugDrawCircle(position_, maximum, kMaxCircleSegments, axis, colour, true);
    }
}

} // namespace zo
