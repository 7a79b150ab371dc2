/*
 * Opens the DirectSound device and decides which sound buffers may be heard. Live buffers enter a
 * registry that does not own them, while buffers handed over to play out are owned here until they
 * finish. Update, meant to run once a frame, drops the finished ones, moves the listener with the
 * camera, shares out the voices by priority and then commits the deferred 3D settings. Between two
 * updates RequestVoice can give a newly starting buffer the place of a weaker one.
 */
#include "engine/devices/zoSound.h"

#include "base/xException.h"
#include "engine/devices/zoSoundBuffer.h"
#include "engine/devices/zoSoundPrimary.h"
#include "engine/devices/zoSoundScene.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoEnvironment.h"
#include "base/xStr.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace zo {

x::H<Sound> g_Sound;

namespace {

// Below this a frame time gives the listener no velocity.
constexpr float kMinFrameTime = 0.0001f;

void LogLine(const std::u16string& text)
{
    if (Program* program = GetProgram())
        program->Log(text, false);
}

// Pairs a label with the field it reports, so LogCaps prints the table in its order and a new row
// is enough for a new line.
struct CapsLine {
    const char16_t* label;
    uint32_t pf::sound::DSCaps::*value;
};

const CapsLine kCapsLines[] = {
    {u"        Max HW Buffers:                ", &pf::sound::DSCaps::maxHwMixingAllBuffers},
    {u"        Max HW Static Buffers:         ", &pf::sound::DSCaps::maxHwMixingStaticBuffers},
    {u"        Max HW Streaming Buffers:      ", &pf::sound::DSCaps::maxHwMixingStreamingBuffers},
    {u"        Max HW 3D Buffers:             ", &pf::sound::DSCaps::maxHw3DAllBuffers},
    {u"        Max HW 3D Static Buffers:      ", &pf::sound::DSCaps::maxHw3DStaticBuffers},
    {u"        Max HW 3D Streaming Buffers:   ", &pf::sound::DSCaps::maxHw3DStreamingBuffers},
    {u"        HW Memory Size:                ", &pf::sound::DSCaps::totalHwMemBytes},
};

// Highest priority first; equal priorities keep the order they came in.
void SortVoices(std::vector<std::pair<SoundBuffer*, float>>& voices)
{
    // The stable sort matters for idle buffers, which all have priority 0: they stay in creation
    // order and do not swap places from frame to frame.
    std::stable_sort(voices.begin(), voices.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

} // namespace

// A missing library or entry point throws, but a device that cannot be created is only logged, and
// the object then lives on without an interface.
Sound::Sound(const pf::sound::Guid* device)
{
    LogLine(u"Creating DirectSound8...");
    int32_t error = 0;
    if (!pf::sound::LoadLibrary(u"dsound.dll", library_, error))
        throw x::WinException(u"Missing DirectX component. Try to reinstall DirectX. Failed to load dsound.dll - ", error);
    create_ = pf::sound::GetProcAddress(library_, "DirectSoundCreate8");
    if (create_ == nullptr) {
        // The error code is read before the library is freed, since that call may overwrite it.
        // The library must be freed by hand here, because the destructor does not run when a
        // constructor throws.
        const int32_t missing = errno;
        pf::sound::FreeLibrary(library_);
        throw x::WinException(u"Failed to get DirectSoundCreate8 - ", missing);
    }
    pf::sound::Device* created = nullptr;
    const pf::HResult hr = create_(device, &created, nullptr);
    SetLastDXResult(hr);
    LogLine(pf::SUCCEEDED(hr) ? u"^2Ok\n" : u"^1Failed\n");
    if (pf::SUCCEEDED(hr) && created != nullptr) {
        Adopt(created);
        VerifyDX(created->GetCaps(&caps_), kSoundSource, __LINE__);
        LogCaps();
    }
    masterVolume_ = 1.0f;
    mute_ = false;
    voiceLimit_ = kVoiceLimit;
    lastListenerPosition_ = {};
}

// The order matters: the kept buffers go first, while the device and the registry they unregister
// from still exist. The device is released next, and the library last, because the device's code
// lives in it.
Sound::~Sound()
{
    keepAlive_.clear();
    if (pf::sound::Device* device = GetInterface()) {
        object_ = nullptr;
        // Release returns the number of references left, so anything but 0 means that something
        // else still holds the device.
        if (device->Release() != 0)
            LogLine(u"^1WARNING: Deleting Sound - reference count != 0, possible memory leaks\n");
    }
    pf::sound::FreeLibrary(library_);
    voices_.clear();
    registry_.clear();
}

void Sound::LogCaps()
{
    LogLine(u"Sound Device capabilities:\n");
    // The flag marks an emulated device, one without a DirectSound driver of its own, hence the
    // "No" when it is set.
    LogLine(std::u16string(u"        Direct Sound driver installed: ") +
            ((caps_.flags & pf::sound::DSCAPS_EMULDRIVER) ? u"No" : u"Yes") + u"\n");
    for (const CapsLine& line : kCapsLines)
        LogLine(line.label + x::UIntToString(caps_.*line.value) + u"\n");
    LogLine(u"\n");
}

// The main window should exist by now, since DirectSound ties the level to a window. The priority
// level is what permits changing the primary buffer's format. A failure is only recorded.
void Sound::SetCooperativeLevel()
{
    pf::sound::Device* device = GetInterface();
    if (device == nullptr)
        return;
    Program* program = GetProgram();
    pf::sound::WindowHandle window = program ? static_cast<void*>(program->GetMainWindow()) : nullptr;
    SetLastDXResult(device->SetCooperativeLevel(window, pf::sound::DSSCL_PRIORITY));
}

void Sound::SetMasterVolume(float volume)
{
    masterVolume_ = volume;
    ApplyVolumes();
}

void Sound::SetMute(bool mute)
{
    mute_ = mute;
    ApplyVolumes();
}

// Sets each buffer's own volume to itself, which makes the buffer work out its output again with
// the new master volume or mute state. The walk uses a copy of the registry, so a buffer that
// registers or unregisters meanwhile does not break the loop; the copy holds plain pointers and
// keeps no buffer alive.
void Sound::ApplyVolumes()
{
    for (const auto& [serial, buffer] : std::map<uint64_t, SoundBuffer*>(registry_))
        buffer->SetVolume(buffer->GetVolume());
}

// An audibility of 0.6 gives 0.6 for a single sound and 0.3 for a loop; an important loop gets
// 1000 * 0.5 = 500.
float Sound::GetPriority(SoundBuffer* buffer)
{
    float priority = buffer->IsImportant() ? kImportantPriority : buffer->GetAudibility();
    if (buffer->IsLooping())
        priority *= kLoopingShare;
    return priority;
}

// Only reserves the place: on true the caller's buffer may sound, but it is not enabled here. The
// list must be sorted on entry, so that its last element is the weakest. With priorities 1000,
// 0.8, 0.5, 0.4 and 0.3, a request at 0.3 is refused, while one at 0.6 silences the last and ends
// up third.
bool Sound::RequestVoice(SoundBuffer* buffer)
{
    const float priority = GetPriority(buffer);
    if (int32_t(voices_.size()) < voiceLimit_) {
        voices_.emplace_back(buffer, priority);
    } else {
        auto& lowest = voices_.back();
        // A tie keeps the present holder, and the negated form also refuses a priority that is not
        // a number.
        if (!(priority > lowest.second))
            return false;
        if (lowest.first != buffer)
            lowest.first->SetEnabled(false);
        lowest = {buffer, priority};
    }
    SortVoices(voices_);
    return true;
}

// Stores a plain pointer, so a buffer must unregister before it is destroyed.
void Sound::Register(SoundBuffer* buffer)
{
    registry_[buffer->GetSerial()] = buffer;
}

void Sound::Unregister(SoundBuffer* buffer)
{
    registry_.erase(buffer->GetSerial());
    // The voice list holds plain pointers too; a stale one would be used by the next RequestVoice
    // that replaces it.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const auto& v) { return v.first == buffer; }),
                  voices_.end());
}

// The list's reference keeps the buffer alive after its other owners let go, until an Update finds
// it finished.
void Sound::KeepUntilFinished(SoundBuffer* buffer)
{
    keepAlive_.emplace_back(buffer);
}

void Sound::Update()
{
    // The finished ones go after the list is whole again: a dying buffer unregisters.
    std::vector<x::H<SoundBuffer>> kept, finished;
    for (x::H<SoundBuffer>& buffer : keepAlive_)
        (buffer->IsFinished() ? finished : kept).push_back(std::move(buffer));
    keepAlive_.swap(kept);
    finished.clear();

    if (SoundPrimary* primary = g_SoundPrimary.GetPtr()) {
        UpdateListener();
        Rebalance();
        // The listener's velocity and orientation were set as deferred, so they take effect
        // together with this call.
        if (pf::sound::Sound3DListener* listener = primary->GetListener())
            SetLastDXResult(listener->CommitDeferredSettings());
    }

    Environment* environment = GetEnvironment();
    auto* show = environment ? environment->FindVar<x::script::BoolVar>(u"snd:showBuffers") : nullptr;
    if (show && show->Get()) {
        for (const auto& [serial, buffer] : std::map<uint64_t, SoundBuffer*>(registry_))
            buffer->DebugDraw();
    }
}

// Derives the velocity from the distance covered since the last call: 0.5 units in a frame time of
// 0.02 give 25. Without a camera or a primary buffer nothing changes, not even the remembered
// position.
void Sound::UpdateListener()
{
    SoundCamera* camera = GetSoundCamera();
    SoundPrimary* primary = g_SoundPrimary.GetPtr();
    if (camera == nullptr || primary == nullptr)
        return;
    const x::Vector3_<float> eye = camera->GetEyePosition();
    primary->SetListenerPosition(eye);
    x::Vector3_<float> velocity;
    // Guards the division below against a frame time of zero or close to it.
    if (std::fabs(FrameTime) >= kMinFrameTime) {
        velocity = eye;
        velocity -= lastListenerPosition_;
        velocity *= 1.0f / FrameTime;
    }
    x::Vector3_<float> front = camera->GetTarget();
    front -= eye;
    front.Normalize();
    if (pf::sound::Sound3DListener* listener = primary->GetListener()) {
        SetLastDXResult(listener->SetVelocity(velocity.x, velocity.y, velocity.z, pf::sound::DS3D_DEFERRED));
        // The up vector is fixed to the y axis, so a rolling camera does not tilt the sound.
        SetLastDXResult(listener->SetOrientation(front.x, front.y, front.z, 0, 1, 0, pf::sound::DS3D_DEFERRED));
    }
    lastListenerPosition_ = eye;
}

// Rebuilds the voice list from the whole registry, which replaces whatever RequestVoice granted
// since the last frame. With 7 buffers and a limit of 5, the first 5 in priority order are enabled
// and the other 2 disabled.
void Sound::Rebalance()
{
    voices_.clear();
    if (voices_.capacity() < registry_.size() * 2)
        voices_.reserve(registry_.size() * 2);
    // Idle buffers take part with priority 0, so they are enabled only when places are left over.
    for (const auto& [serial, buffer] : registry_)
        voices_.emplace_back(buffer, buffer->IsPlaying() || buffer->IsLooping() ? GetPriority(buffer) : 0.0f);
    SortVoices(voices_);
    const size_t n = std::min(size_t(voiceLimit_), voices_.size());
    // SetEnabled runs on a copy, so changes it may cause in voices_ cannot disturb the loop.
    const std::vector<std::pair<SoundBuffer*, float>> all = voices_;
    for (size_t i = 0; i < all.size(); ++i)
        all[i].first->SetEnabled(i < n);
    // The size is read again, so a list that shrank during the loop is not padded with null
    // entries.
    voices_.resize(std::min(n, voices_.size()));
}

} // namespace zo
