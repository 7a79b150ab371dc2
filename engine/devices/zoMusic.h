#pragma once
#include "base/xContext.h"
#include "script/console/zoConsoleDevices.h"

#include <cstdint>
#include <map>

namespace zo {

class BasicMusicPlayer;

// The music context: the master music volume, the music mute switch and every live
// player, which takes its level from them.
class Music : public x::Context, public ConsoleVolume {
public:
    void SetVolume(float volume) override;   // music:volume
    void SetMute(bool mute) override;        // music:mute
    void Register(BasicMusicPlayer* player);
    void Unregister(BasicMusicPlayer* player);

    float GetVolume() const { return volume_; }
    bool IsMuted() const { return mute_; }
    size_t GetPlayerCount() const { return players_.size(); }

private:
    void ApplyAll();

    // By creation serial, so that the players are walked in one order.
    std::map<uint64_t, BasicMusicPlayer*> players_;
    float volume_ = 1.0f;
    bool mute_ = false;
};

extern x::ContextPtr<Music> g_Music;

} // namespace zo
