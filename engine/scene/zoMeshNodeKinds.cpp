// The node kinds of meshes and skeletons, entered in the scene files' node kinds.
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/zoBoneNode.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSceneFile.h"

namespace zo {

void RegisterMeshNodeKinds()
{
    RegisterNodeKind(MeshNodeID, [] { return static_cast<Node*>(new MeshNode); }, true);
    RegisterNodeKind(BoneNodeID, [] { return static_cast<Node*>(new BoneNode); }, true);
    InstallMeshInstanceMaker();
}

namespace {

const bool kMeshNodeKindsRegistered = (RegisterMeshNodeKinds(), true);

} // namespace

} // namespace zo
