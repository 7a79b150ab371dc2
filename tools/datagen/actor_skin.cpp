// The live actors' skins: the bone tree, each bone at rest where the figure stands made,
// carrying one skin whose vertices each follow one bone whole.
#include "base/xFormat.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoSkin.h"
#include "tools/datagen/actor_figure.h"
#include "tools/datagen/scene_parts.h"

#include <cstring>

namespace datagen::actor {

namespace {

// Position, one weight and the bone's index in all four bytes (so the palette's
// remapping and the device read the same bone whichever byte they take), normal, colour.
constexpr uint32_t kSkinFormat = pf::D3DFVF_XYZB2 | pf::D3DFVF_LASTBETA_UBYTE4 | pf::D3DFVF_NORMAL | pf::D3DFVF_DIFFUSE;

x::H<zo::SWMesh> SkinnedMesh(const FigureMesh& body)
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(kSkinFormat);
    mesh->Resize(uint32_t(body.indices.size()), uint32_t(body.vertices.size()));
    for (uint32_t i = 0; i < body.vertices.size(); ++i) {
        const FigureVertex& v = body.vertices[i];
        uint8_t* out = mesh->Vertex(i);
        const float position[3] = {v.position.x, v.position.y, v.position.z}, weight = 1.0f;
        const float normal[3] = {v.normal.x, v.normal.y, v.normal.z};
        const uint8_t bones[4] = {v.bone, v.bone, v.bone, v.bone};
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, &weight, 4);
        std::memcpy(out + 16, bones, 4);
        std::memcpy(out + 20, normal, 12);
        std::memcpy(out + 32, &v.colour, 4);
    }
    std::memcpy(mesh->indices.data(), body.indices.data(), body.indices.size() * 2);
    return mesh;
}

GeneratedFile Skin(int figure)
{
    const Build build = FigureBuild(figure);
    x::H<zo::Skin> skin(new zo::Skin);
    skin->ResizeTable(kBoneCount);
    x::H<zo::FilteredMeshManager> mesh(new zo::FilteredMeshManager(SkinnedMesh(BodyMesh(build))));
    x::H<zo::MeshInstance> instance(new zo::MeshInstance);
    instance->SetMeshManager(mesh.GetPtr());
    instance->SetMaterial(EffectMaterial(kSkinnedEffect).GetPtr());
    skin->AddMeshInstance(instance.GetPtr());
    skin->SetHasMesh(true);

    std::vector<x::H<zo::BoneNode>> bones;
    for (int i = 0; i < kBoneCount; ++i) {
        x::H<zo::BoneNode> bone = PlacedNode<zo::BoneNode>(kBones[i].name, x::Matrix4x4::Identity);
        bone->index = i;
        bone->SetSkin(skin.GetPtr());
        if (kBones[i].parent >= 0)
            bones[size_t(kBones[i].parent)]->AddChild(bone.GetPtr());
        bones.push_back(bone);
    }
    return SavedNodeFile(bones[kRoot].GetPtr(),
                         x::FormatString(u"actors\\%s\\skin.sff", kFigureFolders[figure]));
}

} // namespace

std::vector<GeneratedFile> MakeSkins() { return {Skin(0), Skin(1)}; }

} // namespace datagen::actor
