/*
 * Reads a collider's kind from its chunk, creates the matching object and lets it load its own
 * payload; a static mesh chunk goes straight to LoadStatic without a kind being read.
 */
#include "engine/scene/collision/ceColliderChunk.h"

#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/sff/zoSffReader.h"

namespace ce {

x::H<Object> LoadCollider(zo::SffReader& reader)
{
    if (reader.GetChunkId() == zo::StaticMeshCollisionID) {
        x::H<Mesh> mesh(new Mesh);
        mesh->LoadStatic(reader);
        reader.ReadCloseId();
        return x::H<Object>(mesh.GetPtr());
    }
    if (reader.GetChunkId() != zo::CollisionID)
        reader.ThrowChunkError(u"not a collider");
    // Covers the kind alone; Box::Load checks its own 24 bytes afterwards.
    reader.ExpectBytes(4);
    int32_t type = -1;
    reader.GetStream() >> type;
    x::H<Object> collider;
    if (type == Object::BoxKind)
        collider = new Box;
    else if (type == Object::MeshKind)
        collider = new Mesh;
    else
        reader.ThrowChunkError(u"unknown collision type");
    collider->Load(reader);
    reader.ReadCloseId();
    return collider;
}

} // namespace ce
