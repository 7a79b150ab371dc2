#pragma once
// The room's files in a temporary data folder, written with the engine's own writers: a
// room scene of ten seats in rows 0 to 4 (two a row) and a plain node that is no seat, the
// man's and the woman's skins with their animation lists of the nine channels, two lists
// that lack channels, the fourteen crowd figures and the applause sound. With a mesh and
// a material every figure and every actor's body is a box.
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xRand.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "engine/scene/zoSkeletonManager.h"
#include "game/table/snk_spectator.h"
#include "game/table/snooker_room.h"
#include "platform/os/pfFiles.h"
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

// Every channel's length in the lists: 1 + its index, so each shows its own variation.
inline float BaseLength(int channel) { return 1.0f + float(channel); }

struct Look {
    zo::FilteredMeshManager* mesh = nullptr;
    zo::Material* material = nullptr;
};

inline x::H<zo::Node> Figure(const std::u16string& name, const Look& look)
{
    if (!look.mesh) {
        x::H<zo::Node> node(new zo::Node);
        node->name = name;
        return node;
    }
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->name = name;
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(look.mesh);
    instance->SetMaterial(look.material);
    node->AddInstance(instance.GetPtr());
    return x::H<zo::Node>(node.GetPtr());
}

// One node tree as a file: a scene whose root holds just that node.
inline void SaveNodeFile(const std::u16string& fileName, zo::Node* node)
{
    x::H<zo::Scene> scene(new zo::Scene);
    scene->fileName = fileName;
    scene->GetRoot()->AddChild(node);
    zo::SaveSceneFile(scene.GetPtr());
}

// An animation list of the named channels under one set, each of its base length.
inline void SaveAnimationList(const std::u16string& fileName, const std::vector<int>& channels)
{
    x::H<zo::AnimBlenderChannelSet> all(new zo::AnimBlenderChannelSet);
    all->SetName(u"All");
    for (int i : channels) {
        x::H<zo::AnimBlenderChannel> channel(new zo::AnimBlenderChannel);
        channel->SetName(g::SnkSpectator::kChannelNames[i]);
        channel->SetLength(BaseLength(i));
        all->AddChannel(channel);
    }
    x::H<zo::AnimBlender> blender(new zo::AnimBlender);
    blender->SetRoot(all);
    blender->SaveXml(fileName);
}

// A skin of one bone carrying the body.
inline void SaveSkin(const std::u16string& fileName, const Look& look)
{
    x::H<zo::BoneNode> root(new zo::BoneNode);
    root->name = u"Root";
    root->SetControl(new zo::MatrixC);
    root->AddChild(Figure(u"Root\\Body", look).GetPtr());
    SaveNodeFile(fileName, root.GetPtr());
}

inline std::vector<int> AllChannels() { return {0, 1, 2, 3, 4, 5, 6, 7, 8}; }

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
        x::H<zo::Scene> room(new zo::Scene);
        room->fileName = kRoomScene;
        x::H<zo::Node> floor(new zo::Node);
        floor->name = floor->maxName = u"Room\\Floor";
        room->GetRoot()->AddChild(floor.GetPtr());
        for (int i = 0; i < kSeatCount; ++i) {
            x::H<zo::Node> seat(new zo::Node);
            seat->name = seat->maxName = u"Room\\Seat" + std::u16string(1, char16_t(u'0' + i));
            seat->props = u"<SnkSpectator row=\"" + std::u16string(1, char16_t(u'0' + SeatRow(i))) + u"\"/>";
            x::Matrix4x4 place;
            const x::Vector3_<float> at = SeatPlace(i);
            place.m[3][0] = at.x, place.m[3][1] = at.y, place.m[3][2] = at.z;
            seat->SetControl(new zo::MatrixC);
            seat->GetControl()->SetMatrix(place);
            floor->AddChild(seat.GetPtr());
        }
        zo::SaveSceneFile(room.GetPtr());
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
