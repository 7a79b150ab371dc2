/*
 * Loads a mesh or bone node from the caller's reader, updates it and asks every mesh holder in its
 * tree for its mesh, then writes the node to bytes. A second node is read from those bytes and
 * written again, and both writings must be equal. An exception from the first load or the mesh
 * reads goes on to the caller, while one from reading the written bytes aborts.
 */
#include "tests/fuzz/meshes/MeshFuzz.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshNode.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/node/NodeBytes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

// Every mesh the tree's holders can reach, read now.
struct ReadMeshes : x::Enumerator<zo::Node> {
    void Visit(zo::Node* node) override
    {
        if (auto* mesh = x::DynamicCast<zo::MeshNode>(node))
            for (const auto& instance : mesh->GetInstances())
                (void)instance->GetMesh();
        // A bone may have no skin, so the pointer is tested before its instances are walked.
        if (auto* bone = x::DynamicCast<zo::BoneNode>(node); bone && bone->GetSkin())
            for (const auto& instance : bone->GetSkin()->GetInstances())
                (void)instance->GetMesh();
    }
};

template <class N>
void ReadKind(zo::SffReader& reader, uint16_t id)
{
    // Runs once for each node kind, before its first node is made.
    static const bool ready = (UseDataPack(), zo::RegisterMeshNodeKinds(), true);
    (void)ready;
    x::H<N> node(new N);
    node->LoadChunks(reader);
    node->Update();
    ReadMeshes meshes;
    node->Enumerate(&meshes);
    Bytes first;
    try {
        first = NodeBytes(*node, u"again.sff");
    } catch (const x::Exception&) {
        return;   // a mesh that cannot be had is not written
    }
    x::H<x::Stream> stream(new x::mStream(first.data(), static_cast<uint32_t>(first.size()), false));
    x::H<N> again(new N);
    try {
        zo::SffReader back(stream.GetPtr(), u"again.sff");
        // LoadChunks starts after the node's own id, so the id is consumed here first.
        back.ReadChunkId();
        if (back.GetChunkId() != id) {
            std::fprintf(stderr, "a written node starts with another chunk\n");
            std::abort();
        }
        again->LoadChunks(back);
        // The reference is the first writing, not the input, which need not be in the writer's
        // form.
        if (NodeBytes(*again, u"again.sff") != first) {
            std::fprintf(stderr, "a written node reads back otherwise\n");
            std::abort();
        }
    } catch (const x::Exception& e) {
        std::fprintf(stderr, "a written node does not read back: %s\n", e.what());
        std::abort();
    }
}

} // namespace

void ReadMeshNode(zo::SffReader& reader) { ReadKind<zo::MeshNode>(reader, zo::MeshNodeID); }

void ReadBoneNode(zo::SffReader& reader) { ReadKind<zo::BoneNode>(reader, zo::BoneNodeID); }

} // namespace fuzz
