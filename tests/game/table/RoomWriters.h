#pragma once
// The room's files written with the engine's own writers, header-only on the engine
// alone (the benchmark uses them too): figures, node files, animation lists of the
// spectator's channels, skins of one bone carrying a body, and a room scene of seats.
#include "engine/anim/zoAnimBlender.h"
#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "game/table/onlooker.h"

#include <string>
#include <vector>

namespace roomtest {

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

// A seat: where it stands and its row.
struct SeatSpec {
    x::Vector3_<float> at;
    int row;
};

// Seat i is "Room\Seat<i>" under the plain node "Room\Floor".
inline void SaveRoomScene(const std::u16string& fileName, const std::vector<SeatSpec>& seats)
{
    x::H<zo::Scene> room(new zo::Scene);
    room->fileName = fileName;
    x::H<zo::Node> floor(new zo::Node);
    floor->name = floor->maxName = u"Room\\Floor";
    room->GetRoot()->AddChild(floor.GetPtr());
    for (size_t i = 0; i < seats.size(); ++i) {
        x::H<zo::Node> seat(new zo::Node);
        const std::string number = std::to_string(i), row = std::to_string(seats[i].row);
        seat->name = seat->maxName = u"Room\\Seat" + std::u16string(number.begin(), number.end());
        seat->props = u"<SnkSpectator row=\"" + std::u16string(row.begin(), row.end()) + u"\"/>";
        x::Matrix4x4 place;
        place.m[3][0] = seats[i].at.x, place.m[3][1] = seats[i].at.y, place.m[3][2] = seats[i].at.z;
        seat->SetControl(new zo::MatrixC);
        seat->GetControl()->SetMatrix(place);
        floor->AddChild(seat.GetPtr());
    }
    zo::SaveSceneFile(room.GetPtr());
}

} // namespace roomtest
