#pragma once
#include "base/xSmartPtr.h"
#include "base/xStream.h"

#include <cstdint>
#include <string>

namespace zo {

class Node;
class Scene;

// The node kinds a scene file holds by chunk id. Each kind registers itself once, from a
// static initialiser in its own source file:
//     const bool registered = zo::RegisterNodeKind(MeshNodeID, [] { return static_cast<zo::Node*>(new MeshNode); }, true);
// The scene chunk then creates it at scene level, every node reads it as a child chunk
// (Node::SetChunkReader), and with nodeFile set a node file may hold it as its node.
using NodeFactory = Node* (*)();
bool RegisterNodeKind(uint16_t id, NodeFactory factory, bool nodeFile);
// Null for an id no kind has registered.
NodeFactory FindNodeKind(uint16_t id);
bool IsNodeFileKind(uint16_t id);

// A whole scene file into a new scene, held by the handle given back. levelDir is the name up to
// and including its last '\'. Reader errors leave the function; no scene is given then.
x::H<Scene> LoadSceneFile(const char16_t* path);
x::H<Scene> LoadSceneFile(x::Stream* stream, const std::u16string& name);

// The one node tree of a file (201, 200, 202, 203 inside the scene chunk), without
// parent or scene.
x::H<Node> LoadNodeFile(const char16_t* path);
x::H<Node> LoadNodeFile(x::Stream* stream, const std::u16string& name);

// Writes the scene to its fileName, which must lie inside the data folders or the
// program's per-user folders; the file is written aside and renamed into place, so a
// failed save leaves the old one. Nothing for a null scene.
void SaveSceneFile(Scene* scene);
// The same file into a stream.
void SaveSceneFile(Scene* scene, x::Stream* stream, const std::u16string& name);

} // namespace zo
