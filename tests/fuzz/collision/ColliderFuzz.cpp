/*
 * Loads a collider from the given reader, saves it to memory, loads that copy and saves it again,
 * and aborts unless both saves hold the same bytes. Only after that does it build the tree and run
 * the queries on the first collider, moving it last. An exception from the first load goes to the
 * caller, while one from reading back its own output aborts.
 */
#include "tests/fuzz/collision/ColliderFuzz.h"

#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/scene/collision/ceColliderChunk.h"
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/collision/ceOverlap.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Saved(ce::Object& collider)
{
    // The inner block ends the writer's life before the buffer is copied, so whatever it still
    // writes on destruction is in the bytes.
    x::H<x::mStream> stream(new x::mStream);
    {
        zo::SffWriter writer(stream.GetPtr(), u"again.sff");
        collider.Save(writer);
    }
    return Bytes(stream->buffer, stream->buffer + stream->size);
}

x::H<ce::Object> Reloaded(const Bytes& bytes)
{
    x::H<x::Stream> stream(new x::mStream(bytes.data(), static_cast<uint32_t>(bytes.size()), false));
    try {
        zo::SffReader reader(stream.GetPtr(), u"again.sff");
        // LoadCollider starts behind the chunk id, so the id is consumed here first.
        reader.ReadChunkId();
        return ce::LoadCollider(reader);
    } catch (const x::Exception& e) {
        std::fprintf(stderr, "a written collider does not read back: %s\n", e.what());
        std::abort();
    }
}

} // namespace

void ReadCollider(zo::SffReader& reader)
{
    const x::H<ce::Object> collider = ce::LoadCollider(reader);
    const Bytes first = Saved(*collider);
    const x::H<ce::Object> again = Reloaded(first);
    // Compares the two saves, not the input: a chunk may be written differently from how it came,
    // as long as the result is stable.
    if (Saved(*again) != first) {
        std::fprintf(stderr, "a written collider reads back otherwise\n");
        std::abort();
    }
    // The queries walk whatever tree the chunk held.
    collider->GetBounds();
    collider->BuildTree();
    float distance = 1e30f;
    x::Vector3_<float> closest;
    collider->FindClosestPoint({0, 0, 0}, distance, closest);
    if (collider->GetKind() == ce::Object::MeshKind) {
        const auto& mesh = static_cast<const ce::Mesh&>(*collider);
        ce::TestLineSegmentMesh({{-1, -1, -1}, {1, 1, 1}}, mesh);
        // The cap of 64 keeps a huge mesh from slowing the run.
        for (size_t i = 0; i < mesh.triangles.size() && i < 64; ++i)
            (void)collider->GetSurfaceId(static_cast<int>(i));
    }
    collider->Translate({1, 2, 3});
}

} // namespace fuzz
