// The crowd's still figures: the actors' bodies posed once and baked into plain meshes,
// each number in its own clothes, the "a" figure sitting back and the "b" one leaning in.
#include "game/table/snooker_room.h"
#include "tools/datagen/actor_figure.h"
#include "tools/datagen/scene_parts.h"

#include <cstring>

namespace datagen::actor {

namespace {

constexpr uint32_t kCrowdFormat = pf::D3DFVF_XYZ | pf::D3DFVF_NORMAL | pf::D3DFVF_DIFFUSE;

// The clothes of the figures by number, the man's and then the woman's.
struct Clothes {
    uint32_t shirt, trousers, hair;
};
const Clothes kManClothes[4] = {
    {0x2F4F8F, 0x2A2A30, 0x3A2414}, {0x7A7A7A, 0x1E2A40, 0x141010},
    {0x6E2828, 0x4A4034, 0x8A6A3A}, {0x2E6040, 0x26262A, 0x5A5A5A},
};
const Clothes kWomanClothes[3] = {
    {0xA03848, 0x3A3A58, 0x6A3A18}, {0xD0C8B8, 0x30303A, 0xC8A860}, {0x4A3070, 0x202024, 0x1A1010},
};

Pose CrowdPose(bool leaning, int number)
{
    Pose p = RestPose();
    const float side = number % 2 ? 1.0f : -1.0f;
    if (leaning) {
        p[kSpine] = Turn({1, 0, 0}, 12.0f);
        p[kHead] = Turn({1, 0, 0}, -8.0f);
    } else {
        p[kSpine] = Turn({1, 0, 0}, -4.0f);
        p[kHead] = Turn({0, 1, 0}, 12.0f * side);
    }
    return p;
}

x::H<zo::SWMesh> CrowdMesh(const FigureMesh& body)
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(kCrowdFormat);
    mesh->Resize(uint32_t(body.indices.size()), uint32_t(body.vertices.size()));
    for (uint32_t i = 0; i < body.vertices.size(); ++i) {
        const FigureVertex& v = body.vertices[i];
        uint8_t* out = mesh->Vertex(i);
        const float position[3] = {v.position.x, v.position.y, v.position.z};
        const float normal[3] = {v.normal.x, v.normal.y, v.normal.z};
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, normal, 12);
        std::memcpy(out + 24, &v.colour, 4);
    }
    std::memcpy(mesh->indices.data(), body.indices.data(), body.indices.size() * 2);
    return mesh;
}

} // namespace

std::vector<GeneratedFile> MakeCrowdFigures()
{
    std::vector<GeneratedFile> files;
    x::H<zo::Material> material = EffectMaterial(kCrowdEffect);
    for (int i = 0; i < g::SnookerRoom::kCrowdFileCount; ++i) {
        // Eight men (01a .. 04b), then six women (01a .. 03b).
        const bool woman = i >= 8;
        const int number = (woman ? i - 8 : i) / 2;
        const bool leaning = i % 2 == 1;
        Build build = FigureBuild(woman ? 1 : 0);
        const Clothes& clothes = woman ? kWomanClothes[number] : kManClothes[number];
        build.shirt = clothes.shirt;
        build.trousers = clothes.trousers;
        build.hair = clothes.hair;
        build.height *= 0.97f + 0.02f * float(number);
        const std::u16string file = g::SnookerRoom::kCrowdFiles[i];
        const size_t slash = file.rfind(u'\\'), dot = file.rfind(u'.');
        x::H<zo::MeshNode> node =
            MeshOnlyNode(file.substr(slash + 1, dot - slash - 1), CrowdMesh(PosedBody(build, CrowdPose(leaning, number))),
                         material.GetPtr());
        files.push_back(SavedNodeFile(node.GetPtr(), file));
    }
    return files;
}

} // namespace datagen::actor
