#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoMusicGraph.h"

#include <string>

namespace zo {

// A music player as the music context knows it: made and gone with its registration.
class BasicMusicPlayer : public x::RefCount {
public:
    BasicMusicPlayer();
    ~BasicMusicPlayer() override;
    virtual void ApplyVolume() = 0;
};

// One file rendered into one filter graph: played, stopped, looped by rewinding at the
// end of the stream, paused while the main window is inactive and while its level is
// silent. Its level is its own volume with the context's master volume and mute.
class MusicPlayer : public BasicMusicPlayer {
public:
    static constexpr float kSilentLevel = 0.05f;

    MusicPlayer();
    ~MusicPlayer() override;

    // The name is the program's own or resolves inside the data folders.
    void Load(const std::u16string& name);
    void SetLoop(bool loop) { loop_ = loop; }
    void Play();
    void Stop();
    void SetVolume(float volume);
    void ApplyVolume() override { SetVolume(volume_); }
    void OnFrame();
    void OnActivate(bool active);

    bool IsPlaying() const { return playing_; }
    bool IsLooping() const { return loop_; }
    float GetVolume() const { return volume_; }
    GraphBuilder* GetGraph() const { return graph_.GetPtr(); }

    // (v^0.15 - 1) x 10000, toward zero: 1 gives 0, 0.5 gives -987, 0 gives -10000.
    static int32_t VolumeToDirectShow(float volume);

private:
    bool loop_ = false;
    bool playing_ = false;
    float volume_ = 1.0f;
    x::H<GraphBuilder> graph_;
    bool connected_ = false;
};

} // namespace zo
