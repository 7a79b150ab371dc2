/*
 * Stores the new master volume or mute first and then has every registered player recompute its
 * level from them.
 */
#include "engine/devices/zoMusic.h"

#include "engine/devices/zoMusicPlayer.h"

namespace zo {

x::ContextPtr<Music> g_Music;

void Music::SetVolume(float volume)
{
    volume_ = volume;
    ApplyAll();
}

void Music::SetMute(bool mute)
{
    mute_ = mute;
    ApplyAll();
}

void Music::Register(BasicMusicPlayer* player)
{
    players_[player->GetSerial()] = player;
}

void Music::Unregister(BasicMusicPlayer* player)
{
    players_.erase(player->GetSerial());
}

void Music::ApplyAll()
{
    // Walks a copy, so that a player registering or unregistering meanwhile does not invalidate
    // the iteration.
    for (const auto& [serial, player] : std::map<uint64_t, BasicMusicPlayer*>(players_))
        player->ApplyVolume();
}

} // namespace zo
