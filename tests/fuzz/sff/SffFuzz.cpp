// Random bytes as a scene file: first through the scene and node file loaders, then
// walked chunk by chunk for the readers beneath them (the reader's header and chunk loop,
// references and nesting, the matrix controllers 901 and 903 to 907, the colliders 1400
// and 1401). The walk takes scenes and nodes (100, 200) as plain containers whose objects
// others may reference; a node chunk at the top is read by the node itself. What a
// controller read gives a matrix, and written again it must read back to the same chunk.
// Bad input ends with the reader's error, nothing else.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/anim/zoPathConstraintC.h"
#include "engine/anim/zoTransformC.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "tests/fuzz/collision/ColliderFuzz.h"
#include "tests/fuzz/meshes/MeshFuzz.h"
#include "tests/fuzz/node/NodeFuzz.h"
#include "tests/fuzz/scene/SceneFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A container chunk of the walk, registered so that references can name it.
struct Group : x::RefCount {};

template <class C>
Bytes Saved(C& controller)
{
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"again.sff");
        controller.Save(writer);
    }
    return Bytes(stream->buffer, stream->buffer + stream->size);
}

template <class C>
void RoundTrip(C& controller, uint16_t id)
{
    const Bytes first = Saved(controller);
    x::H<x::Stream> stream(new x::mStream(first.data(), static_cast<uint32_t>(first.size()), false));
    x::H<C> again(new C);
    try {
        zo::SffReader reader(stream.GetPtr(), u"again.sff");
        reader.ReadChunkId();
        if (reader.GetChunkId() != id)
            reader.ThrowChunkError(u"not the chunk written");
        again->Load(reader);
    } catch (const x::Exception& e) {
        std::fprintf(stderr, "a written chunk does not read back: %s\n", e.what());
        std::abort();
    }
    if (Saved(*again) != first) {
        std::fprintf(stderr, "a written chunk reads back otherwise\n");
        std::abort();
    }
}

template <class C>
void Controller(zo::SffReader& reader, uint16_t id)
{
    x::H<C> controller(new C);
    reader.RegisterObject(controller.GetPtr());
    controller->Load(reader);
    (void)controller->GetMatrix();
    (void)controller->GetTime();
    RoundTrip(*controller, id);
}

void Walk(zo::SffReader& reader)
{
    for (;;) {
        reader.ReadChunkId();
        const uint16_t id = reader.GetChunkId();
        if (id == zo::CloseID)
            return;
        if (reader.Referenced<x::RefCount>(u"Invalid child of Fuzz"))
            continue;
        switch (id) {
        case zo::NodeID:
            // A node tree at the top of the file goes through the node's own reader.
            if (reader.GetDepth() == 1) {
                fuzz::ReadNode(reader);
                break;
            }
            [[fallthrough]];
        case zo::SceneID: {
            x::H<Group> group(new Group);
            reader.RegisterObject(group.GetPtr());
            Walk(reader);
            break;
        }
        case zo::MeshNodeID:
        case zo::BoneNodeID:
            if (id == zo::MeshNodeID)
                fuzz::ReadMeshNode(reader);
            else
                fuzz::ReadBoneNode(reader);
            break;
        case zo::CameraID: break;
        case zo::MatrixControlID: Controller<zo::MatrixC>(reader, id); break;
        case zo::PositionControlID: Controller<zo::PositionC>(reader, id); break;
        case zo::RotationControlID: Controller<zo::RotationC>(reader, id); break;
        case zo::QuatRotationControlID: Controller<zo::QuatRotationC>(reader, id); break;
        case zo::ScaleControlID: Controller<zo::ScaleC>(reader, id); break;
        case zo::PathConstraintID: Controller<zo::PathConstraintC>(reader, id); break;
        case zo::CollisionID:
        case zo::StaticMeshCollisionID: fuzz::ReadCollider(reader); break;
        default: reader.ThrowChunkError(u"Invalid child of Fuzz");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    fuzz::LoadScene(data, size);
    x::H<x::Stream> stream(new x::mStream(data, static_cast<uint32_t>(size), false));
    try {
        zo::SffReader reader(stream.GetPtr(), u"fuzz\\scene.sff");
        Walk(reader);
    } catch (const x::Exception& e) {
        if (e.GetText().empty()) {
            std::fprintf(stderr, "an error without a text\n");
            std::abort();
        }
    }
    return 0;
}
