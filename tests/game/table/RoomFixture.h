#pragma once
// The room's files in a temporary data folder, written with the engine's own writers: a
// room scene of ten seats in rows 0 to 4 (two a row) and a plain node that is no seat, the
// man's and the woman's skins with their animation lists of the nine channels, two lists
// that lack channels, the fourteen crowd figures and the applause sound. With a mesh and
// a material every figure and every actor's body is a box.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xRand.h"
#include "engine/scene/zoSkeletonManager.h"
#include "game/table/snooker_room.h"
#include "platform/os/pfFiles.h"
#include "tests/game/table/RoomWriters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBuilder.h"

#include <functional>
#include <string>
#include <vector>

namespace roomtest {

inline constexpr const char16_t* kRoomScene = u"scene\\room\\scene.sff";
inline constexpr int kSeatCount = 10;

// Seat i sits in row i / 2, at x = ±0.6 and z = its row.
inline int SeatRow(int seat) { return seat / 2; }
inline x::Vector3_<float> SeatPlace(int seat) { return {seat % 2 ? 0.6f : -0.6f, 0.0f, float(SeatRow(seat))}; }

class RoomFiles {
public:
    // Writes everything into the folder, which becomes the current one, read through a
    // pack. The look is asked for once the pack stands, so that it can load its effect.
    explicit RoomFiles(const std::vector<uint8_t>& applause = test::SilentWave(2205),
                       const std::function<Look()>& makeLook = {})
    {
        pf::GetCurrentFolder(previous_);
        pf::SetCurrentFolder(folder.Native());
        for (const char* sub : {"scene", "scene/room", "actors", "actors/man", "actors/woman", "actors/partial",
                                "actors/none", "sounds", "sounds/3d"})
            folder.MakeFolder(sub);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        const Look look = makeLook ? makeLook() : Look{};

        for (const char* who : {"man", "woman"}) {
            const std::u16string dir = u"actors\\" + std::u16string(who, who + std::char_traits<char>::length(who));
            SaveSkin(dir + u"\\skin.sff", look);
            SaveAnimationList(dir + u"\\animations.xml", AllChannels());
        }
        SaveSkin(u"actors\\partial\\skin.sff", look);
        // No second applause and no fourth random motion.
        SaveAnimationList(u"actors\\partial\\animations.xml", {0, 1, 3, 4, 5, 6, 8});
        SaveSkin(u"actors\\none\\skin.sff", look);
        SaveAnimationList(u"actors\\none\\animations.xml", {});

        for (int i = 0; i < g::SnookerRoom::kCrowdFileCount; ++i) {
            const std::u16string file = g::SnookerRoom::kCrowdFiles[i];
            SaveNodeFile(file, Figure(u"Crowd" + std::u16string(1, char16_t(u'A' + i)), look).GetPtr());
        }
        folder.Write("sounds/3d/r_applasue.wav", applause);
        SaveRoom();
    }
    ~RoomFiles()
    {
        zo::SkeletonManager::Remove();
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(previous_);
    }
    RoomFiles(const RoomFiles&) = delete;
    RoomFiles& operator=(const RoomFiles&) = delete;

    test::TempFolder folder;

private:
    void SaveRoom()
    {
        std::vector<SeatSpec> seats;
        for (int i = 0; i < kSeatCount; ++i)
            seats.push_back({SeatPlace(i), SeatRow(i)});
        SaveRoomScene(kRoomScene, seats);
    }

    std::string previous_;
};

// The seat whose node carries the spectator.
inline int SeatOf(const g::SnkSpectator& spectator)
{
    const std::u16string& name = spectator.GetNode()->maxName;
    return int(name.back() - u'0');
}

} // namespace roomtest
