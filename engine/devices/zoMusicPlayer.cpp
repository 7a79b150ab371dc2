/*
 * Plays one music file through a filter graph and keeps its loudness in step with the master
 * volume and mute. The constructor fills the five interface holders that later calls rely on, and
 * Load has to render a file before Play has anything to run. From then on the program's frame
 * signal drains the graph's events, for looping and the end of play, and its activation signal
 * pauses and resumes. The playing flag records that music is wanted, not the graph's state: it
 * stays set while a silent or inactive player is paused.
 */
#include "engine/devices/zoMusicPlayer.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "engine/devices/zoMusic.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoProgram.h"
#include "platform/os/pfUtf8.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zo {

namespace {

// The exponent of the music's volume law, as a single-precision value.
constexpr float kVolumeExponent = 0.15f;

bool WindowActive()
{
    // Without a program the window counts as active, so nothing is held back.
    const Program* program = GetProgram();
    return program == nullptr || program->active;
}

} // namespace

BasicMusicPlayer::BasicMusicPlayer()
{
    // Register only files the pointer under its serial. The derived part does not exist yet, so
    // ApplyVolume must not be called from here.
    g_Music->Register(this);
}

BasicMusicPlayer::~BasicMusicPlayer()
{
    if (Music* music = g_Music.Get())
        music->Unregister(this);
}

MusicPlayer::MusicPlayer() : graph_(new GraphBuilder)
{
    pf::music::GraphBuilder* graph = graph_->GetInterface();
    graph_->mediaControl = new MediaControl(graph);
    graph_->mediaEvent = new MediaEventEx(graph);
    graph_->mediaSeeking = new MediaSeeking(graph);
    graph_->videoWindow = new VideoWindow(graph);
    graph_->basicAudio = new BasicAudio(graph);
    if (Program* program = GetProgram()) {
        program->OnFrame.Connect(this, &MusicPlayer::OnFrame);
        program->OnActivate.Connect(this, &MusicPlayer::OnActivate);
        // Remembered so that the destructor disconnects only what was connected here.
        connected_ = true;
    }
}

MusicPlayer::~MusicPlayer()
{
    // The signals go first, so that no frame or activation call reaches a player whose graph is
    // being released.
    if (connected_) {
        if (Program* program = GetProgram()) {
            program->OnFrame.Disconnect(this, &MusicPlayer::OnFrame);
            program->OnActivate.Disconnect(this, &MusicPlayer::OnActivate);
        }
    }
    if (pf::music::MediaControl* control = graph_->mediaControl->GetInterface())
        SetLastDXResult(control->Stop());
    playing_ = false;
    graph_.Reset();
}

int32_t MusicPlayer::VolumeToDirectShow(float volume)
{
    const double level = (double(std::pow(volume, kVolumeExponent)) - 1.0) * 10000.0;
    // A negative volume raised to a fractional power is NaN, which cannot be converted to an
    // integer.
    if (std::isnan(level))
        return pf::music::kVolumeSilence - 1;   // refused by the graph
    // The clamp only keeps the conversion in range. A volume of 0.1 has a power of about 0.708 and
    // gives -2920.
    return int32_t(std::clamp(level, double(INT_MIN), double(INT_MAX)));
}

void MusicPlayer::Load(const std::u16string& name)
{
    const bool absolute = !name.empty() && (name[0] == u'/' || name[0] == u'\\');
    if (!absolute && !x::file::CheckDataName(name))
        throw x::LightException(u"Failed to open file " + name);
    graph_->RenderFile(pf::Utf8ToUtf16(x::file::NativePath(name)));
}

void MusicPlayer::Play()
{
    // Set before Run, so that the first sound already has its level. On a start from stopped the
    // playing flag is still false, and SetVolume leaves the graph's state alone.
    ApplyVolume();
    if (pf::music::MediaControl* control = graph_->mediaControl->GetInterface())
        SetLastDXResult(control->Run());
    playing_ = true;
}

void MusicPlayer::Stop()
{
    if (pf::music::MediaControl* control = graph_->mediaControl->GetInterface())
        SetLastDXResult(control->Stop());
    playing_ = false;
}

void MusicPlayer::SetVolume(float volume)
{
    // Kept without the master volume, so that ApplyVolume can recompute the product after any
    // change.
    volume_ = volume;
    const Music* music = g_Music.Get();
    const float effective = music->IsMuted() ? 0.0f : volume * music->GetVolume();
    const float level = std::pow(effective, kVolumeExponent);
    if (pf::music::BasicAudio* audio = graph_->basicAudio->GetInterface())
        SetLastDXResult(audio->put_Volume(VolumeToDirectShow(effective)));
    // Silent music stops decoding and goes on from the same place once it is heard
    // again; a stopped player and one paused for an inactive window stay as they are.
    pf::music::MediaControl* control = graph_->mediaControl->GetInterface();
    if (control == nullptr || !playing_ || !WindowActive())
        return;
    // Compared after the power law: an effective volume of 0.01 has a level of about 0.5 and plays
    // on, and only volumes below about 2e-9, such as 0 or mute, count as silent.
    const bool silent = level < kSilentLevel;
    pf::music::FilterState state = pf::music::State_Stopped;
    SetLastDXResult(control->GetState(pf::music::INFINITE, &state));
    const bool paused = state == pf::music::State_Paused;
    if (silent != paused)
        graph_->mediaControl->TogglePause();
}

void MusicPlayer::OnFrame()
{
    pf::music::MediaEventEx* events = graph_->mediaEvent->GetInterface();
    if (events == nullptr)
        return;
    int32_t code = 0;
    pf::music::LongPtr param1 = 0, param2 = 0;
    // The timeout of 0 makes GetEvent return at once, and any result but S_OK ends the loop, as
    // when the queue is empty. Each event received is freed because its parameters may own
    // resources; the code is a plain number and stays usable.
    for (;;) {
        const pf::HResult hr = events->GetEvent(&code, &param1, &param2, 0);
        SetLastDXResult(hr);
        if (hr != pf::S_OK)
            break;
        graph_->mediaEvent->FreeEventParams(code, param1, param2);
        if (code != pf::music::EC_COMPLETE)
            continue;
        if (loop_) {
            graph_->mediaSeeking->SetPosition(0);
            if (pf::music::MediaControl* control = graph_->mediaControl->GetInterface())
                SetLastDXResult(control->Run());
        } else {
            playing_ = false;
        }
    }
}

void MusicPlayer::OnActivate(bool active)
{
    // A pause for the inactive window leaves the flag set, which is how the return to the front
    // knows to run again.
    if (!playing_)
        return;
    pf::music::MediaControl* control = graph_->mediaControl->GetInterface();
    if (control == nullptr)
        return;
    SetLastDXResult(active ? control->Run() : control->Pause());
    // Back in front, a silent player pauses again.
    if (active)
        ApplyVolume();
}

} // namespace zo
