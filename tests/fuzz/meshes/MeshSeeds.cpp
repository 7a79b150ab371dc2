// Seeds of the mesh, material, skin and bone chunks: trees written by their own writers,
// and the reader's edge cases built by hand.
#include "tests/fuzz/meshes/MeshSeeds.h"

#include "base/xMemoryStream.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshNode.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SffBuilder.h"
#include "tests/fuzz/node/NodeBytes.h"

#include <cstring>

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

x::H<zo::SWMesh> Triangle()
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    mesh->SetFVF(0x002);
    mesh->Resize(3, 3);
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 1};
    for (uint32_t i = 0; i < 3; ++i) {
        mesh->indices[i] = uint16_t(i);
        std::memcpy(mesh->Vertex(i), corners + 3 * i, 12);
    }
    return mesh;
}

test::SffBuilder& Payload(test::SffBuilder& b)
{
    b.Int32(4).Int32(2).Id(3).Id(0).Id(1).Id(2).Int32(3);
    return b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 1});
}

} // namespace

void WriteMeshSeeds(const std::string& folder)
{
    // Two instances sharing one cache and one material, under a mesh node with a child.
    x::H<zo::MeshNode> node(new zo::MeshNode);
    node->name = u"table";
    x::H<zo::Material> material(new zo::Material);
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(Triangle()));
    for (int i = 0; i < 2; ++i) {
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMeshManager(cache.GetPtr());
        instance->SetMaterial(material.GetPtr());
        node->AddInstance(instance.GetPtr());
    }
    node->AddChild(x::H<zo::Node>(new zo::MeshNode).GetPtr());
    WriteSeed(folder, "mesh_node.sff", NodeBytes(*node, u"seed.sff"));

    // Two bones sharing a skin with a mesh, as the writer saves them: no bind pose.
    x::H<zo::Skin> skin(new zo::Skin);
    skin->ResizeTable(2);
    x::H<zo::MeshInstance> skinned(new zo::MeshInstance);
    skinned->SetMesh(Triangle().GetPtr());
    skin->AddInstance(skinned.GetPtr());
    skin->SetHasMesh(true);
    x::H<zo::BoneNode> root(new zo::BoneNode), tip(new zo::BoneNode);
    tip->index = 1;
    root->SetSkin(skin.GetPtr());
    tip->SetSkin(skin.GetPtr());
    tip->SetSkinPose({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1});
    root->AddChild(tip.GetPtr());
    WriteSeed(folder, "bone_skin.sff", NodeBytes(*root, u"seed.sff"));

    test::SffBuilder mixed;
    mixed.Id(zo::MeshNodeID).Id(zo::MeshObjectID).Id(zo::MeshInstanceID).Id(zo::MeshID);
    Payload(mixed).Close().Id(zo::EffectID).WideString(u"").WideString(u"").Int32(0).Close().Close().Close().Close();
    WriteSeed(folder, "mesh_400_first.sff", mixed.Build());
    test::SffBuilder bare;
    bare.Id(zo::MeshNodeID).Id(zo::MeshID);
    Payload(bare).Close().Close();
    WriteSeed(folder, "mesh_implicit.sff", bare.Build());
    WriteSeed(folder, "mesh_bad_format.sff",
              test::SffBuilder()
                  .Id(zo::MeshNodeID)
                  .Id(zo::MeshID).Int32(4).Int32(0x8000000).Id(0).Int32(1).Floats({0, 0, 0}).Close()
                  .Close()
                  .Build());
    // The bind pose as the files that bound the skin hold it, which no writer writes.
    test::SffBuilder pose;
    pose.Id(zo::BoneNodeID).Int32(0).Id(zo::SkinID).Int32(1).Close().Id(zo::MatrixDID);
    pose.Floats({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 6, 8, 1}).Close().Close();
    WriteSeed(folder, "bone_pose.sff", pose.Build());
    // A material whose records hold attribute names it does not know, each without a value.
    test::SffBuilder unknown;
    unknown.Id(zo::MeshNodeID).Id(zo::MeshObjectID).Id(zo::MeshInstanceID).Id(zo::MeshID);
    Payload(unknown).Close().Id(zo::EffectID).WideString(u"").WideString(u"mat.fx").Int32(2);
    unknown.WideString(u"int").Int32(3).WideString(u"name").WideString(u"I").WideString(u"colour");
    unknown.WideString(u"value").Int32(3);
    unknown.WideString(u"fcolor").Int32(3).WideString(u"name").WideString(u"C").WideString(u"r").Float(0.5f);
    unknown.WideString(u"tint").Close().Close().Close().Close();
    WriteSeed(folder, "mesh_material_unknown_attributes.sff", unknown.Build());
    WriteSeed(folder, "skin_bad_size.sff",
              test::SffBuilder().Id(zo::BoneNodeID).Int32(0).Id(zo::SkinID).Int32(-1).Close().Close().Build());
    WriteSeed(folder, "mesh_object_reference.sff",
              test::SffBuilder()
                  .Id(zo::MeshNodeID).Label("holder").Id(zo::MeshObjectID).Id(zo::MeshInstanceID).Close().Close()
                  .Id(zo::MeshNodeID).Reference("holder").Close().Close()
                  .Build());
}

} // namespace fuzz
